#include <kov/inquire.h>

#include "input_test.h"
#include "runtime/display_hook.h"
#include "runtime/scope_guard.h"
#include "screen/keys/key_reader.h"

namespace kov::test {
namespace {

class TypingTest : public InputTest {
protected:
    // The field "t" with the given properties, and a field after it.
    static void open_field(const std::string& properties) {
        open_form("field = [{name = 't', line = 0, column = 1, " + properties +
                  "}, {name = 'next', line = 5, column = 1, length = 3}]");
    }
};

TEST_F(TypingTest, InsertsOvertypesAndDeletes) {
    open_field("length = 8, text = 'abc'");

    press({'x', INS, 'y', DELE});
    EXPECT_EQ(text("t"), "xyc");
    press({BKSP, BKSP, BKSP});
    EXPECT_EQ(text("t"), "c");
    EXPECT_EQ(terminal.bells, 0);
    EXPECT_EQ(sm_n_bitop("t", BIT_TST, N_MDT), 1);
    press({'1', '2', '3', LARR, LARR, FERA});
    EXPECT_EQ(text("t"), "1");
}

// A key that changes the text of a field that passed validation makes it modified and not yet validated, so that
// leaving it validates it again: a character deleted, or a blank opened in insert mode. A key that changes nothing
// leaves it as it was.
TEST_F(TypingTest, AnEditMakesAValidatedFieldBeValidatedAgain) {
    struct Case {
        int key;
        int position;
        bool inserting;
        const char* text;
    };
    const Case cases[] = {{DELE, 0, false, "bc"}, {BKSP, 1, false, "bc"}, {DELE, 5, false, "abc"},
                          {' ', 1, true, "a bc"}, {'a', 0, false, "abc"}, {' ', 5, true, "abc"}};
    for (const auto& [key, position, inserting, expected] : cases) {
        SCOPED_TRACE(testing::Message() << "key " << key << " at " << position << (inserting ? " inserting" : ""));
        open_field("length = 8, text = 'abc'");
        if (inp_insert_mode() != inserting) inp_toggle_insert_mode();
        sm_n_bitop("t", BIT_SET, N_VALIDED);
        sm_n_bitop("t", BIT_CLR, N_MDT);
        sm_off_gofield(1, position);
        press({key});
        EXPECT_EQ(text("t"), expected);
        const bool changed = text("t") != "abc";
        EXPECT_EQ(sm_n_bitop("t", BIT_TST, N_VALIDED), changed ? 0 : 1);
        EXPECT_EQ(sm_n_bitop("t", BIT_TST, N_MDT), changed ? 1 : 0);
    }
    if (inp_insert_mode()) inp_toggle_insert_mode();
}

TEST_F(TypingTest, AFilledFieldTabsOnUnlessItIsToldNotTo) {
    open_field("length = 2, autotab = true");
    type("abc");
    EXPECT_EQ(text("t"), "ab");
    EXPECT_EQ(text("next"), "c");

    open_field("length = 2, autotab = false");
    type("abc");
    EXPECT_EQ(text("t"), "ab");
    EXPECT_EQ(cursor(), "t");
    EXPECT_EQ(terminal.bells, 1);
}

TEST_F(TypingTest, InsertingNeverPushesDataOffTheEnd) {
    open_field("length = 3, text = 'abc'");

    type("x");
    EXPECT_EQ(text("t"), "abc");
    EXPECT_EQ(terminal.bells, 1);
}

TEST_F(TypingTest, OvertypingTheLastPositionOfAFullField) {
    if (inp_insert_mode()) inp_toggle_insert_mode();
    for (const bool tabs_on : {true, false}) {
        open_field(std::string("length = 3, text = 'abc', autotab = ") + (tabs_on ? "true" : "false"));
        sm_off_gofield(1, 2);
        type("x");
        EXPECT_EQ(text("t"), tabs_on ? "abx" : "abc") << tabs_on;
        EXPECT_EQ(cursor(), tabs_on ? "next" : "t");
    }
    EXPECT_EQ(terminal.bells, 1);
    options[IN_ENDCHAR] = 0;
    sm_off_gofield(1, 2);
    type("x");
    EXPECT_EQ(text("t"), "abx") << "without the end check the character overwrites";
}

TEST_F(TypingTest, MaskLiteralsAreSteppedOver) {
    open_field("length = 8, keystroke_filter = 'PV_EDIT_MASK', edit_mask = '(99)-999'");

    type("1x23");
    EXPECT_EQ(terminal.line(0), " (12)-3");
    EXPECT_EQ(terminal.bells, 1);
    press({BKSP, BKSP, '9'});
    EXPECT_EQ(terminal.line(0), " (19)-");
    EXPECT_EQ(text("t"), "19");
}

// A value typed with its punctuation takes each literal that the cursor has just passed over for that literal. A blank
// typed over a digit still blanks it, and a literal that the cursor has not passed is refused.
TEST_F(TypingTest, AValueTypedWithItsPunctuationStepsOverItsLiterals) {
    const std::string phone =
        "length = 14, keystroke_filter = 'PV_EDIT_MASK', edit_mask = '(999) 999-9999', autotab = false";
    for (int mode = 0; mode < 2; ++mode, inp_toggle_insert_mode()) {
        SCOPED_TRACE(inp_insert_mode() ? "inserting" : "overtyping");
        open_field(phone);
        const int bells = terminal.bells;
        type("(503) 555-0199");
        EXPECT_EQ(text("t"), "5035550199");
        EXPECT_EQ(terminal.bells, bells);
        // A fresh field is replaced by the first digit.
        open_field(phone + ", text = '5035550142', select_on_entry = true");
        type("(971) 555-0123");
        EXPECT_EQ(text("t"), "9715550123");
        EXPECT_EQ(terminal.bells, bells);
    }

    if (inp_insert_mode()) inp_toggle_insert_mode();
    open_field(phone + ", text = '5035550199'");
    sm_off_gofield(1, 6);
    type(" ");
    EXPECT_EQ(terminal.line(0), " (503)  55-0199");
    const int bells = terminal.bells;
    sm_off_gofield(1, 2);
    type(")");
    EXPECT_EQ(terminal.line(0), " (503)  55-0199");
    EXPECT_EQ(terminal.bells, bells + 1);
}

TEST_F(TypingTest, ARightJustifiedFieldGrowsToTheLeft) {
    for (int mode = 0; mode < 2; ++mode, inp_toggle_insert_mode()) {
        open_field("length = 4, justification = 'PV_RIGHT', autotab = true");
        type("123");
        EXPECT_EQ(terminal.line(0), "  123");
        press({inp_insert_mode() ? BKSP : DELE});
        EXPECT_EQ(terminal.line(0), "   12");
        type("45");
        EXPECT_EQ(text("t"), "1245");
        EXPECT_EQ(cursor(), "next");
    }
}

// Insert mode shows the caret of a right-justified field after the character at the cursor, and overtype mode on it,
// where typing replaces it: backspace takes the character before the caret, and delete the one after it or under it.
TEST_F(TypingTest, ARightJustifiedFieldDeletesWhereTheCaretShows) {
    const struct {
        bool inserting;
        std::vector<int> keys;
        const char* text;
    } cases[] = {{true, {BKSP}, "712"},
                 {true, {BKSP, BKSP, '4'}, "714"},
                 {true, {LARR, BKSP}, "713"},
                 {true, {LARR, BKSP, '9'}, "7193"},
                 {true, {DELE}, "7123"},
                 {true, {LARR, DELE}, "712"},
                 {true, {LARR, DELE, '9'}, "7129"},
                 {true, {LARR, LARR, DELE, DELE}, "71"},
                 {true, {BOLN, DELE}, "123"},
                 {false, {BKSP}, "713"},
                 {false, {LARR, BKSP}, "723"},
                 {false, {LARR, DELE}, "713"},
                 {false, {LARR, LARR, DELE, BKSP}, "23"},
                 {false, {LARR, 'x', BKSP}, "713"}};
    for (const auto& [inserting, keys, expected] : cases) {
        open_field("length = 6, justification = 'PV_RIGHT'");
        if (inp_insert_mode() != inserting) inp_toggle_insert_mode();
        type("7123");
        for (const int key : keys) press({key});
        EXPECT_EQ(text("t"), expected) << (inserting ? "inserting " : "overtyping ") << testing::PrintToString(keys);
    }

    // Punctuation that keeps its place is passed over, on either side of the caret.
    if (!inp_insert_mode()) inp_toggle_insert_mode();
    for (const auto& [keys, expected] : {std::pair<std::vector<int>, const char*>{{LARR, LARR, DELE}, "1-24"},
                                         {{LARR, LARR, BKSP}, "1-34"},
                                         {{LARR, DELE}, "1-23"}}) {
        open_field("length = 5, justification = 'PV_RIGHT', keystroke_filter = 'PV_DIGITS_ONLY', text = '12-34'");
        for (const int key : keys) press({key});
        EXPECT_EQ(text("t"), expected) << testing::PrintToString(keys);
    }
    if (inp_insert_mode()) inp_toggle_insert_mode();
}

TEST_F(TypingTest, AShiftingFieldTakesItsFullLength) {
    open_field("length = 4, max_data_length = 10, shift_increment = 1");

    type("abcdefg");
    EXPECT_EQ(text("t"), "abcdefg");
    EXPECT_EQ(terminal.line(0), "<efg");
}

TEST_F(TypingTest, TheFirstCharacterReplacesAFreshField) {
    open_field("length = 8, text = 'old', select_on_entry = true");
    type("ne");
    EXPECT_EQ(text("t"), "ne");

    press({TAB, TAB, RARR, 'x'});
    EXPECT_EQ(text("t"), "nxe");
}

TEST_F(TypingTest, ProtectionRefusesEdits) {
    open_field("length = 4, text = 'abc', input_protection = true, clearing_protect = true");

    press({'x', DELE, BKSP, FERA, DELL});
    EXPECT_EQ(text("t"), "abc");
    EXPECT_EQ(terminal.bells, 5);
}

TEST_F(TypingTest, OccurrencesAreInsertedAndDeleted) {
    open_field("length = 4, elements = 2, max_occurrences = 9, text = ['a', 'b', 'c']");

    press({DARR, INSL, 'x', DARR, DELL});
    EXPECT_EQ(text("t", 1) + text("t", 2) + text("t", 3), "axc");
    EXPECT_EQ(cursor(), "t[3]");
}

TEST_F(TypingTest, AWordWrappedFieldIsOneText) {
    open_field("type = 'multiline_text', length = 6, elements = 2, max_occurrences = 9, word_wrap = true");

    type("one two three");
    EXPECT_EQ(cursor(), "t[3]");
    press({LARR, LARR, LARR, LARR, LARR, LARR, UARR});
    EXPECT_EQ(cursor(), "t[1]");
    EXPECT_EQ(visits(TAB, 1), Places{"next"});
    EXPECT_EQ(visits(BACK, 1), Places{"t[1]"});
}

TEST_F(TypingTest, AReturnEntryFieldEndsInputWithItsKey) {
    open_field("length = 2, autotab = true, return_entry = true, return_code = 'PF3'");

    EXPECT_EQ(type("ab"), PF3);
    EXPECT_EQ(cursor(), "t");
}

// An interface that shows characters as selected, the second and third unless told otherwise, until it is told that
// they are gone.
bool selected = false;
int selection_start = 1;
int selection_length = 2;

int selecting_interface(unsigned code, int argument, void* data) {
    if (code == PX_EV_EDIT_CLEAR_SELECTION.code) selected = false;
    if (code != PX_EV_EDIT_SELECTION_LENGTH.code) return code == PX_EV_KEY.code ? argument : 0;
    *static_cast<int*>(data) = selection_start;
    return selected ? selection_length : 0;
}

TEST_F(TypingTest, ASelectionOfTheInterfaceGoesWithTheFirstEdit) {
    const ScopedValue hook(display_hook, selecting_interface);
    inp_toggle_insert_mode();
    const struct {
        const char* field;
        int key;
        const char* result;
        int offset;
    } cases[] = {{"length = 6, text = 'abcde'", 'x', "axde", 2},
                 {"length = 6, text = 'abcde'", BKSP, "ade", 1},
                 {"length = 6, text = 'abcde', justification = 'PV_RIGHT'", DELE, "cde", 2},
                 {"length = 6, text = '12-345', keystroke_filter = 'PV_DIGITS_ONLY'", DELE, "13-45", 1}};

    for (const auto& [field, key, result, offset] : cases) {
        open_field(field);
        selected = true;
        press({key});
        EXPECT_EQ(text("t"), result) << field;
        EXPECT_EQ(sm_sh_off(), offset) << field;
    }
}

// A key that the field refuses leaves it as it was, its selection too, so that the value is kept and the next key typed
// still replaces it; the field check says why, or the bell rings. What the field takes replaces the selection, a
// value typed with its punctuation too.
TEST_F(TypingTest, AKeyRefusedOverASelectionLeavesTheFieldAsItWas) {
    const ScopedValue hook(display_hook, selecting_interface);
    const ScopedValue start(selection_start, 0);
    const ScopedValue length(selection_length, 0);
    const std::string quantity = "length = 8, keystroke_filter = 'PV_NUMERIC', justification = 'PV_RIGHT'";
    const std::string phone =
        "length = 14, keystroke_filter = 'PV_EDIT_MASK', edit_mask = '(999) 999-9999', "
        "autotab = false";
    const struct {
        std::string field;
        int from;
        int count;
        const char* typed;
        const char* result;
        const char* message;  // or null for none
    } cases[] = {
        {"length = 6, text = '1234', keystroke_filter = 'PV_DIGITS_ONLY'", 0, 4, "x", "1234", "Enter digits only."},
        {"length = 6, text = '1234', keystroke_filter = 'PV_DIGITS_ONLY'", 0, 4, "7", "7", nullptr},
        {quantity + ", text = '12'", 6, 2, "x", "12", "Enter a number."},
        {quantity + ", text = '12'", 6, 2, "5", "5", nullptr},
        // A second decimal point is refused where the selection leaves one.
        {quantity + ", text = '1.5'", 7, 1, ".", "1.5", "Enter a number."},
        {quantity + ", text = '1.5'", 5, 2, ".", ".5", nullptr},
        {"length = 6, text = '1.5', keystroke_filter = 'PV_NUMERIC'", 0, 1, ".", "1.5", "Enter a number."},
        {phone + ", text = '5035550199'", 0, 14, "x", "5035550199", "That character is not allowed here."},
        {phone + ", text = '5035550199'", 0, 14, "(971) 555-0123", "9715550123", nullptr},
        {phone + ", text = '5035550199'", 6, 3, "-", "5035550199", "That character is not allowed here."},
        {"length = 4, text = 'abcd', autotab = false, keystroke_filter = 'PV_ALPHABETIC'", 1, 2, "1", "abcd",
         "Enter letters only."},
    };
    for (const bool explained : {true, false}) {
        sm_option(CHAR_VAL_OPT, explained ? 1 : 0);
        for (const bool inserting : {false, true}) {
            if (inp_insert_mode() != inserting) inp_toggle_insert_mode();
            for (const auto& [field, from, count, typed, result, message] : cases) {
                SCOPED_TRACE(testing::Message() << field << " [" << from << ", " << count << ") typed " << typed
                                                << (inserting ? " inserting" : "") << (explained ? " explained" : ""));
                open_field(field);
                selection_start = from;
                selection_length = count;
                sm_off_gofield(1, from + count - 1);
                const int offset = sm_sh_off();
                messages.clear();
                const int bells = terminal.bells;
                selected = true;
                type(typed);
                EXPECT_EQ(text("t"), result);
                if (message) {
                    EXPECT_TRUE(selected);
                    EXPECT_EQ(sm_sh_off(), offset);
                    EXPECT_EQ(terminal.bells, explained ? bells : bells + 1);
                    EXPECT_EQ(messages, explained ? std::vector<std::string>{message} : std::vector<std::string>{});
                } else {
                    EXPECT_FALSE(selected);
                    EXPECT_EQ(terminal.bells, bells);
                }
            }
        }
    }
    sm_option(CHAR_VAL_OPT, 0);
    if (inp_insert_mode()) inp_toggle_insert_mode();
}

}  // namespace
}  // namespace kov::test
