#include <gmock/gmock.h>

#include <filesystem>

#include <kov/dialogs.h>
#include <kov/fields.h>
#include <kov/library.h>
#include <kov/messages.h>
#include <kov/properties.h>
#include <kov/screens.h>
#include <kov/scroll.h>

#include "fields/reference.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/arrays/value_arrays.h"
#include "menus/grids/grid.h"
#include "menus/tabs/tab.h"
#include "objects/ids.h"
#include "runtime/bytes.h"
#include "runtime/display_hook.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/qz/blocks.h"
#include "runtime/scope_guard.h"
#include "runtime/setup/setup.h"
#include "screen/file/every_block.h"
#include "screen/file/screen_reader.h"
#include "screen/file/screen_writer.h"
#include "support/paths.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

using testing::HasSubstr;

// Pairs of hexadecimal digits, and 'texts' in quotes.
std::string bytes(std::string_view listing) {
    std::string result;
    for (std::size_t at = 0; at < listing.size(); ++at) {
        if (listing[at] == '\'') {
            while (listing[++at] != '\'') result += listing[at];
        } else if (std::isxdigit(listing[at])) {
            result += static_cast<char>(std::stoi(std::string(listing.substr(at++, 2)), nullptr, 16));
        }
    }
    return result;
}

std::string block(int tag, int count, std::string_view listing, int subtag = 0) {
    const std::string body = bytes(listing);
    std::string result{static_cast<char>(tag), static_cast<char>(subtag)};
    append_u16(result, qz_short_header_size + body.size());
    append_u16(result, count);
    return result + body;
}

std::string file(const std::string& blocks, int version = qz_current_version) {
    const Stream stream = qz_mem_create();
    qz_write_ident(*stream, {.version = version});
    qz_write(*stream, blocks);
    qz_write_end_block(*stream);
    return qz_contents(*stream).value();
}

std::string saved(screen_rec& screen) {
    const Stream stream = qz_mem_create();
    EXPECT_EQ(scr_write_screen_file(screen, *stream), 0);
    return qz_contents(*stream).value();
}

const std::string short_header = block(1, 0, "0a 28 0700 00 0007");
// Two plain fields of four characters.
const std::string two_fields =
    short_header + block(10, 0, "0002 0000") +
    block(11, 2, "0010 01 00 00 01 01 0007 04 00 80 00 0001 00   0010 01 00 00 02 01 0007 04 00 80 00 0002 00");

using ScreenFileTest = SessionTest;

