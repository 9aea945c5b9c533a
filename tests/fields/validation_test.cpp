#include <gmock/gmock.h>

#include <kov/cursor.h>
#include <kov/fields.h>
#include <kov/inquire.h>
#include <kov/keys.h>
#include <kov/messages.h>
#include <kov/options.h>
#include <kov/screens.h>
#include <kov/status_line.h>

#include "kpl/functions/registry.h"
#include "runtime/format.h"
#include "screen/keys/key_reader.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

std::vector<std::string> events;

const char* event_name(int flags) { return flags & K_ENTRY ? "enter" : flags & K_EXIT ? "leave" : "check"; }

int note_field(int field, char* text, int occurrence, int flags) {
    events.push_back(format_text("%s %s[%d]", event_name(flags), sm_name(field), occurrence));
    return std::string_view(text) == "bad" && !(flags & (K_ENTRY | K_EXIT)) ? -1 : 0;
}

int note_group(char* name, int flags) {
    events.push_back(format_text("%s %s", event_name(flags), name));
    return 0;
}

int note_grid(int, int row, int flags) {
    events.push_back(format_text("%s row %d", event_name(flags), row));
    return 0;
}

int close_screen(int, char*, int, int) { return sm_close_window(); }

class Validation : public SessionTest {
protected:
    Validation() {
        events.clear();
        install_functions(HookKind::field, {hook_row("note", note_field), hook_row("close", close_screen)});
        install_functions(HookKind::group, {hook_row("note", note_group)});
        install_functions(HookKind::grid, {hook_row("note", note_grid)});
    }

    std::string line(int number) { return terminal.line(current_screen->display_line_offset + number); }

    void open_field(std::string_view settings) {
        open_form(format_text(R"(field = [{name = "f", line = 0, column = 0, %s}, {line = 1, column = 0, length = 5}])",
                              settings));
    }

    // Opens a field with the settings and types the text into it, which the field must refuse, keeping the cursor.
    // What it showed is left in `messages`.
    void type_refused(std::string_view settings, const char* typed) {
        open_field(settings);
        messages.clear();
        terminal.type(typed).press({TAB, EXIT});
        EXPECT_EQ(sm_input(IN_DATA), EXIT);
        EXPECT_EQ(sm_getcurno(), 1);
    }
};

TEST_F(Validation, TypedValuesAreFormatted) {
    open_form(R"(field = [
        {line = 0, column = 0, length = 14, edit_mask = "(999) 999-9999"},
        {line = 1, column = 0, length = 10, date_format = "n%0m/%0d/%4y"},
        {line = 2, column = 0, length = 10, amount_format = "$#,##0.00", keystroke_filter = "PV_NUMERIC", justification = "PV_RIGHT"},
        {line = 3, column = 0, length = 4, convert_case = "PV_UPPER", keystroke_filter = "PV_ALPHABETIC"},
    ])");
    terminal.type("555x1234567").type("3/7/24").press(TAB).type("1234.5.").press(TAB).type("a1b").press(XMIT);
    EXPECT_EQ(sm_input(IN_DATA), XMIT);
    sm_flush();
    EXPECT_EQ(line(0), "(555) 123-4567");
    EXPECT_EQ(line(1), "03/07/2024");
    EXPECT_EQ(line(2), " $1,234.50");
    EXPECT_EQ(line(3), "AB");
    EXPECT_EQ(terminal.bells, 3);
    EXPECT_THAT(messages, IsEmpty());
}

