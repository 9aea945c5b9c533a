#include <map>
#include <random>
#include <span>
#include <tuple>

#include <kov/inquire.h>
#include <kov/options.h>

#include "fields/bit_operations.h"
#include "fields/selection_groups.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/choices/option_menu.h"
#include "menus/grids/grid.h"
#include "menus/wrap/wrap.h"
#include "px/fields/editing.h"
#include "px/fields/field_data.h"
#include "px/fields/option_menus.h"
#include "px/layout/object_moves.h"
#include "px/presentation_test.h"
#include "px/widgets/grid.h"
#include "px/widgets/label.h"
#include "runtime/display_hook.h"
#include "runtime/format.h"
#include "screen/keys/key_reader.h"
#include "support/presentation/grid_form.h"

namespace kov::test {
namespace {

using testing::ElementsAre;

class Fields : public PresentationTest {
protected:
    // Keys pressed from the start of a field, and where the selection that they leave starts and ends.
    struct Selected {
        std::vector<int> keys;
        int start, end;
    };
    // Each case's keys from the start of `field`, which holds no selection before them: the selection that they leave,
    // by the characters of its line or, in a word-wrapped field, by its offsets in the whole text.
    void selections_are(const char* field, std::span<const Selected> cases) {
        for (const auto& [keys, start, end] : cases) {
            sm_i_gofield(field, 1);
            px_sync();
            window(field).selection.reset();
            for (const int key : keys) px_inq_put(key);
            work();
            const auto& selection = window(field).selection;
            ASSERT_TRUE(selection.has_value()) << testing::PrintToString(keys);
            const bool raw = selection->flags.has(SelectionFlag::raw_offsets);
            EXPECT_EQ(raw ? selection->raw_start : selection->start.character, start) << testing::PrintToString(keys);
            EXPECT_EQ(raw ? selection->raw_end : selection->end.character, end) << testing::PrintToString(keys);
        }
    }
};

constexpr std::string_view list_screen = R"(
field = [{name = "list", type = "list_box", line = 1, column = 1, length = 6, elements = 4, max_occurrences = "unlimited", text = ["a", "b", "c", "d", "e", "f"]}]
group = [{members = ["list"], choice = "any"}]
)";

TEST(EditScriptTest, AnySequenceOfReplacementsGivesTheSameText) {
    std::minstd_rand random;
    const auto below = [&](std::size_t limit) { return static_cast<int>(random() % (limit + 1)); };
    for (int round = 0; round < 500; ++round) {
        std::string window = "abcdefghijklmnop";
        std::string text = window;
        EditScript script;
        for (char mark = '0'; mark < '6'; ++mark) {
            const int position = below(text.size());
            const int deleted = below(std::min<std::size_t>(text.size() - position, 4));
            const int inserted = below(3);
            text.replace(position, deleted, inserted, mark);
            script.replace(position, deleted, inserted);
        }
        for (const auto& edit : script.edits())
            window.replace(edit.position, edit.deleted, text, edit.position, edit.inserted);
        ASSERT_EQ(window, text);
    }
}

TEST_F(Fields, TypingSendsOnlyTheDifferenceOnce) {
    open_form(R"(field = [{name = "a", type = "single_line_text", length = 8}])");
    px_sync();
    type("abc");
    work();
    EXPECT_EQ(window("a").text, "abc");
    EXPECT_EQ(times_sent(PX_OP_FIELD_SET_TEXT), 1);
    EXPECT_EQ(caret.column, 3);

    type("d");
    px_inq_put(BKSP);
    work();
    EXPECT_EQ(times_sent(PX_OP_FIELD_SET_TEXT), 1);
}

TEST_F(Fields, APasswordShowsOnlyItsEchoCharacter) {
    open_form(
        R"(field = [{name = "secret", type = "single_line_text", length = 8, password_field = true, password_char = "*"}])");
    px_sync();
    type("abc");
    work();
    EXPECT_EQ(window("secret").text, "***");
    EXPECT_EQ(text_of("secret"), "abc");
}

TEST_F(Fields, AListBoxFollowsAnySequenceOfChanges) {
    open_form(list_screen);
    px_sync();
    field_rec& list = field_named("list");
    std::minstd_rand random;
    for (int step = 0; step < 400; ++step) {
        const int row = 1 + static_cast<int>(random() % 12);
        switch (random() % 5) {
            case 0: sm_i_ioccur("list", row, 1 + step % 2); break;
            case 1: sm_i_doccur("list", row, 1 + step % 3); break;
            case 2: fld_group_select(list, row, step % 2 == 0); break;
            case 3: sm_i_gofield("list", row); break;
            default: sm_i_putfield("list", row, std::to_string(step).c_str());
        }
        if (random() % 3 != 0) continue;
        px_sync();
        std::vector<std::string> items;
        std::set<int> marks;
        for (int occurrence = 1; occurrence <= px_field_occ_in_use(list); ++occurrence) {
            items.push_back(text_of("list", occurrence));
            if (scr_is_occurrence_selected(list, occurrence)) marks.insert(occurrence);
        }
        ASSERT_EQ(window("list").items, items) << "step " << step;
        ASSERT_EQ(window("list").marks, marks) << "step " << step;
    }
}

TEST_F(Fields, FillingAListBoxIsOneInsertion) {
    open_form(list_screen);
    px_sync();
    sent.clear();
    for (int row = 7; row <= 1000; ++row) sm_i_putfield("list", row, "x");
    px_sync();
    EXPECT_EQ(window("list").items.at(999), "x");
    EXPECT_EQ(times_sent(PX_OP_FIELD_INSERT_BATCH), 2);
    EXPECT_EQ(times_sent(PX_OP_FIELD_SET_TEXT), 0);
}

TEST_F(Fields, FillingAGridAddsItsRowsOnce) {
    open_form(unlimited_grid_form);
    px_sync();
    sent.clear();
    for (int row = 1; row <= 1000; ++row) {
        sm_i_putfield("code", row, "c");
        sm_i_putfield("city", row, "town");
    }
    px_sync();
    EXPECT_EQ(text_of("city", 1000), "town");
    EXPECT_EQ(times_sent(PX_OP_GRID_ROWS), 1);
    EXPECT_LT(times_sent(PX_OP_FIELD_SET_TEXT), 20) << "only the rows in view are sent";
}

TEST_F(Fields, TheUsersRearrangingOfAGridIsAnnouncedAroundTheChange) {
    open_form(R"(
field = [{name = "code", type = "single_line_text", length = 4, elements = 4},
         {name = "city", type = "single_line_text", column = 6, length = 8, elements = 4}]
box = [{type = "grid", line = 1, column = 0, lines = 8, columns = 20, members = ["code", "city"]}]
)");
    px_sync();
    field_rec& code = field_named("code");
    grid_get_record(*code.grid)->column_move_resize = true;
    px_array_rec& array = *px_array_of(code);

    ASSERT_TRUE(px_grid_move_column(array, 1)) << "to where it is";
    EXPECT_EQ(times_noticed(PX_EV_GRID_COLUMNS_CHANGING), 0);
    ASSERT_TRUE(px_grid_move_column(array, 2));
    EXPECT_EQ(px_grid_member_column(code), 1);
    ASSERT_TRUE(px_grid_set_column_width(*px_array_of(code), 3)) << "its windows were made again";
    EXPECT_EQ(times_noticed(PX_EV_GRID_COLUMNS_CHANGING), 1);
    EXPECT_EQ(times_noticed(PX_EV_GRID_COLUMNS_CHANGED), 2);

    EXPECT_EQ(px_object_resize_pixels(*code.grid, {160, 80}, {true, false}), px_ok);
    EXPECT_EQ(times_noticed(PX_EV_OBJECT_RESIZE), 1);
}

TEST_F(Fields, RowsThatFitAreCountedFromTheWindowsRowHeight) {
    open_form(list_screen);
    px_sync();
    field_rec& list = field_named("list");
    item_height = 0;
    EXPECT_EQ(send_notice(PX_EV_ARRAY_FIT_ROWS, 10, list), 10) << "a window that cannot tell its row height";
    item_height = 2 * cell.height;
    EXPECT_EQ(send_notice(PX_EV_ARRAY_FIT_ROWS, 10, list), 5);
    EXPECT_EQ(send_notice(PX_EV_ARRAY_FIT_COLUMNS, 10, list), 10);
}

TEST_F(Fields, AScaleIsMeasuredAlongItsTrack) {
    open_form(R"(field = [{name = "level", type = "horizontal_scale", line = 2, column = 10, length = 12},
                          {name = "depth", type = "vertical_scale", line = 4, column = 40, length = 3, height = 5}])");
    px_sync();
    EXPECT_EQ(window("level").rect.size, (PixelSize{12 * cell.width + field_frame.width, field_frame.height}));
    EXPECT_EQ(window("depth").rect.size, (PixelSize{field_frame.width, 5 * cell.height + field_frame.height}));
}