TEST_F(ScreenFileTest, HandWrittenBytesAreReadAndWrittenBack) {
    const std::string image =
        file(block(1, 0, "0a 28 0107 c1 0004 000000 00050000 00 0000000000000000000000") +
             block(10, 0, "0005 0005 0000 0002 003a") +
             block(11, 4,
                   "0020 02 01 00 01 02 0003 03 11 82 42 0001 0002  0a 05 00 06 01 00 0000 02 00  04 01 'a' 00 00"
                   "001e 01 00 00 03 02 0007 05 00 80 00 0003  0a 05 00 00 00 00 8000 07 00  04 01 'b' 00 00"
                   "001a 01 00 00 04 02 0007 05 00 80 00 0004  0a 05 00 00 00 00 0000 06 00  00"
                   "001e 01 00 00 06 01 0007 01 00 80 00 0005  0a 05 00 00 00 00 0000 0f 00  04 68 0001  00") +
             block(13, 1, "0001 0009 01 20 06 01") +
             block(16, 2, "000c 0001 02 0003 04 01 'g' 00 00   0008 0001 11 0004 00") +
             block(19, 1, "000e 0002 0001 0003 04 01 't' 00 00") + block(35, 1, "000d 0001 0001 0005 04 01 's' 00 00") +
             block(20, 1, "000a 07 01 0002 02 'Hi' 00") + block(27, 1, "000b 0001 0005 04 01 'l' 00 00") +
             block(25, 2,
                   "000f 01 05 00 05 09 0006 0006 0006 c000"
                   "0018 01 06 00 09 14 0007 0007 0007 04 67 0000 00 0100 0001 0004") +
             block(22, 3, "0009 0001 0001 '12' 00   000d 0001 0004 '123456' 00   0008 0003 0001 'x' 00") +
             block(28, 1, "0034 0009 0001 0002 '^f' 00") + block(23, 0, "01 0001") + block(30, 1, "04 24 'T' 00 00") +
             block(32, 2, "0103 0104 04 '^e' 00 06 '^x' 00 'L' 00") + block(37, 1, "0004 0000", 2));
    ASSERT_EQ(win_open_image(image, "by hand", as_base_form), 0) << last_message();

    screen_rec& screen = *current_screen;
    EXPECT_TRUE(screen.flags.has_all({ScreenFlag::not_resizable, ScreenFlag::no_title}));
    const field_rec& array = field_named("a");
    EXPECT_EQ(array.elements[1].line, 2);
    EXPECT_EQ(array.first().data, "    12");
    EXPECT_EQ(array.shift->offset, 3);
    EXPECT_EQ(array.scroll->maximum, 9);
    EXPECT_STREQ(sm_i_fptr("a", 4), "123456");
    EXPECT_EQ(sm_n_bitop("a", BIT_TST, N_MDT), 0);
    EXPECT_EQ(attr_item_source_text(array, PR_CONTROL_STRING, 2), "^f");
    EXPECT_EQ(field_named("b").hidden, HiddenState::hidden);
    EXPECT_EQ(field_named("b").table_view->object_name(), "t");
    EXPECT_EQ(sm_isselected("g", 1), 1);
    EXPECT_EQ(screen.boxes[0]->hidden, HiddenState::always_hidden);
    EXPECT_EQ(tab_get_card_of_widget(*screen.labels[0]), tab_get_card_record(*screen.field(5)));
    EXPECT_EQ(screen.control_strings[1].label, "L");

    EXPECT_EQ(saved(screen), image);
}

TEST_F(ScreenFileTest, AWholeScreenReopensTheSameAfterScrollingAndSaving) {
    const std::string compiled = compile_screen(every_block_screen);
    ASSERT_EQ(win_open_image(compiled, "first", as_base_form), 0) << last_message();
    sm_i_putfield("item", 150, "far");
    sm_n_ascroll("item", 150);
    const std::string first = saved(*current_screen);
    EXPECT_EQ(field_named("item").scroll->first_shown, 1);

    ASSERT_EQ(win_open_image(first, "second", as_base_form), 0);
    EXPECT_EQ(saved(*current_screen), first);
    EXPECT_STREQ(sm_i_fptr("item", 150), "far");
    EXPECT_STREQ(sm_i_fptr("left", 4), "4");
    EXPECT_STREQ(sm_n_fptr("code"), "shifted text");
    EXPECT_EQ(ref_get_whole_text(*ref_resolve("note")), "a text of several lines\nand  more");
    EXPECT_STREQ(sm_n_fptr("sizes"), "2");
    EXPECT_STREQ(sm_i_fptr("options", 2), "3");
    EXPECT_EQ(grid_get_member(*field_named("item").grid, 2), &field_named("count"));
    EXPECT_EQ(field_named("count").element_count(), 3);
    EXPECT_EQ(field_named("count").scroll->maximum, 200);
    EXPECT_TRUE(scrl_in_same_ring(*field_named("left").scroll, *field_named("right").scroll));
    EXPECT_TRUE(tab_widget_hidden(field_named("note")));
    EXPECT_EQ(current_screen->default_button.field_number, field_named("ok").number());
    EXPECT_THAT(messages, testing::IsEmpty());
}

TEST_F(ScreenFileTest, FieldRecordsContinueInFurtherBlocks) {
    std::string source;
    for (int line = 0; line < 250; ++line) {
        source += format_text("[[field]]\nline = %d\nname = 'f%d'\ncomments = '%s'\nstatus_line_text = '%s'\n", line,
                              line, std::string(250, 'c'), std::string(250, 's'));
    }
    open_form(source);
    EXPECT_EQ(field_named("f249").number(), 250);
}

