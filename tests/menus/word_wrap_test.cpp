#include <cstring>
#include <random>

#include <kov/cursor.h>
#include <kov/inquire.h>
#include <kov/messages.h>
#include <kov/options.h>
#include <kov/properties.h>

#include "array_test.h"
#include "fields/field_info.h"
#include "kpl/functions/registry.h"
#include "menus/arrays/items.h"
#include "menus/wrap/wrap.h"
#include "menus/wrap/wrapped_text.h"
#include "runtime/scope_guard.h"
#include "screen/keys/key_reader.h"

namespace kov::test {
namespace {

using testing::ElementsAre;

WrappedText wrapped(std::string_view characters, const WrapStyle& style) {
    WrappedText text(WrapStore::create(scrl_memory_wrap_store, style.width, unlimited_occurrences), style);
    text.insert(0, characters);
    return text;
}

Texts lines_of(const WrappedText& text) {
    Texts lines;
    for (int line = 1; line <= text.line_count(); ++line) lines.emplace_back(trim_trailing(text.format(line).text));
    return lines;
}

TEST(LineBreaking, FollowsTheRules) {
    const struct {
        std::string_view text;
        WrapStyle style;
        Texts lines;
    } cases[] = {
        {"ab cd efg", {5, 4}, {"ab", "cd", "efg"}},
        {"abcdefgh", {5, 4}, {"abcde", "fgh"}},
        {"abcde", {5, 4}, {"abcde", ""}},
        {"a\n\nb\r", {5, 4}, {"a", "", "b", ""}},
        {"a\r\nb\r\r\nc\r\n", {5, 4}, {"a", "b", "", "c", ""}},
        {"abc\r\nef", {4, 4}, {"abc", "ef"}},
        {"ab\tc", {8, 4}, {"ab  c"}},
        {"ab\t\tc", {8, 0}, {"abc"}},
        {"a\tb\nc", {8, 4, true}, {"a>  b<", "c"}},
    };
    for (const auto& [text, style, lines] : cases) EXPECT_EQ(lines_of(wrapped(text, style)), lines) << text;
}

TEST(LineBreaking, EditsBreakLinesAsAFreshTextDoes) {
    std::mt19937 random(3);
    const auto below = [&](size_t limit) { return static_cast<size_t>(random() % limit); };
    const WrapStyle style{7, 3};
    WrappedText text = wrapped("", style);
    std::string model;
    for (int step = 0; step < 2000; ++step) {
        const size_t offset = below(model.size() + 1);
        std::string piece(1 + below(6), ' ');
        for (char& character : piece) character = "aaaaabbb  \n\t\r"[below(13)];

        const size_t action = model.size() > 150 ? 0 : below(3);
        if (action == 0) text.remove(static_cast<int>(offset), static_cast<int>(piece.size()));
        if (action == 1) text.insert(static_cast<int>(offset), piece);
        if (action == 2) text.overwrite(static_cast<int>(offset), piece);
        model.replace(offset, action == 1 ? 0 : piece.size(), action == 0 ? "" : piece);

        const WrappedText fresh = wrapped(model, style);
        ASSERT_EQ(text.line_count(), fresh.line_count()) << step;
        for (int line = 1; line <= text.line_count(); ++line)
            ASSERT_EQ(text.raw_line(line), fresh.raw_line(line)) << step;
    }
}

class WordWrapTest : public SessionTest {
protected:
    void open(int width, const char* text, const std::string& more = "") {
        open_screen(array_source("w", 1, "word_wrap = true\nlength = " + std::to_string(width) + "\n" + more, 3));
        sm_n_ww_write("w", text, 0);
    }

    static element_rec& first() { return field_named("w").first(); }
    static std::string text() { return scrl_wrap_read(first(), 0, INT32_MAX); }

