#include <map>
#include <random>

#include <kov/cursor.h>
#include <kov/properties.h>

#include "array_test.h"
#include "fields/bit_operations.h"
#include "fields/field_info.h"
#include "fields/reference.h"
#include "kpl/functions/registry.h"
#include "menus/arrays/array_blocks.h"
#include "menus/arrays/items.h"
#include "menus/arrays/scroll_keys.h"
#include "menus/arrays/scroll_methods.h"
#include "menus/arrays/value_arrays.h"
#include "menus/wrap/wrap.h"
#include "runtime/display_hook.h"
#include "runtime/scope_guard.h"
#include "screen/windows/extension_hooks.h"

namespace kov::test {
namespace {

using namespace std::string_view_literals;
using testing::ElementsAre;

using ScrollingTest = SessionTest;

TEST_F(ScrollingTest, SynchronisedArraysPageTogetherAndKeepWhatWasTyped) {
    open_screen(synchronised_source("scroll_increment = 4"));
    for (const char* name : {"a", "b", "c"}) fill(name, 12);

    terminal.type("x").press(SPGU).then([&] {
        EXPECT_THAT(shown_texts("a"), ElementsAre("a5", "a6", "a7", "a8", "a9"));
        EXPECT_EQ(shown_texts("c").front(), "c5");
        EXPECT_THAT(terminal.text(), testing::ContainsRegex("a9 +b9 +c9"));
    });
    terminal.press({SPGU, SPGU}).then([&] {
        EXPECT_EQ(shown_texts("b").back(), "b12");
        EXPECT_EQ(messages.size(), 1u);
    });
    terminal.press({SPGD, SPGD, XMIT});
    sm_input(IN_AUTO);
    EXPECT_EQ(shown_texts("a").front(), "xa1");
}

TEST_F(ScrollingTest, ProgrammedScrolls) {
    open_screen(array_source("a", 1, "max_occurrences = 30"));
    fill("a", 12);

    EXPECT_EQ(sm_rscroll(1, 100), 7);
    EXPECT_EQ(sm_rscroll(1, INT32_MIN), -7);
    EXPECT_EQ(sm_sc_max(1, 6), 12);
    EXPECT_EQ(sm_sc_max(1, 30), 30);
    EXPECT_EQ(sm_ascroll(3, 20), 20);
    EXPECT_EQ(scroll_of("a").first_shown, 18);
    EXPECT_EQ(sm_ascroll(1, 30), 26);
    EXPECT_EQ(sm_ascroll(3, 1), 3);
    EXPECT_EQ(sm_ascroll(1, 31), -1);
    EXPECT_EQ(sm_n_num_occurs("a"), 12);

    const element_rec& first = field_named("a").first();
    EXPECT_EQ(scrl_occurrence_to_row(5, first), 5);
    EXPECT_EQ(scrl_occurrence_to_row(6, first), 0);
    EXPECT_EQ(scrl_occurrence_to_row(31, first), -1);
}

// A data hook that the cut calls may set the count of another array, but that of the array being cut is refused.
TEST_F(ScrollingTest, ACountIsSetOnceAtATimeForEachArray) {
    open_screen(array_source("a", 1, "max_occurrences = 30") + array_source("b", 40, "max_occurrences = 30"));
    fill("a", 12);
    fill("b", 12);
    ASSERT_EQ(sm_n_num_occurs("a"), 12);
    static std::vector<int> nested;
    nested.clear();
    const ScopedValue hook(database_hook, [](DatabaseEvent event, int, int, int, const void*) {
        if (event != DatabaseEvent::count_cut || !nested.empty()) return 0;
        nested.push_back(scrl_set_item_count(*field_named("b").scroll, 6));
        nested.push_back(scrl_set_item_count(*field_named("a").scroll, 6));
        return 0;
    });
    EXPECT_EQ(scrl_set_item_count(scroll_of("a"), 8), 0);
    EXPECT_THAT(nested, ElementsAre(0, -1));
    EXPECT_EQ(scroll_of("b").item_count, 6);
    EXPECT_EQ(scroll_of("a").item_count, 8);
}

TEST_F(ScrollingTest, TheCursorFollowsItsOccurrence) {
    open_screen(synchronised_source());
    fill("a", 12);
    sm_i_gofield("b", 4);
    sm_n_rscroll("a", 2);
    EXPECT_EQ(sm_occur_no(), 4);
    sm_n_rscroll("a", 4);
    EXPECT_EQ(sm_occur_no(), 7);
    EXPECT_EQ(sm_next_sync(sm_e_fldno("c", 2)), sm_e_fldno("a", 2));
}

TEST_F(ScrollingTest, KeysWrapOnlyCircularArrays) {
    open_screen(array_source("a", 1, "circular = true") + array_source("b", 40));
    fill("a", 12);
    fill("b", 12);

    sm_i_gofield("b", 1);
    EXPECT_EQ(scrl_do_scroll_key(UARR), ScrollKeyResult::at_end);
    EXPECT_EQ(scrl_do_scroll_key(DARR), ScrollKeyResult::unhandled);

    sm_i_gofield("a", 1);
    EXPECT_EQ(scrl_do_scroll_key(UARR), ScrollKeyResult::scrolled);
    EXPECT_EQ(scroll_of("a").first_shown, 8);
    EXPECT_EQ(sm_occur_no(), 12);
    EXPECT_EQ(scrl_do_scroll_key(DARR), ScrollKeyResult::scrolled);
    EXPECT_EQ(sm_occur_no(), 1);
}

TEST_F(ScrollingTest, NewLineOnTheLastRowFindsARowThatCanBeEntered) {
    open_screen(array_source("a", 1, "max_occurrences = 7"));
    fill("a", 7);
    sm_i_bitop("a", 6, BIT_SET, N_ALLPROTECT);
    sm_i_gofield("a", 5);
    EXPECT_EQ(scrl_do_scroll_key(NL), ScrollKeyResult::scrolled);
    EXPECT_EQ(sm_occur_no(), 7);
    EXPECT_EQ(scrl_do_scroll_key(NL), ScrollKeyResult::unhandled);
}

TEST_F(ScrollingTest, PageKeysOutsideAnArrayScrollTheNearest) {
    open_screen(array_source("a", 1) + array_source("b", 40) +
                "[[field]]\nname = 'f'\nline = 8\ncolumn = 35\nlength = 3");
    fill("a", 12);
    fill("b", 12);
    sm_n_gofield("f");
    EXPECT_EQ(scrl_scroll_key_and_settle(SPGU), 1);
    EXPECT_EQ(scroll_of("a").first_shown, 1);
    EXPECT_GT(scroll_of("b").first_shown, 1);
}

TEST_F(ScrollingTest, ProtectedArraysSitOutInsertionsAndClearing) {
    open_screen(synchronised_source("max_occurrences = 9"));
    for (const char* name : {"a", "b", "c"}) fill(name, 7);
    fld_set_element_protection(field_named("c"), static_cast<int>(Protection::clearing), true);

    EXPECT_EQ(sm_i_ioccur("a", 2, 5), 2);
    EXPECT_EQ(sm_i_ioccur("a", 2, 1), 0);
    EXPECT_STREQ(sm_i_fptr("b", 9), "b7");
    EXPECT_STREQ(sm_i_fptr("c", 7), "c7");

    sm_i_bitop("b", 8, BIT_SET, N_CPROTECT);
    sm_n_clear_array("a");
    EXPECT_THAT(all_texts("a"), testing::IsEmpty());
    EXPECT_THAT(all_texts("b"), ElementsAre("", "", "", "", "", "", "", "b6"));
    EXPECT_EQ(all_texts("c").size(), 7u);
}

struct Cell {
    std::string text;
    DisplayAttribute colour = 0;
    bool selected = false;
    std::string control_string;
    bool operator==(const Cell&) const = default;
};
using Row = std::array<Cell, 3>;
constexpr std::array<const char*, 3> column_names{"a", "b", "c"};

Cell read_cell(const char* name, int occurrence) {
    const field_rec& field = field_named(name);
    const OccurrenceData data = ref_fetch(*ref_from_field(field, occurrence));
    return {std::string(trim(data.text)), data.own_attribute, data.bits.has(ElementBit::selected),
            attr_item_source_text(field, PR_CONTROL_STRING, occurrence).value_or("")};
}

void write_cell(const char* name, int occurrence, const Cell& cell) {
    field_rec& field = field_named(name);
    sm_i_putfield(name, occurrence, cell.text.c_str());
    fld_set_occurrence_attr(*ref_from_field(field, occurrence), cell.colour);
    scr_set_occurrence_selected(field, occurrence, cell.selected);
    attr_set_item_source_text(field, PR_CONTROL_STRING, occurrence, cell.control_string);
}

// Does random things to three arrays and the same to a vector.
class ArrayModel {
public:
    void step() {
        const int occurrence = pick(1, static_cast<int>(rows_.size()) + 3);
        const int count = pick(1, 4);
        const auto place = rows_.begin() + std::min<ptrdiff_t>(occurrence - 1, std::ssize(rows_));
        switch (pick(0, 9)) {
            case 0: sm_n_rscroll("b", pick(-9, 9)); break;
            case 1: sm_n_ascroll("c", occurrence); break;
            case 2:
                if (place != rows_.end() && sm_i_ioccur("a", occurrence, count) == count)
                    rows_.insert(place, count, {});
                break;
            case 3:
                sm_i_doccur("c", occurrence, count);
                rows_.erase(place, place + std::min<ptrdiff_t>(count, rows_.end() - place));
                break;
            case 4: sort(); break;
            default: edit(occurrence);
        }
        while (!rows_.empty() && rows_.back() == Row{}) rows_.pop_back();
    }