TEST_F(ScreenFileTest, OlderVersionsAreUnderstood) {
    // Right justification in the first attribute byte, wrapped text that does not scroll, a label through a field.
    const std::string oldest =
        short_header + block(10, 0, "0003 0000") +
        block(11, 2,
              "0010 01 00 00 01 03 0007 04 09 80 00 0001 00   0012 02 01 00 03 00 0007 05 00 c0 00 0002 0003 00") +
        block(20, 1, "0011 01 00 0007 09 'No 1234 .' 00") + block(99, 0, "'unknown'") + block(28, 1, "'ignored'") +
        block(26, 1, "0009 0001 0001 '^f' 00");
    ASSERT_EQ(win_open_image(file(oldest, 1280), "oldest", as_base_form), 0) << last_message();
    const screen_rec& screen = *current_screen;
    EXPECT_EQ(screen.attribute, B_WHITE | BLACK);
    EXPECT_TRUE(screen.element(1)->bits.has(ElementBit::right_justified));
    EXPECT_EQ(screen.element(1)->bits.char_edit(), CharEdit::digits);
    EXPECT_EQ(screen.element(1)->data, "1234");
    ASSERT_EQ(screen.labels.size(), 2u);
    EXPECT_EQ(screen.labels[0]->text + "|" + screen.labels[1]->text, "No | .");
    EXPECT_TRUE(screen.field(2)->scroll);
    EXPECT_EQ(attr_item_source_text(*screen.field(1), PR_CONTROL_STRING, 1), "^f");

    // Record lengths that count an absent state item, and the menu script under its old code.
    const std::string middle = short_header + block(10, 0, "0001 0000") +
                               block(11, 1, "0017 01 00 00 01 01 0007 04 00 80 40 0001 04 01 'a' 00 00") +
                               block(30, 1, "07 30 'gone' 00 00");
    ASSERT_EQ(win_open_image(file(middle, 1536), "middle", as_base_form), 0);
    EXPECT_FALSE(field_named("a").first().bits.has(ElementBit::right_justified));
    EXPECT_EQ(current_screen->items.text(ItemCode::menu_script), "gone");
    EXPECT_THAT(last_message(), HasSubstr("(gone)"));
}

TEST_F(ScreenFileTest, TheNextBlockFollowsTheScreensItemsWhateverTheirBlockClaims) {
    // The items' block claims a label block that follows their end byte as its own.
    const std::string label = block(20, 1, "000a 07 01 0002 02 'Hi' 00");
    std::string items = block(30, 1, "04 24 'T' 00 00") + label;
    items[3] = static_cast<char>(items[3] + label.size());
    ASSERT_EQ(win_open_image(file(two_fields + items), "items", as_base_form), 0) << last_message();
    EXPECT_EQ(current_screen->items.text(ItemCode::title), "T");
    ASSERT_EQ(current_screen->labels.size(), 1u);
    EXPECT_EQ(current_screen->labels[0]->text, "Hi");
}

TEST_F(ScreenFileTest, ATabControlStaysHiddenForGoodOnlyUntilTheSetupIsRead) {
    const std::string image =
        file(two_fields + block(25, 1, "0016 01 06 00 09 14 0007 0007 0007 04 67 0000 00 c100 0000"));
    const ScopedValue unread(cfg_setup_has_been_read, false);
    ASSERT_EQ(win_open_image(image, "tabs", as_base_form), 0) << last_message();
    EXPECT_EQ(current_screen->boxes[0]->hidden, HiddenState::always_hidden);

    cfg_setup_has_been_read = true;
    ASSERT_EQ(win_open_image(image, "tabs", as_base_form), 0) << last_message();
    EXPECT_EQ(current_screen->boxes[0]->hidden, HiddenState::hidden);
}