TEST_F(Fields, ANativeDropDownSaysThatItsListIsInUse) {
    open_form(R"(field = [{name = "city", type = "option_menu", length = 8}])");
    px_sync();
    element_rec& city = field_named("city").first();
    EXPECT_EQ(send_notice(PX_EV_OPTMENU_OPEN, 1, city), 1);
    px_field_rec& record = *px_field_rec_of_field(&city);
    px_optmenu_request(record, true);
    EXPECT_TRUE(px_inq_empty()) << "the screen manager opened the list itself";
    EXPECT_EQ(send_notice(PX_EV_OPTMENU_OPEN, 0, city), 1);
}

TEST_F(Fields, TheUsersSelectionAndScrollingReachTheScreenManager) {
    open_form(list_screen);
    px_sync();
    window("list").marks = {2, 5};
    px_pkt_list_select(*current_screen, 1);
    for (const int top : {2, 3}) px_pkt_scroll_field(*current_screen, 1, top, no_shift_offset);
    work();
    EXPECT_THAT(fld_group_selection(*field_named("list").group), ElementsAre(2, 5));
    EXPECT_EQ(sm_finquire(1, FD_FELT), 3);
    EXPECT_EQ(window("list").top, 2);
}

TEST_F(Fields, APasteFillsSuccessiveOccurrencesThroughTheMask) {
    open_form(R"(field = [{name = "codes", type = "single_line_text", length = 5, elements = 3, edit_mask = "99-99"},
                          {name = "after", type = "single_line_text", line = 5, length = 5}])");
    px_sync();
    clipboard = "123456\n78\n9012\n3456";
    sent.clear();
    px_edit_paste(field_named("codes").first(), PasteSource::clipboard);
    work();
    EXPECT_EQ(window("codes", 0).text, "12-34");
    EXPECT_EQ(window("codes", 1).text, "78-");
    EXPECT_EQ(window("codes", 2).text, "90-12");
    EXPECT_EQ(text_of("after"), "") << "what does not fit is dropped";
    EXPECT_EQ(times_sent(PX_OP_BEEP), 1) << "one bell says that not all of it went in";
    EXPECT_LT(times_sent(PX_OP_TOOLBAR_SYNC), 5) << "no synchronisation for each character";
}