    void check() const {
        for (size_t row = 0; row < rows_.size() + 6; ++row) {
            for (size_t column = 0; column < column_names.size(); ++column) {
                const Cell expected = row < rows_.size() ? rows_[row][column] : Cell{};
                ASSERT_TRUE(read_cell(column_names[column], static_cast<int>(row + 1)) == expected)
                    << "row " << row + 1;
            }
        }
        ASSERT_EQ(scrl_sync_group_max_items(scroll_of("a")), std::ssize(rows_));
        ASSERT_EQ(scroll_of("a").first_shown, scroll_of("c").first_shown);
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }

    void edit(int occurrence) {
        rows_.resize(std::max(rows_.size(), static_cast<size_t>(occurrence)));
        const auto column = static_cast<size_t>(pick(0, 2));
        const Cell cell{std::to_string(pick(1, 50)), static_cast<DisplayAttribute>(pick(1, 7)), pick(0, 1) == 1,
                        pick(0, 3) == 0 ? "^f" + std::to_string(occurrence) : ""};
        rows_[static_cast<size_t>(occurrence - 1)][column] = cell;
        write_cell(column_names[column], occurrence, cell);
    }

    void sort() {
        const int ascending = pick(0, 1);
        EXPECT_EQ(sm_obj_sort(sm_prop_id("a"), ascending), 0);
        std::ranges::stable_sort(rows_, {}, [](const Row& row) { return row[0].text; });
        if (!ascending) std::ranges::reverse(rows_);
    }