TEST_F(Validation, BadInputKeepsTheCursorAndTheText) {
    const struct {
        const char *settings, *typed;
        int message;
    } cases[] = {
        {R"(length = 9, required = true)", "", SM_RENTRY},
        {R"(length = 8, edit_mask = "999-9999", must_fill = true)", "5551", SM_MUST_FILL},
        {R"(length = 10, date_format = "n%0m/%0d/%4y")", "2/30/24", SM_DATE_EXAMPLE},
        {R"(length = 10, date_format = "n%0m/%0d/%4y", minimum_value = "12/01/2023")", "1/2/23", SM_OUTRANGE},
        {R"(length = 9, amount_format = "$")", "12x", SM_BAD_AMOUNT},
        {R"(length = 6, amount_format = "$")", "12345", SM_AMOUNT_TOO_LONG},
        {R"(length = 9, amount_format = "$", maximum_value = "20")", "100", SM_OUTRANGE},
        {R"(length = 9, keystroke_filter = "PV_NUMERIC")", "1-2", SM_NUMBER_ONLY},
        {R"(length = 9, minimum_value = "10")", "9", SM_OUTRANGE},
        {R"(length = 9, regular_expression = "[a-z]+[0-9]")", "a1b", SM_NO_PATTERN_MATCH},
        {R"(length = 9, regular_expression = "[a-")", "a", SM_BAD_PATTERN},
        {R"(length = 9, check_digit = 10)", "17", SM_CHECK_DIGIT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        type_refused(c.settings, c.typed);
        const std::string expected = sm_msg_get(c.message);
        EXPECT_THAT(messages, ElementsAre(testing::StartsWith(expected.substr(0, expected.find('%')))));
        EXPECT_STREQ(sm_fptr(1), c.typed);
        EXPECT_EQ(sm_bitop(1, BIT_TST, N_VALIDED), 0);
    }
}

// A refused value waits in its field as the field was when the cursor came in: the cursor at its start and, where the
// field selects on entry, the value selected, so that what is typed next replaces it; so whether Tab or Save found
// it, and whether the field's own check or its function refused it.
TEST_F(Validation, WhatIsTypedAfterARefusalReplacesTheRefusedValue) {
    const std::string date = R"(length = 10, date_format = "n%0m/%0d/%4y")";
    const std::string checked = R"(length = 9, validation_func = "note")";
    const struct {
        std::string settings;
        const char* typed;
        int key;
        const char* after;
    } cases[] = {
        {date + ", select_on_entry = true", "2/30/24", TAB, "7"},
        {date + ", select_on_entry = true", "2/30/24", XMIT, "7"},
        {checked + ", select_on_entry = true", "bad", TAB, "7"},
        {checked + ", select_on_entry = true", "bad", XMIT, "7"},
        {checked, "bad", TAB, "7bad"},
    };
    const bool inserting = inp_insert_mode();
    if (!inserting) inp_toggle_insert_mode();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.settings << (c.key == TAB ? " by Tab" : " by Save"));
        open_field(c.settings);
        terminal.type(c.typed).press(c.key).type("7").press(EXIT);
        EXPECT_EQ(sm_input(IN_DATA), EXIT);
        EXPECT_STREQ(sm_fptr(1), c.after);
    }
    if (!inserting) inp_toggle_insert_mode();
}