// A list that does not tab on when an occurrence fills refuses each character past its end.
TEST_F(Fields, APasteThatAListCannotHoldWholeRingsTheBellOnceAndKeepsWhatWasThere) {
    const struct {
        const char* text;
        std::vector<std::string> lines;  // the list's three occurrences afterwards
        int bells;
        bool stays_when_full = false;
    } cases[] = {
        {"one\ntwo\nthree", {"one", "two", "three"}, 0},
        {"one\ntwo\nthree\n\n", {"one", "two", "three"}, 0},
        {"one\ntwo\nthree\nfour\nfive", {"one", "two", "three"}, 1},
        {"one\nsixteen\nx", {"one", "sixte", "x"}, 1},
        {"one\ntwo\neighteen", {"one", "two", "eight"}, 1},
        {"one\nsixteen\nx", {"one", "sixte", "x"}, 1, true},
        {"one\ntwo\neighteen\nfour", {"one", "two", "eight"}, 1, true},
    };
    open_form(R"(field = [{name = "list", type = "single_line_text", length = 5, elements = 3},
                          {name = "after", type = "single_line_text", line = 5, length = 5}])");
    px_sync();
    for (const auto& one : cases) {
        for (int occurrence = 1; occurrence <= 3; ++occurrence) sm_i_putfield("list", occurrence, "");
        sm_n_putfield("after", "kept");
        sm_t_bitop(1, one.stays_when_full ? BIT_SET : BIT_CLR, N_NOTAB);
        sm_n_gofield("list");
        clipboard = one.text;
        sent.clear();
        px_edit_paste(field_named("list").first(), PasteSource::clipboard);
        work();
        for (int occurrence = 1; occurrence <= 3; ++occurrence) {
            EXPECT_EQ(text_of("list", occurrence), one.lines[occurrence - 1]) << one.text;
        }
        EXPECT_EQ(text_of("after"), "kept") << one.text;
        EXPECT_EQ(times_sent(PX_OP_BEEP), one.bells) << one.text;
        type("z");
        work();
        EXPECT_EQ(text_of("after"), "kept") << one.text << ": typing after the paste stays in the list";
    }
}