    std::mt19937 random_{7};
    std::vector<Row> rows_;
};

class ArrayModelTest : public SessionTest, public testing::WithParamInterface<scroll_method_function> {};

TEST_P(ArrayModelTest, RandomOperationsMatchAVector) {
    install_single_hook(HookKind::default_scroll, hook_row("method", GetParam()));
    const ScopeExit default_method_goes([] { remove_single_hook(HookKind::default_scroll); });
    open_screen(synchronised_source("sort_order = 'PV_LEXICOGRAPHIC'"));
    ArrayModel model;
    for (int step = 0; step < 600; ++step) {
        model.step();
        ASSERT_NO_FATAL_FAILURE(model.check()) << "step " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(BuiltInMethods, ArrayModelTest, testing::Values(sm_mbscroll, scrl_vector_method));

// An application's method that comes with a thousand rows and records what is stored.
struct Catalogue {
    // Installs the method with nothing recorded yet.
    static void install() {
        edits.clear();
        calls.clear();
        broken_row = 0;
        install_functions(HookKind::scroll_method, {hook_row("catalogue", method)});
    }

    static int method(scroll_method_call_rec* call, int operation) {
        ++calls[operation];
        switch (operation) {
            case SCROLL_OP_INITIALISE: call->state = &edits; return 0;
            case SCROLL_OP_SET_COUNT: return 1000;
            case SCROLL_OP_FETCH: return fetch(*call);
            case SCROLL_OP_STORE:
                edits[call->occurrence] = trim({call->item_text, size_t(call->item_length)});
                return 0;
            case SCROLL_OP_FREE: return call->state == &edits ? 0 : -1;
            default: return scroll_not_handled;
        }
    }

    static int fetch(scroll_method_call_rec& call) {
        if (call.occurrence == broken_row) return -1;
        std::string text = edits.contains(call.occurrence) ? edits[call.occurrence] : std::to_string(call.occurrence);
        text.resize(static_cast<size_t>(call.item_length), ' ');
        text.copy(call.item_text, text.size());
        return 0;
    }

    static inline std::map<int, std::string> edits;
    static inline std::map<int, int> calls;
    static inline int broken_row = 0;
};

TEST_F(ScrollingTest, AnApplicationsMethodServesTheRows) {
    define_screen("list", array_source("a", 1, "alt_scroll_func = 'catalogue'"));
    open_screen("lines = 9\ncolumns = 20");
    Catalogue::install();
    ASSERT_EQ(sm_r_window("list", 0, 0), 0);

    EXPECT_THAT(shown_texts("a"), ElementsAre("1", "2", "3", "4", "5"));
    EXPECT_EQ(sm_n_num_occurs("a"), 1000);
    sm_i_putfield("a", 2, "two");
    sm_n_ascroll("a", 700);
    EXPECT_EQ(shown_texts("a").front(), "700");
    EXPECT_EQ(Catalogue::edits, (std::map<int, std::string>{{2, "two"}}));

    sm_close_window();
    EXPECT_EQ(Catalogue::calls[SCROLL_OP_FREE], 1);
    scrl_shut_down_methods();
    EXPECT_EQ(Catalogue::calls[SCROLL_OP_SHUT_DOWN], 1);
}

TEST_F(ScrollingTest, ASortLeavesAllRowsAloneWhenAMemberCannotBeRead) {
    Catalogue::install();
    open_screen(synchronised_source("sort_order = 'PV_LEXICOGRAPHIC'"));
    put_all("a", {"z", "y"});
    scr_item_set_text(field_named("c").items, ItemCode::scroll_method, "catalogue");
    scrl_method_reinstall(field_named("c"));
    scrl_sync_item_counts(scroll_of("a"), 1000);

    Catalogue::broken_row = 500;
    EXPECT_EQ(sm_obj_sort(sm_prop_id("a"), 1), PR_E_ERROR);
    EXPECT_THAT(all_texts("a"), ElementsAre("z", "y"));
}

// Speaks the scroll-method protocol to a method as the item layer does, with items of four characters.
class MethodCalls {
public:
    explicit MethodCalls(scroll_method_function method) : method_(method) {}
    ~MethodCalls() { send(SCROLL_OP_FREE); }

    int send(int operation, int occurrence = 0, int count = 0, std::string_view item = "", int used = 0) {
        std::string text(item);
        text.resize(item_length, ' ');
        scroll_method_call_rec call{};
        call.state = state_;
        call.item_count = item_count_;
        call.maximum = 100;
        call.used_count = used;
        call.occurrence = occurrence;
        call.item_length = item_length;
        call.item_text = text.data();
        call.count = count;
        const int result = method_(&call, operation);
        state_ = call.state;
        if (operation == SCROLL_OP_SET_COUNT && result >= 0) item_count_ = result;
        fetched_ = trim({call.item_text, item_length});
        return result;
    }

    Texts items() {
        Texts texts;
        for (int occurrence = 1; occurrence <= item_count_; ++occurrence) {
            texts.push_back(send(SCROLL_OP_FETCH, occurrence) == 0 ? fetched_ : "?");
        }
        return texts;
    }

private:
    static constexpr size_t item_length = 4;
    scroll_method_function method_;
    void* state_ = nullptr;
    int item_count_ = 0;
    std::string fetched_;
};

TEST(ScrollMethods, AnswerTheProtocolExactly) {
    const struct {
        scroll_method_function method;
        Texts after_deleting;  // the memory method fills the tail with the item given
        int fetch_beyond;
    } cases[] = {{sm_mbscroll, {"i1", "i5", "t", "t", "t"}, -1}, {scrl_vector_method, {"i1", "i5", "", "", ""}, 0}};
    for (const auto& method : cases) {
        SCOPED_TRACE(method.method == sm_mbscroll ? "memory" : "vector");
        MethodCalls calls(method.method);
        ASSERT_EQ(calls.send(SCROLL_OP_INITIALISE), 0);
        EXPECT_EQ(calls.send(SCROLL_OP_SET_COUNT, 0, 5), 5);
        for (int occurrence = 1; occurrence <= 5; ++occurrence) {
            EXPECT_EQ(calls.send(SCROLL_OP_STORE, occurrence, 0, "i" + std::to_string(occurrence)), 0);
        }
        EXPECT_EQ(calls.send(SCROLL_OP_DELETE, 2, 3, "t", 5), 3);
        EXPECT_EQ(calls.items(), method.after_deleting);
        EXPECT_EQ(calls.send(SCROLL_OP_FETCH, 6), method.fetch_beyond);

        // Cut to the unused items, then to the items from the occurrence on.
        EXPECT_EQ(calls.send(SCROLL_OP_INSERT, 1, 9, "n", 2), 3);
        EXPECT_THAT(calls.items(), ElementsAre("n", "n", "n", "i1", "i5"));
        EXPECT_EQ(calls.send(SCROLL_OP_DELETE, 4, 9, "", 5), 2);
        EXPECT_THAT(calls.items(), ElementsAre("n", "n", "n", "", ""));
        EXPECT_EQ(calls.send(SCROLL_OP_SET_COUNT, 0, 2), 2);
        EXPECT_THAT(calls.items(), ElementsAre("n", "n"));

        EXPECT_EQ(calls.send(7), scroll_not_handled);
        EXPECT_EQ(method.method(nullptr, SCROLL_OP_SHUT_DOWN), scroll_not_handled);
    }
}

TEST_F(ScrollingTest, TheMemoryMethodRefusesItemsWithoutLength) {
    scroll_method_call_rec call{};
    EXPECT_EQ(sm_mbscroll(&call, SCROLL_OP_INITIALISE), -1);
    EXPECT_EQ(last_message(), "Memory based scrolling method cannot be initialized");
}

TEST_F(ScrollingTest, TheDatabaseHookHearsOfMovedAndLostRows) {
    open_screen(array_source("a", 1));
    fill("a", 9);
    sm_n_num_occurs("a");

    static std::vector<std::array<int, 3>> heard;
    const ScopedValue hook(database_hook, [](DatabaseEvent event, int value, int, int occurrence, const void*) {
        if (event != DatabaseEvent::may_edit_rows) heard.push_back({static_cast<int>(event), value, occurrence});
        return 0;
    });
    EXPECT_EQ(sm_i_doccur("a", 3, 2), 2);
    scrl_set_item_count(scroll_of("a"), 6);
    EXPECT_EQ(heard, (std::vector<std::array<int, 3>>{{4, -2, 3}, {4, 0, 0}, {3, 0, 0}, {3, 0, 0}, {3, 1, 6}}));
}

TEST_F(NoticeSessionTest, AScrollIsOneBatchOfNotices) {
    open_screen(array_source("a", 1, "", 1));
    fill("a", 3);
    fld_set_occurrence_attr(*ref_resolve("a", 0, 2), RED);
    sm_n_num_occurs("a");

    notices.clear();
    sm_rscroll(1, 1);
    std::erase_if(notices, [](const SentNotice& notice) { return notice.code >> 8 != PX_EV_FIELD_TEXT.code >> 8; });
    EXPECT_THAT(notices,
                ElementsAre(SentNotice{PX_EV_SCROLL_BATCH.code, 1}, SentNotice{PX_EV_FIELD_DISPLAY_ATTR.code, 0},
                            SentNotice{PX_EV_FIELD_TEXT.code, 0}, SentNotice{PX_EV_FIELD_ATTR.code, selection_change},
                            SentNotice{PX_EV_FIELD_TOP.code, 0}, SentNotice{PX_EV_SCROLL_BATCH.code, 0}));
}

TEST_F(ScrollingTest, FileBlocksMakeArraysAndRefuseWhatIsDamaged) {
    screen_rec& screen = open_screen(R"(
        field = [{name = "a", line = 1, column = 1, length = 4, elements = 2},
                 {name = "b", line = 4, column = 1, length = 4, elements = 2},
                 {name = "c", line = 7, column = 1, length = 4}])");

    // Field number, maximum, page step, flags, full length, shift increment.
    ASSERT_EQ(scr_read_shift_scroll_block(screen,
                                          "\0\1\0\0\1\x24\4\0"
                                          "\0\5\0\0\0\0\x09\2"sv,
                                          2),
              0);
    EXPECT_EQ(scroll_of("a").maximum, unlimited_occurrences);
    EXPECT_EQ(scroll_of("a").flags, ScrollFlag::circular);
    EXPECT_EQ(field_named("c").scroll, nullptr);
    EXPECT_EQ(field_named("c").first().data.size(), 9u);

    ASSERT_EQ(scr_read_sync_block(screen, "\0\1\0\3\0\5\0\1"sv, 1), 0);
    EXPECT_THAT(screen.sync_groups.at(0)->members, ElementsAre(&field_named("a"), &field_named("b")));

    ASSERT_EQ(scr_read_initial_data_block(screen,
                                          "\0\x09\0\1\0\7hi\0"
                                          "\0\x0e\0\5\0\0overrun\0"sv,
                                          2),
              0);
    EXPECT_STREQ(sm_i_fptr("a", 7), "hi");
    EXPECT_STREQ(sm_n_fptr("c"), "");

    EXPECT_EQ(scr_read_shift_scroll_block(screen, "\0\x09\0\0\1\0\4\0"sv, 1), -1);
    EXPECT_EQ(scr_read_shift_scroll_block(screen, "\0\5\0\0\0\0\2\1"sv, 1), -1);
    EXPECT_EQ(scr_read_sync_block(screen, "\0\1\0\3"sv, 1), -1);
    EXPECT_EQ(scr_read_initial_data_block(screen, "\0\3\0\1\0\1"sv, 1), -1);
    EXPECT_EQ(scr_read_initial_data_block(screen, "\0\x20\0\1\0\1short"sv, 1), -1);
}

TEST_F(ScrollingTest, StoredLinesOfAWrappedFieldAreJoined) {
    screen_rec& screen = open_screen(array_source("w", 1, "length = 10\nword_wrap = true"));
    ASSERT_EQ(scr_read_initial_data_block(screen,
                                          "\0\x0a\0\1\0\1abc\0"
                                          "\0\x0a\0\1\0\3xyz\0"sv,
                                          2),
              0);
    EXPECT_EQ(scrl_wrap_read(field_named("w").first(), 0, 99), "abc" + std::string(17, ' ') + "xyz");
    EXPECT_EQ(scr_read_initial_data_block(screen,
                                          "\0\x08\0\1\0\3a\0"
                                          "\0\x08\0\1\0\1b\0"sv,
                                          2),
              -1);
    // A line longer than the field leaves a negative number of blanks before the next one.
    EXPECT_EQ(scr_read_initial_data_block(screen,
                                          "\0\x14\0\1\0\1abcdefghijklm\0"
                                          "\0\x08\0\1\0\2x\0"sv,
                                          2),
              -1);
}

}  // namespace
}  // namespace kov::test