// The refusal goes on, on a line of its own, to say which values the field takes, each bound as the field shows a
// value: an amount in its format (and zero even where the format leaves zero blank), a date in the field's own form.
TEST_F(Validation, AValueOutOfRangeIsToldTheRangeInTheFieldsOwnFormat) {
    const struct {
        const char *settings, *typed, *range;
    } cases[] = {
        {R"(length = 9, minimum_value = "10", maximum_value = "99")", "9", "from 10 to 99"},
        {R"(length = 9, minimum_value = "10")", "9", "at least 10"},
        {R"(length = 9, maximum_value = "20")", "21", "at most 20"},
        {R"(length = 9, minimum_value = "7", maximum_value = "7")", "8", "7"},
        {R"(length = 9, minimum_value = ["1", "10"], maximum_value = ["5", "20"])", "7",
         "from 1 to 5 or from 10 to 20"},
        {R"(length = 9, minimum_value = ["1", "10", "30"], maximum_value = ["5", "20", "30"])", "7",
         "from 1 to 5, from 10 to 20 or 30"},
        {R"(length = 13, amount_format = "$#,##0.00", minimum_value = "0", maximum_value = "999999")", "1000000",
         "from $0.00 to $999,999.00"},
        {R"(length = 13, amount_format = "#,##0.00;blank_if_zero", minimum_value = "0", maximum_value = "50")", "-1",
         "from 0.00 to 50.00"},
        {R"(length = 13, amount_format = "#.##0,00 EUR", maximum_value = "1.500")", "2", "at most 1,50 EUR"},
        {R"(length = 10, date_format = "n%0m/%0d/%4y", minimum_value = "12/1/2023")", "1/2/23", "at least 12/01/2023"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        type_refused(c.settings, c.typed);
        EXPECT_THAT(messages, ElementsAre(std::string(sm_msg_get(SM_OUTRANGE)) + "%NIt must be " + c.range + "."));
    }
}

TEST_F(Validation, TypingReplacesTheNullTextAndErasingBringsItBack) {
    open_field(R"(length = 6, null_text = "none")");
    terminal.type("abc")
        .press({LARR, FERA})
        .then([] { EXPECT_STREQ(sm_fptr(1), "ab"); })
        .press({LARR, LARR, FERA, EXIT});
    sm_input(IN_DATA);
    EXPECT_EQ(sm_null(1), 1);
}

TEST_F(Validation, ARefusedCharacterIsExplainedWhenTheOptionAsks) {
    open_field(R"(length = 5, char_expression = "[a-c]")");
    sm_option(CHAR_VAL_OPT, 1);
    terminal.type("adb").press(EXIT);
    sm_input(IN_DATA);
    EXPECT_STREQ(sm_fptr(1), "ab");
    EXPECT_THAT(messages, ElementsAre(sm_msg_get(SM_BAD_CHARACTER)));
}

TEST_F(Validation, FunctionsRunFromTheOutsideInAndBack) {
    open_form(R"(
        field = [
          {name = "a", type = "single_line_text", length = 3, entry_function = "note", exit_function = "note", validation_func = "note"},
          {name = "r", type = "check_box", line = 8, column = 0, length = 8, text = "x"},
          {name = "z", line = 9, column = 0, length = 3},
        ]
        box = [{type = "grid", line = 0, column = 0, lines = 3, columns = 10, members = ["a"], row_entry_func = "note", row_exit_func = "note"}]
        group = [{name = "g", members = ["r"], choice = "any", entry_function = "note", exit_function = "note"}]
    )");
    terminal.press({TAB, TAB, EXIT});
    sm_input(IN_DATA);
    EXPECT_THAT(events, ElementsAre("enter row 1", "enter a[1]", "check a[1]", "leave a[1]", "leave row 1", "enter g",
                                    "leave g"));
}

TEST_F(Validation, AScreenIsValidatedWithItsHiddenRowsButNotItsButtons) {
    open_form(R"(
        field = [
          {name = "push", type = "push_button", line = 0, column = 0, text = "Go", validation_func = "note"},
          {name = "exempt", line = 1, column = 0, length = 3, required = true, no_validation = true},
          {name = "a", line = 2, column = 0, length = 3, elements = 2, max_occurrences = 9, text = ["1", "2", "3", "bad", "5"], validation_func = "note"},
          {name = "r", type = "radio_button", line = 5, column = 0, length = 8, elements = 2, text = ["x", "y"]},
        ]
        group = [{name = "g", members = ["r"], validation_func = "note"}]
    )");
    EXPECT_EQ(sm_s_val(), -1);
    EXPECT_THAT(events, ElementsAre("check a[1]", "check a[2]", "check a[3]", "check a[4]"));
    EXPECT_EQ(sm_occur_no(), 4);

    events.clear();
    sm_i_putfield("a", 4, "4");
    EXPECT_EQ(sm_s_val(), 0);
    EXPECT_THAT(events, ElementsAre("check a[1]", "check a[2]", "check a[3]", "check a[4]", "check a[5]", "check g"));
}

TEST_F(Validation, CalculationsAndModulesWorkOnTheValidatedRow) {
    open_form(R"(field = [
        {name = "qty", line = 0, column = 0, length = 3, elements = 2, text = ["2", "13"], calculation = "total = qty * 1.5", kpl = "if qty == 13\n return 1\n"},
        {name = "total", line = 0, column = 5, length = 8, elements = 2, amount_format = "$"},
    ])");
    EXPECT_EQ(sm_n_validate("qty"), -1);
    EXPECT_STREQ(sm_i_fptr("total", 1), "$3.00");
    EXPECT_STREQ(sm_i_fptr("total", 2), "");
    EXPECT_THAT(messages, IsEmpty());
}

TEST_F(Validation, AFunctionMayCloseItsScreen) {
    open_field("length = 3");
    for (const char* event : {"validation_func", "entry_function", "exit_function"}) {
        open_window(format_text(R"(field = [{line = 0, column = 0, length = 3, %s = "close"},
                                            {line = 1, column = 0, length = 3}])",
                                event));
        terminal.press({TAB, EXIT});
        while (sm_wcount() > 0) sm_input(IN_DATA);
        EXPECT_STREQ(sm_name(1), "f") << event;
    }
}

}  // namespace
}  // namespace kov::test