// The note holds five lines at the most; what is pasted stands in brackets where the caret is, after the selection in
// braces that it replaces. What a cut paste typed of a line whose break found no room is taken back, so that the text
// after the caret does not run on from it; at the end of the text, or of a line, nothing follows it. A later pasted
// line too long for the room that is taken back frees the lines it took, and as much of it as they hold goes back on
// lines of its own, up to the end of a word: the note shows itself full. A first line that does not fit leaves the
// note as it was, with the selection that it was to replace; so does a paste of which nothing goes in at the end of a
// line or of the text. In overtype the characters that the line taken back typed over come back with it.
TEST_F(Fields, APasteCutInTheMiddleOfAFullNoteDoesNotRunIntoTheTextAfterIt) {
    const std::pair<std::string, std::string> texts_before_and_after[] = {
        {"one\ntw[A\nB\nC]o\nthree\nfour", "one\ntwA\no\nthree\nfour"},
        {"one\ntw[A\nB\nC]o\nthree\nfour\nfive", "one\ntwo\nthree\nfour\nfive"},
        {"one\ntwo[A\nB\nC]\nthree\nfour\nfive", "one\ntwoA\nthree\nfour\nfive"},
        {"one\ntwo\nthree\nfour[A\nB\nC]", "one\ntwo\nthree\nfourA\nB"},
        {"one\n[A\nB\nCCCC CCCC CCCC]abcdefgh", "one\nA\nB\nCCCC CCCC\nabcdefgh"},
        {"one\n[A\nB\nCCC CCC CCCCCC]abcdefgh", "one\nA\nB\nCCC CCC\nabcdefgh"},
        {"one\n[A\nB\nCCCCCCCCCCCCCCCC]abcdefgh", "one\nA\nB\nCCCCCCCCC\nabcdefgh"},
        {"one\ntwo\nab[ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN]c", "one\ntwo\nabc"},
        {"one\n{tw}[ABCDEFGHIJKLMNOPQRSTUVWXYZ]o\nthree\nfour\nfive", "one\ntwo\nthree\nfour\nfive"},
        {"one\n{two\nthree}[A\nB\nC]\nfour\nfive", "one\nA\nB\nfour\nfive"},
        {"one\ntw{o}[\nX]\nthree\nfour\nfive", "one\ntwo\nthree\nfour\nfive"},
        {"one\ntwo\nthree\nfour\nfi{ve}[\nX]", "one\ntwo\nthree\nfour\nfive"},
    };
    const std::pair<std::string, std::string> overtyped_before_and_after[] = {
        {"one\n[X\nY]two\nthree\nfour\nfive", "one\ntwo\nthree\nfour\nfive"},
        {"one\n[A\nB\nC]two\nthree\nfour", "one\nA\nwo\nthree\nfour"},
        {"one\n[A\nBBBBBBBBBBBB]two\nthree\nfour", "one\nA\nBBBBBBBBB\nthree\nfour"},
    };
    open_form(
        R"(field = [{name = "note", type = "multiline_text", length = 10, elements = 3, max_occurrences = 5, word_wrap = true}])");
    element_rec& note = field_named("note").first();
    std::vector<std::tuple<std::string, std::string, bool>> cases;
    for (const auto& [before, after] : texts_before_and_after) cases.emplace_back(before, after, true);
    for (const auto& [before, after] : overtyped_before_and_after) cases.emplace_back(before, after, false);
    for (auto [before, after, insert_mode] : cases) {
        if (inp_insert_mode() != insert_mode) inp_toggle_insert_mode();
        const auto selected = before.find('{');
        if (selected != std::string::npos) before.erase(selected, 1).erase(before.find('}'), 1);
        const auto caret = static_cast<int>(before.find('['));
        const auto end = before.find(']');
        clipboard = before.substr(caret + 1, end - caret - 1);
        sm_n_clear_array("note");
        sm_n_ww_write("note", before.erase(caret, end - caret + 1).c_str(), 0);
        sm_n_gofield("note");
        scrl_wrap_cursor_to_offset(*current_screen->current_element, caret);
        px_sync();
        if (selected != std::string::npos) {
            SelectionRequest selection;
            selection.flags = SelectionFlag::word_wrapped;
            selection.field = &record("note");
            selection.raw_start = static_cast<int>(selected);
            selection.raw_end = caret;
            window("note").selection = selection;
        }
        sent.clear();
        px_edit_paste(note, PasteSource::clipboard);
        work();
        EXPECT_EQ(scrl_wrap_read(note, 0, INT32_MAX), after) << before << " at " << caret;
        EXPECT_EQ(times_sent(PX_OP_BEEP), 1) << before << " at " << caret;
        EXPECT_EQ(inp_insert_mode(), insert_mode) << before << " at " << caret;
    }
}

TEST_F(Fields, ADropDownIsFilledAgainOnlyWhenItsChoicesChanged) {
    open_form(
        R"(field = [{name = "colour", type = "option_menu", length = 8, max_occurrences = 5, drop_down_source = "PV_OWN_OCCURRENCES", text = ["red", "blue"]}])");
    px_sync();
    field_rec& field = field_named("colour");
    px_array_rec& array = *px_array_of(field);
    ASSERT_NE(px_optmenu_items(array, false), nullptr);
    EXPECT_EQ(px_optmenu_items(array, false), nullptr);
    sm_i_putfield("colour", 3, "green");
    menu_opt_free_list(field, false);
    ASSERT_NE(px_optmenu_items(array, false), nullptr);
    EXPECT_EQ(array.listed_choices.back().substr(0, 5), "green");
}