TEST_F(ScreenFileTest, ANewerVersionIsOpenedOnlyIfTheUserAgrees) {
    static int answer;
    answer = SM_IDCANCEL;
    display_hook = [](unsigned code, int, void*) { return code == PX_EV_MSG_SHOW.code ? answer : 0; };
    EXPECT_EQ(win_open_image(file(two_fields, 2048), "new", as_base_form), screen_damaged);
    EXPECT_EQ(current_screen, nullptr);
    answer = SM_IDOK;
    EXPECT_EQ(win_open_image(file(two_fields, 2048), "new", as_base_form), 0);
}

TEST_F(ScreenFileTest, TheFlaggedVariantIsReportedAsLackOfMemory) {
    const Stream stream = qz_mem_create();
    qz_write_ident(*stream, {.flag = qz_flag_qd});
    qz_write(*stream, two_fields);
    qz_write_end_block(*stream);
    EXPECT_EQ(win_open_image(qz_contents(*stream).value(), "variant", as_base_form), screen_no_memory);
    EXPECT_EQ(last_message(), format_text("%s (variant)", sm_msg_get(SM_MALLOC)));
    EXPECT_EQ(current_screen, nullptr);
}

TEST_F(ScreenFileTest, DamageIsReportedAndLeavesTheStackAsItWas) {
    const screen_rec& base = open_form("field = [{name = 'mine'}]");
    const std::string one_field = short_header + block(10, 0, "0001 0001");
    const std::pair<const char*, std::string> damaged[] = {
        {"second header", two_fields + short_header},
        {"field without a record", short_header + block(10, 0, "0003 0003")},
        {"field number beyond the count", one_field + block(11, 1, "0010 01 00 00 01 01 0007 04 00 80 00 0002 00")},
        {"field without elements", one_field + block(11, 1, "000e 00 00 00 01 01 0007 04 00 80 00 00")},
        {"item beyond its record", one_field + block(11, 1, "0011 01 00 00 01 01 0007 04 00 80 00 0001 09 01")},
        {"record length 1", one_field + block(11, 1, "0001 01 00")},
        {"scrolling field 3", two_fields + block(13, 1, "0003 0009 01 00 04 00")},
        {"group member 0", two_fields + block(16, 1, "0008 0001 01 0000 00")},
        {"table view member 3", two_fields + block(19, 1, "0008 0001 0003 00")},
        {"data for field 3", two_fields + block(22, 1, "0008 0003 0001 'x' 00")},
        {"no selections", two_fields + block(16, 1, "0008 0001 01 0001 00") + block(23, 0, "00")},
        {"grid member 3", two_fields + block(25, 1, "0014 01 00 00 05 09 0007 0007 0007 00 0040 0001 0002")},
        {"card that is none", two_fields + block(25, 1, "0014 01 00 00 05 09 0007 0007 0007 00 0100 0001 0000")},
        {"items of label 1", two_fields + block(27, 1, "0007 0001 0001 00")},
        {"value of field 0", two_fields + block(28, 1, "0034 0008 0000 0001 'x' 00")},
        {"synchronised field 3", two_fields + block(35, 1, "0008 0001 0003 0000")},
        {"link to a plain field", two_fields + block(37, 1, "0000 0001", 1)},
    };
    for (const auto& [damage, blocks] : damaged) {
        messages.clear();
        EXPECT_EQ(win_open_image(file(blocks), damage, {1, 1}), screen_window_closed) << damage;
        EXPECT_THAT(last_message(), HasSubstr(damage));
        ASSERT_EQ(stack_top, &base) << damage;
        ASSERT_EQ(current_screen, &base);
    }

    const std::string whole = compile_screen(every_block_screen);
    for (std::size_t size = 0; size < whole.size(); size += 7) {
        messages.clear();
        EXPECT_LT(win_open_image(whole.substr(0, size), "cut", {1, 1}), 0) << size;
        EXPECT_EQ(messages.size(), 1u) << size;
        ASSERT_EQ(stack_top, &base);
    }

    sm_load_screen("half");
    EXPECT_EQ(win_open_image(file(one_field), "half", as_base_form), screen_damaged);
    EXPECT_EQ(current_screen, nullptr);
    EXPECT_EQ(sm_r_form("half"), screen_not_found) << "a half-built screen is not kept either";
    EXPECT_EQ(win_open_image(file(one_field), "half", {1, 1}), screen_damaged) << "a base form is no window";
    EXPECT_EQ(current_screen, nullptr);
}