    void run_from(int offset) {
        terminal.press(XMIT);
        scrl_wrap_cursor_to_offset(first(), offset);
        sm_input(IN_AUTO);
    }
};

// A word-wrapped field that loses the line under the cursor keeps that line and the cursor's place in it; grown again,
// it shows no line below the text.
TEST_F(WordWrapTest, AShrinkBelowTheCursorKeepsItsLine) {
    open_screen(array_source("w", 1, "word_wrap = true\nlength = 6\n", 5));
    sm_n_ww_write("w", "one two three four five six seven", 0);
    ASSERT_EQ(sm_i_gofield("w", 5), 0);
    scrl_wrap_cursor_to_offset(first(), scrl_wrap_cursor_offset(*current_screen->current_element) + 2);
    const int offset = scrl_wrap_cursor_offset(*current_screen->current_element);

    ASSERT_EQ(sm_prop_set_int(sm_prop_id("w"), PR_ARRAY_SIZE, 2), 0);
    EXPECT_EQ(fld_occurrence_of_element(*current_screen->current_element), 5);
    EXPECT_THAT(shown_texts("w"), ElementsAre("four", "five"));
    EXPECT_EQ(scrl_wrap_cursor_offset(*current_screen->current_element), offset);

    ASSERT_EQ(sm_prop_set_int(sm_prop_id("w"), PR_ARRAY_SIZE, 5), 0);
    EXPECT_EQ(fld_occurrence_of_element(*current_screen->current_element), 5);
    EXPECT_THAT(shown_texts("w"), ElementsAre("three", "four", "five", "six", "seven"));
    EXPECT_EQ(scrl_wrap_cursor_offset(*current_screen->current_element), offset);
}

TEST_F(WordWrapTest, TypingInTheMiddleReflowsAndLosesNothing) {
    open(12, "the fox jumps over the dog");
    terminal.type("quick brown and very hungry ");
    run_from(4);
    EXPECT_EQ(text(), "the quick brown and very hungry fox jumps over the dog");
    EXPECT_THAT(all_texts("w"), ElementsAre("the quick", "brown and", "very hungry", "fox jumps", "over the", "dog"));
    EXPECT_THAT(shown_texts("w"), ElementsAre("brown and", "very hungry", "fox jumps"));
    EXPECT_EQ(scrl_wrap_cursor_offset(*current_screen->current_element), 32);
}

TEST_F(WordWrapTest, EditingKeys) {
    open(10, "one two\nthree");
    terminal.press(WNL).then([&] { EXPECT_THAT(shown_texts("w"), ElementsAre("one", "two", "three")); });
    terminal.press(BKSP).press(DELE).then([&] { EXPECT_EQ(text(), "one wo\nthree"); });
    terminal.press(WMODE).then([&] { EXPECT_EQ(shown_texts("w").front(), "one wo<"); });
    terminal.press(FERA).then([&] { EXPECT_EQ(text(), "one three"); });
    terminal.then(inp_toggle_insert_mode).type("T").press(WTAB);
    run_from(4);
    EXPECT_EQ(text(), "one T\three");
}

// A line end of a carriage return and a line feed, as text written on Windows has, is one: it takes one line, and
// Delete at the end of its line and Backspace at the start of the next take it whole.
TEST_F(WordWrapTest, AWindowsLineEndIsOne) {
    open(10, "one\r\ntwo\r\nsix");
    EXPECT_THAT(shown_texts("w"), ElementsAre("one", "two", "six"));
    terminal.press(EOLN).press(DELE).then([&] { EXPECT_EQ(text(), "onetwo\r\nsix"); });
    terminal.press(DARR).press(BOLN).press(BKSP);
    run_from(0);
    EXPECT_EQ(text(), "onetwosix");
    EXPECT_THAT(shown_texts("w"), ElementsAre("onetwosix", "", ""));
}

TEST_F(WordWrapTest, TypingBeyondTheMaximumIsUndone) {
    open(5, "ab\ncd\nef", "max_occurrences = 3");
    terminal.press(WNL);
    run_from(1);
    EXPECT_EQ(text(), "ab\ncd\nef");
    EXPECT_EQ(terminal.bells, 1);
    EXPECT_EQ(sm_n_ww_write("w", "0123456789", 8), 7);

    sm_n_sc_max("w", 10);
    EXPECT_EQ(sm_n_ww_write("w", "789", 15), 3);
}

// A text whose last line ends with a line break fills the field's lines with the empty line after it, which the field
// does not take: typing that fits its lines goes in, and a key that would take another line is refused with the bell,
// as in any full field, also where the option asks for a filter's refusals to be explained. Before, such a text
// refused every key.
TEST_F(WordWrapTest, AFullTextEndingWithALineBreakTakesWhatFits) {
    open(5, "ab\ncd\nef\n", "max_occurrences = 3");
    terminal.type("x").press(WNL);
    run_from(0);
    EXPECT_EQ(text(), "xab\ncd\nef\n");
    EXPECT_EQ(terminal.bells, 1);
    EXPECT_THAT(messages, testing::IsEmpty());

    sm_option(CHAR_VAL_OPT, 1);
    terminal.type("yyy");
    run_from(4);
    EXPECT_EQ(text(), "xab\nyycd\nef\n");
    EXPECT_EQ(terminal.bells, 2);
    EXPECT_THAT(messages, testing::IsEmpty());
}

// A line break typed or pasted takes the kind of line end that the text keeps, its first, so that a text that another
// program wrote with a carriage return before each line feed, or with a carriage return alone, keeps one kind. Before,
// each got a line feed alone.
TEST_F(WordWrapTest, ALineBreakTypedTakesTheTextsKindOfLineEnd) {
    struct Case {
        const char* text;
        const char* typed;
    };
    for (const Case& kept : {Case{"ab\r\ncd", "ab\r\n\r\ncd"}, Case{"ab\rcd", "ab\r\rcd"}, Case{"ab\ncd", "ab\n\ncd"},
                             Case{"abcd", "ab\ncd"}}) {
        SCOPED_TRACE(kept.text);
        open(10, kept.text);
        terminal.press(WNL);
        run_from(2);
        EXPECT_EQ(text(), kept.typed);
        // After the line end typed.
        EXPECT_EQ(scrl_wrap_cursor_offset(*current_screen->current_element),
                  2 + std::strlen(kept.typed) - std::strlen(kept.text));
    }
}

TEST_F(WordWrapTest, StoredLinesKeepTheirPlaceAndEveryWord) {
    open(5, "ab\nzz\nyy");
    EXPECT_EQ(scrl_item_store(scroll_of("w"), 2, {"ab cd", {}}), 0);
    EXPECT_THAT(all_texts("w"), ElementsAre("ab\n", "ab", "cd", "yy"));
    EXPECT_EQ(scrl_item_store(scroll_of("w"), 7, {"end", {}}), 0);
    EXPECT_STREQ(sm_i_fptr("w", 7), "end");
    EXPECT_EQ(sm_n_num_occurs("w"), 7);
}

TEST_F(WordWrapTest, StoringALineFailsOnAFullStore) {
    open(5, "abcdefghijklmn", "max_occurrences = 3");
    EXPECT_EQ(scrl_item_store(scroll_of("w"), 3, {"x", {}}), 0);
    sm_n_ww_write("w", "a\nb\nc\nd\ne\nf\ng\nh", 0);
    EXPECT_EQ(scrl_item_store(scroll_of("w"), 2, {"wxyz", {}}), -1);
}

TEST_F(WordWrapTest, LinesAreInsertedDeletedAndCleared) {
    open(8, "1\n2\n3\n4\n5");
    EXPECT_EQ(sm_i_ioccur("w", 2, 2), 2);
    EXPECT_EQ(text(), "1\n\n\n2\n3\n4\n5");
    sm_i_doccur("w", 3, 3);
    EXPECT_EQ(text(), "1\n\n4\n5");
    EXPECT_EQ(scrl_wrap_delete_range(first(), {1, 1}, {4, 0}), 0);
    EXPECT_EQ(text(), "15");
    sm_n_clear_array("w");
    EXPECT_EQ(text(), "");
    EXPECT_THAT(shown_texts("w"), ElementsAre("", "", ""));
}

// Lines that the application puts in, or that a line stored past the end makes, end as the text's lines end, so that
// a text that another program wrote with a carriage return before each line feed, or with a carriage return alone,
// keeps one kind. Before, each got a line feed alone.
TEST_F(WordWrapTest, LinesPutInTakeTheTextsKindOfLineEnd) {
    const auto ending = [](std::string text, const std::string& line_end) {
        for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += line_end.size())
            text.replace(at, 1, line_end);
        return text;
    };
    for (const std::string line_end : {"\r\n", "\r", "\n"}) {
        SCOPED_TRACE(testing::PrintToString(line_end));
        open(8, ending("1\n2\n3", line_end).c_str());
        EXPECT_EQ(sm_i_ioccur("w", 2, 2), 2);
        EXPECT_EQ(text(), ending("1\n\n\n2\n3", line_end));
        EXPECT_EQ(scrl_item_store(scroll_of("w"), 8, {"end", {}}), 0);
        // Blanks fill the line before, into which the item's first word would otherwise move.
        EXPECT_EQ(text(), ending("1\n\n\n2\n3\n\n     end     ", line_end));
        EXPECT_STREQ(sm_i_fptr("w", 8), "end");
    }
    // A store with room for only part of a line end takes none of it.
    open(3, "ab\r\nab\r\nab\r\ncd", "max_occurrences = 5");
    EXPECT_EQ(sm_i_ioccur("w", 2, 1), 0);
    EXPECT_EQ(text(), "ab\r\nab\r\nab\r\ncd");
}

std::string diary = "kept by the application";

int diary_store(int operation, wrap_store_request_rec* request) {
    const auto position = static_cast<size_t>(request->position);
    const auto count = static_cast<size_t>(request->count);
    if (operation == WRAP_OP_READ) request->count = static_cast<int>(diary.copy(request->buffer, count, position));
    if (operation == WRAP_OP_INSERT) diary.insert(position, request->buffer, count);
    if (operation == WRAP_OP_OVERWRITE) {
        diary.resize(std::max(diary.size(), position + count));
        diary.replace(position, count, request->buffer, count);
    }
    if (operation == WRAP_OP_DELETE) diary.erase(position, count);
    if (operation == WRAP_OP_LENGTH) request->count = static_cast<int>(diary.size());
    return 0;
}

TEST_F(WordWrapTest, AnApplicationsStoreKeepsTheText) {
    const ScopeExit default_store_goes([] { remove_single_hook(HookKind::word_wrap); });
    // Named by the field among the prototyped functions, or installed as the store of every field.
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "named by the field" : "the default store");
        diary = "kept by the application";
        const std::string more = named ? "\nwrap_store_func = 'diary'" : "";
        define_screen("diary", array_source("w", 1, "word_wrap = true\nlength = 13" + more, 3));
        if (named) {
            install_functions(HookKind::prototyped, {hook_row("diary", diary_store)});
        } else {
            install_single_hook(HookKind::word_wrap, hook_row("diary", diary_store));
        }
        ASSERT_EQ(sm_r_form("diary"), 0);
        EXPECT_THAT(shown_texts("w"), ElementsAre("kept by the", "application", ""));
        terminal.press(BKSP).type("!!");
        run_from(4);
        EXPECT_EQ(diary, "kep!! by the application");
        EXPECT_EQ(sm_n_ww_write("w", " now", sm_n_ww_length("w")), 4);
        EXPECT_EQ(diary, "kep!! by the application now");
    }
}

}  // namespace
}  // namespace kov::test