TEST_F(Fields, APasteQueuesItsLinesAsKeys) {
    const struct {
        const char* field;
        const char* text;
        std::vector<int> keys;
    } cases[] = {
        {"list", "ab\ncd", {PX_KEY_BEG_PACKET, 'a', 'b', PX_KEY_NEXT_OCC, 'c', 'd', PX_KEY_END_PACKET}},
        {"note", "ab\ncd", {PX_KEY_BEG_PACKET, 'a', 'b', WNL, 'c', 'd', PX_KEY_END_PACKET}},
        {"note", "ab\n", {PX_KEY_BEG_PACKET, 'a', 'b', WNL, WNL, PX_KEY_END_PACKET}},
    };
    open_form(R"(field = [{name = "list", type = "single_line_text", length = 6, elements = 3},
                          {name = "note", type = "multiline_text", line = 4, length = 10, elements = 3, max_occurrences = 20, word_wrap = true}])");
    px_sync();
    for (const auto& one : cases) {
        px_inq_clear();
        clipboard = one.text;
        EXPECT_EQ(px_edit_paste(field_named(one.field).first(), PasteSource::clipboard), px_ok);
        std::vector<int> keys;
        while (!px_inq_empty()) keys.push_back(px_inq_get().key);
        EXPECT_EQ(keys, one.keys) << one.field << " " << one.text;
    }
}

TEST_F(Fields, EveryEditCommandActsOnExactlyTheSelectedCharacters) {
    open_form(R"(field = [{name = "left", type = "single_line_text", length = 6},
                          {name = "right", type = "single_line_text", line = 2, length = 6, justification = "PV_RIGHT"}])");
    enum class Command { delete_key, backspace_key, delete_command, cut, paste, typing, clear };
    const std::vector<std::pair<Command, const char*>> commands{{Command::delete_key, "Delete"},
                                                                {Command::backspace_key, "Backspace"},
                                                                {Command::delete_command, "Edit Delete"},
                                                                {Command::cut, "Cut"},
                                                                {Command::paste, "Paste"},
                                                                {Command::typing, "typing"},
                                                                {Command::clear, "Clear"}};
    struct Case {
        const char* field;
        int start, end;  // of the selection, in the text as shown
        std::map<Command, std::string> texts;
    };
    const std::vector<Case> cases{
        {"left",
         0,
         2,
         {{Command::delete_key, "cd    "},
          {Command::paste, "XYcd  "},
          {Command::typing, "Zcd   "},
          {Command::clear, "  cd  "}}},
        {"left",
         1,
         3,
         {{Command::delete_key, "ad    "},
          {Command::paste, "aXYd  "},
          {Command::typing, "aZd   "},
          {Command::clear, "a  d  "}}},
        {"left",
         2,
         4,
         {{Command::delete_key, "ab    "},
          {Command::paste, "abXY  "},
          {Command::typing, "abZ   "},
          {Command::clear, "ab    "}}},
        {"right",
         2,
         4,
         {{Command::delete_key, "    cd"},
          {Command::paste, "  XYcd"},
          {Command::typing, "   Zcd"},
          {Command::clear, "    cd"}}},
        {"right",
         3,
         5,
         {{Command::delete_key, "    ad"},
          {Command::paste, "  aXYd"},
          {Command::typing, "   aZd"},
          {Command::clear, "  a  d"}}},
        {"right",
         4,
         6,
         {{Command::delete_key, "    ab"},
          {Command::paste, "  abXY"},
          {Command::typing, "   abZ"},
          {Command::clear, "  ab  "}}},
        {"right",
         2,
         6,
         {{Command::delete_key, "      "},
          {Command::paste, "    XY"},
          {Command::typing, "     Z"},
          {Command::clear, "      "}}},
    };
    clipboard = "XY";
    for (const bool inserting : {true, false}) {
        if (inp_insert_mode() != inserting) inp_toggle_insert_mode();
        for (const Case& one : cases) {
            for (const auto& [command, name] : commands) {
                const auto found = one.texts.find(command);
                const std::string expected =
                    found != one.texts.end() ? found->second : one.texts.at(Command::delete_key);
                sm_i_putfield(one.field, 1, "abcd");
                sm_i_gofield(one.field, 1);
                px_sync();
                element_rec& element = field_named(one.field).first();
                SelectionRequest selection;
                selection.field = &record(one.field);
                selection.start = {0, one.start};
                selection.end = {0, one.end};
                window(one.field).selection = selection;
                switch (command) {
                    case Command::delete_key: px_inq_put(DELE); break;
                    case Command::backspace_key: px_inq_put(BKSP); break;
                    case Command::delete_command: px_edit_delete(element, 0); break;
                    case Command::cut: EXPECT_EQ(px_edit_cut(element), px_ok); break;
                    case Command::paste: EXPECT_EQ(px_edit_paste(element, PasteSource::clipboard), px_ok); break;
                    case Command::typing: type("Z"); break;
                    case Command::clear: EXPECT_EQ(px_edit_clear(element), px_ok); break;
                }
                work();
                EXPECT_EQ(field_named(one.field).first().data, expected)
                    << name << " of [" << one.start << ", " << one.end << ") in " << one.field
                    << (inserting ? ", inserting" : ", overtyping");
                EXPECT_FALSE(window(one.field).selection.has_value()) << name;
            }
        }
    }
}