TEST_F(ScreenFileTest, AFailedSaveLeavesTheOldFile) {
    const ScratchDirectory directory;
    const int id =
        obj_id_of(open_form("field = [{name = 'rows', length = 3, max_occurrences = 'unlimited', text = 'old'}]"));
    ASSERT_EQ(sm_save_screen(id, "saved.scr"), 0);

    EXPECT_EQ(sm_save_screen(id + 1000, "saved.scr"), SM_PR_OBJID);
    EXPECT_EQ(sm_save_screen(obj_id_of(field_named("rows")), "saved.scr"), SM_PR_OBJECT_TYPE);
    EXPECT_EQ(sm_save_screen(id, "no/such/directory"), SM_NOFILE);
    sm_i_putfield("rows", 65537, "new");
    EXPECT_EQ(sm_save_screen(id, "saved.scr"), SM_FILEIO);

    ASSERT_EQ(sm_r_form("saved.scr"), 0);
    EXPECT_STREQ(sm_i_fptr("rows", 1), "old");
    EXPECT_EQ(sm_n_max_occur("rows"), unlimited_occurrences);

    // A directory takes the name while the screen is written, so the finished file cannot be given it.
    const ScopedValue in_the_way(
        display_hook, +[](unsigned code, int, void*) {
            if (code == PX_EV_SCREEN_SAVING.code) std::filesystem::create_directories("late.scr/inside");
            return 0;
        });
    EXPECT_EQ(sm_save_screen(obj_id_of(*current_screen), "late.scr"), SM_FILEIO);
    EXPECT_EQ(read_directory(".")->size(), 4u) << "nothing is left beside the file";
}

TEST_F(ScreenFileTest, ScreensAreSavedIntoWritableLibrariesOnly) {
    const ScratchDirectory directory;
    ScratchDirectory::write("mine.lib", read_file(dist_dir() + "/config/kovrun5.lib").value());
    const int id = obj_id_of(open_form("field = [{name = 'word', text = 'saved'}]"));

    int library = sm_l_open("mine.lib");
    EXPECT_EQ(sm_l_save_screen(id, library, "member"), SM_LIB_READ_ONLY);
    sm_l_close(library);
    EXPECT_EQ(sm_l_save_screen(id, library, "member"), SM_LIB_NOT_OPEN);
    library = sm_l_open_write("mine.lib");
    ASSERT_EQ(sm_l_save_screen(id, library, "member"), 0);

    ASSERT_EQ(sm_l_window(library, "member", 1, 1), 0);
    EXPECT_STREQ(sm_n_fptr("word"), "saved");
    EXPECT_EQ(sm_l_form(library, "other"), screen_not_found);
}

TEST_F(ScreenFileTest, AnImageOfUnknownSizeIsReadOnlyToItsEnd) {
    const std::string compiled = compile_screen(every_block_screen);
    const std::vector<char> exact(compiled.begin(), compiled.end());
    EXPECT_EQ(sm_d_window(exact.data(), 0, 0), 0);
}

TEST_F(ScreenFileTest, EditsShapeTheInitialTexts) {
    open_form(R"(field = [
        {name = "null", line = 0, length = 6, null_text = "none"},
        {name = "mask", line = 1, length = 5, keystroke_filter = "PV_EDIT_MASK", edit_mask = "99-99", text = "1234"},
    ])");
    EXPECT_EQ(field_named("null").first().data, "none  ");
    EXPECT_EQ(field_named("mask").first().data, "12-34");
}

}  // namespace
}  // namespace kov::test