// Letters pasted over a selected number or phone are each refused, as they would be if typed there: the field keeps
// its value and its selection, so that the next paste or key still replaces it, and its check says why, once, or the
// bell rings once. Before, the selection was deleted first and the field left empty. Words pasted over a phone, whose
// mask takes a blank, are refused so too; blanks alone blank it out, as typed. A paste of which the field takes
// something replaces the selection with what it takes.
TEST_F(Fields, APasteThatTheFieldTakesNothingOfLeavesItAsItWas) {
    open_form(R"(field = [{name = "number", type = "single_line_text", length = 6, keystroke_filter = "PV_DIGITS_ONLY"},
                          {name = "phone", type = "single_line_text", line = 2, length = 14, autotab = false, keystroke_filter = "PV_EDIT_MASK", edit_mask = "(999) 999-9999"}])");
    const struct {
        const char* field;
        const char* pasted;
        const char* result;
        const char* message = nullptr;  // of a refused paste
        int bells = 0;                  // of one that goes in without the check's messages
        size_t explanations = 0;        // and with them: one for each character refused
    } cases[] = {
        {"number", "abc", "1234", "Enter digits only."},
        {"number", "ab\nc", "1234", "Enter digits only."},
        {"number", "ab7", "7", nullptr, 1, 2},
        {"phone", "call me", "(503) 555-0199", "That character is not allowed here."},
        {"phone", "   ", "(   )    -"},
        {"phone", "(971) 555-0123", "(971) 555-0123"},
    };
    for (const bool explained : {false, true}) {
        sm_option(CHAR_VAL_OPT, explained ? 1 : 0);
        for (const auto& one : cases) {
            SCOPED_TRACE(testing::Message() << one.field << " " << one.pasted << (explained ? " explained" : ""));
            sm_i_putfield(one.field, 1, one.field == std::string("number") ? "1234" : "5035550199");
            sm_i_gofield(one.field, 1);
            px_sync();
            SelectionRequest selection;
            selection.field = &record(one.field);
            selection.start = {0, 0};
            selection.end = {0, one.field == std::string("number") ? 6 : 14};
            window(one.field).selection = selection;
            clipboard = one.pasted;
            sent.clear();
            messages.clear();
            EXPECT_EQ(px_edit_paste(field_named(one.field).first(), PasteSource::clipboard), px_ok);
            work();
            EXPECT_EQ(window(one.field).text, one.result);
            EXPECT_EQ(window(one.field).selection.has_value(), one.message != nullptr);
            if (one.message) {
                EXPECT_EQ(times_sent(PX_OP_BEEP), explained ? 0 : 1);
                EXPECT_EQ(messages, explained ? std::vector<std::string>{one.message} : std::vector<std::string>{});
            } else {
                EXPECT_EQ(times_sent(PX_OP_BEEP), explained ? 0 : one.bells);
                EXPECT_EQ(messages.size(), explained ? one.explanations : 0);
            }
        }
    }
    sm_option(CHAR_VAL_OPT, 0);
}

// A key typed over a selection that runs from the middle of one line of a list of numbers into the next is judged
// where the selection begins: a letter leaves every line as it was, with the selection, and the check says why, or the
// bell rings. Before, the selection was deleted and the letter then refused. A digit replaces the selection.
TEST_F(Fields, AKeyRefusedOverASelectionOfSeveralLinesLeavesThemAsTheyWere) {
    open_form(
        R"(field = [{name = "numbers", type = "multiline_text", length = 6, elements = 3, keystroke_filter = "PV_DIGITS_ONLY"}])");
    const struct {
        const char* typed;
        std::vector<std::string> lines;
        bool refused;
    } cases[] = {
        {"a", {"1234", "5678", "9012"}, true},
        {"7", {"127", "78", "9012"}, false},
    };
    for (const bool explained : {false, true}) {
        sm_option(CHAR_VAL_OPT, explained ? 1 : 0);
        for (const auto& one : cases) {
            SCOPED_TRACE(testing::Message() << one.typed << (explained ? " explained" : ""));
            for (int occurrence = 1; const char* text : {"1234", "5678", "9012"})
                sm_i_putfield("numbers", occurrence++, text);
            sm_i_gofield("numbers", 2);
            px_sync();
            SelectionRequest selection;
            selection.field = &record("numbers");
            selection.start = {0, 2};
            selection.end = {1, 2};
            window("numbers").selection = selection;
            sent.clear();
            messages.clear();
            type(one.typed);
            work();
            for (int occurrence = 1; occurrence <= 3; ++occurrence) {
                EXPECT_EQ(text_of("numbers", occurrence), one.lines[occurrence - 1]) << occurrence;
            }
            EXPECT_EQ(window("numbers").selection.has_value(), one.refused);
            EXPECT_EQ(times_sent(PX_OP_BEEP), one.refused && !explained ? 1 : 0);
            EXPECT_EQ(messages, one.refused && explained ? std::vector<std::string>{"Enter digits only."}
                                                         : std::vector<std::string>{});
        }
    }
    sm_option(CHAR_VAL_OPT, 0);
}

TEST_F(Fields, ExtendingASelectionStartsAtTheCaretAsShown) {
    open_form(R"(field = [{name = "left", type = "single_line_text", length = 10, text = "abcd"},
                          {name = "right", type = "single_line_text", line = 2, length = 10, justification = "PV_RIGHT", text = "abcd"}])");
    if (!inp_insert_mode()) inp_toggle_insert_mode();
    for (const auto& [name, end] : {std::pair{"left", 4}, {"right", 10}}) {
        sm_i_gofield(name, 1);
        for (const int key : {EOLN, EXTL, EXTL}) px_inq_put(key);
        work();
        ASSERT_TRUE(window(name).selection.has_value()) << name;
        EXPECT_EQ(window(name).selection->start.character, end - 2) << name;
        EXPECT_EQ(window(name).selection->end.character, end) << name;
        EXPECT_EQ(caret.column, end - 2) << name;
    }
}

// In a full right-aligned field the caret of insert mode follows the cursor's character, and so cannot show before
// the first one; a selection that reaches it is still extended from that end.
TEST_F(Fields, ASelectionFromTheStartOfAFullRightAlignedFieldExtendsFromThere) {
    open_form(
        R"(field = [{name = "right", type = "single_line_text", length = 4, justification = "PV_RIGHT", text = "abcd"}])");
    if (!inp_insert_mode()) inp_toggle_insert_mode();
    const Selected cases[] = {
        {{EOLN, EXTL, EXTL, EXTL, EXTL}, 0, 4},
        {{EOLN, EXTL, EXTL, EXTL, EXTL, EXTR}, 1, 4},
        {{EOLN, EXTL, EXTL, EXTL, EXTL, EXTL}, 0, 4},
        {{EOLN, EXTL, EXTL, EXTL, EXTL, EXTR, EXTR, EXTR, EXTL}, 2, 4},
        {{BOLN, EXTL}, 0, 1},
        {{BOLN, EXTL, EXTL}, 0, 1},
    };
    selections_are("right", cases);
}

// A carriage return and the line feed after it end one line of a word-wrapped text: Right passes them to the next
// line, and a selection that the keys extend over them takes both, by character or by word. Before, Right at the end
// of such a line stayed there, a selection took one of the two at a time, and a word ran on past the carriage return.
TEST_F(Fields, ASelectionOfAWordWrappedTextTakesAWindowsLineEndWhole) {
    open_form(
        R"(field = [{name = "note", type = "multiline_text", length = 10, elements = 3, max_occurrences = 20, word_wrap = true}])");
    sm_n_ww_write("note", "ab\r\ncd ef", 0);
    const Selected cases[] = {
        {{RARR, RARR, EXTR}, 2, 4},
        {{RARR, RARR, RARR, EXTL}, 2, 4},
        {{EXTWR}, 0, 4},
        {{RARR, RARR, RARR, EXTWL}, 0, 4},
    };
    selections_are("note", cases);
}

TEST_F(Fields, TypingReplacesASelectionButAnEmptyClipboardDoesNot) {
    open_form(R"(field = [{name = "a", type = "single_line_text", length = 12, text = "one two six"}])");
    for (const int key : {HOME, BOFD, RWRD, EXTR, EXTR, EXTR}) px_inq_put(key);
    work();
    EXPECT_EQ(px_edit_paste(field_named("a").first(), PasteSource::clipboard), px_system_failure);
    work();
    EXPECT_EQ(text_of("a"), "one two six");

    type("ten");
    work();
    EXPECT_EQ(text_of("a"), "one ten six");
}

TEST_F(Fields, AWordWrappedWindowGetsTheEditsOfItsText) {
    open_form(
        R"(field = [{name = "note", type = "multiline_text", length = 10, elements = 3, max_occurrences = 20, word_wrap = true}])");
    px_sync();
    type("several words that wrapp");
    px_inq_put(BKSP);
    work();
    EXPECT_EQ(window("note").text, "several words that wrap");
    EXPECT_EQ(times_sent(PX_OP_FIELD_REPLACE_TEXT), 1);
    EXPECT_EQ(caret.wrap_offset, 23);
}

TEST_F(Fields, WhatIsRemovedBeforeTheNextSynchronisationIsNotMade) {
    open_form(R"(label = [{name = "caption", line = 1, column = 1, text = "Name"}]
field = [{name = "a", type = "single_line_text", line = 2, length = 8}])");
    px_sync();
    label_rec& label = *object_cast<label_rec>(obj_from_id(obj_widget_id_by_name(current_screen_id, "caption")));
    field_rec& field = field_named("a");
    for (const int again : {1, 0}) {
        send_notice(PX_EV_LABEL_DESTROY, again, label);
        send_notice(PX_EV_ARRAY_DESTROY, again, field);
    }
    px_sync();
    EXPECT_EQ(px_label_rec_of_object(label), nullptr);
    EXPECT_EQ(px_array_of(field), nullptr);
}

TEST_F(Fields, HidingAndColouringShowAtTheNextSynchronisation) {
    open_form(R"(field = [{name = "a", type = "single_line_text", length = 8}, {name = "b", line = 1, length = 2}])");
    px_sync();
    px_field_colors(record("a"));
    sm_prop_set_int(sm_prop_id("a"), PR_HIDDEN, PV_YES);
    sm_prop_set_str(sm_prop_id("a"), PR_BG_COLOR_NAME, "1 / 2 / 3");
    px_sync();
    EXPECT_FALSE(window("a").visible);
    EXPECT_EQ(px_field_colors(record("a")).background, "1 / 2 / 3");
}

TEST_F(Fields, ScrollingOneArrayOfAGroupScrollsAllAndKeepsTheLastPageFull) {
    std::string source;
    for (const auto& [name, column] : {std::pair{"a", 1}, {"b", 11}, {"c", 21}}) {
        source += format_text(
            "[[field]]\nname = '%s'\nline = 1\ncolumn = %d\nelements = 5\nlength = 8\n"
            "max_occurrences = 9\n",
            name, column);
    }
    open_form(source + "[[sync]]\nmembers = ['a', 'b', 'c']\n");
    for (const char* name : {"a", "b", "c"}) {
        for (int row = 1; row <= 9; ++row) sm_i_putfield(name, row, format_text("%s%d", name, row).c_str());
    }
    px_sync();
    px_occ_scroll_to(record("b"), 7);
    for (const char* name : {"a", "b", "c"}) {
        EXPECT_EQ(window(name, 0).text, format_text("%s5", name)) << "the last page starts at the fifth";
        EXPECT_EQ(window(name, 4).text, format_text("%s9", name));
    }
}

// Lists that scroll together and lose the rows below the cursor, as lists that follow their window's height do: the
// cursor keeps its occurrence, at the foot of the rows left, however near the maximum, and every window shows what its
// array shows. The lists shrink one after another, so the cursor's may be the first to shrink or the last.
TEST_F(Fields, SynchronisedListsThatShrinkBelowTheCursorKeepItsOccurrenceInView) {
    std::string source;
    for (const auto& [name, column] : {std::pair{"a", 1}, {"b", 11}, {"c", 21}}) {
        source += format_text(
            "[[field]]\nname = '%s'\ntype = 'list_box'\nline = 1\ncolumn = %d\nelements = 5\nlength = 8\n"
            "max_occurrences = 6\n",
            name, column);
    }
    for (const char* cursor_list : {"a", "c"}) {
        SCOPED_TRACE(cursor_list);
        open_form(source + "[[sync]]\nmembers = ['a', 'b', 'c']\n");
        for (const char* name : {"a", "b", "c"}) {
            for (int row = 1; row <= 6; ++row) sm_i_putfield(name, row, format_text("%s%d", name, row).c_str());
        }
        px_sync();
        ASSERT_EQ(sm_i_gofield(cursor_list, 5), 0);
        ASSERT_EQ(sm_prop_set_int(sm_prop_id(cursor_list), PR_ARRAY_SIZE, 3), 0);
        px_sync();
        EXPECT_EQ(current_screen->current_element->field, &field_named(cursor_list));
        EXPECT_EQ(sm_occur_no(), 5);
        for (const char* name : {"a", "b", "c"}) {
            EXPECT_EQ(field_named(name).scroll->first_shown, 3) << name;
            EXPECT_EQ(field_named(name).scroll->item_count, 6) << name;
            EXPECT_EQ(window(name).top, 2) << name;
            EXPECT_EQ(window(name).items.size(), 6u) << name;
        }
    }
}

}  // namespace
}  // namespace kov::test
