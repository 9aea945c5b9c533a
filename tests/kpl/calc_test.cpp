#include "kpl/calc/calc.h"

#include <kov/fields.h>
#include <kov/properties.h>

#include "kpl/kpl_test.h"
#include "objects/options.h"
#include "support/screens.h"

namespace kov::test {
namespace {

constexpr const char* order_screen = R"toml(
field = [
    {name = "name", line = 0, column = 0, length = 12, text = "Smith"},
    {name = "price", line = 1, column = 0, length = 14, amount_format = "$#,##0.00"},
    {name = "due", line = 2, column = 0, length = 10, date_format = "n%0d.%0m.%4y"},
    {name = "rows", line = 3, column = 0, length = 6, elements = 2, max_occurrences = 9, text = ["1", "2", "4", "8"]},
    {name = "blank", line = 6, column = 0, length = 12},
    {name = "big", line = 7, column = 0, length = 12, text = "12345678901"},
    {name = "yes", line = 8, column = 0, length = 12, text = "Yep"},
])toml";

class CalcTest : public KplTest {
protected:
    CalcTest() { open_screen(order_screen, "order"); }

    // The value as a text with what is left over after a bar, or the number of the error.
    static std::string evaluated(std::string_view text, CalcPlace place = {}, Flags<CalcOption> options = {}) {
        calc_value_rec value;
        const CalcError error = calc_eval_value(value, CalcType::string, text, place, options);
        return error ? error_of(error.message) : value.text + (text.empty() ? "" : "|") + std::string(text);
    }
    static std::string error_of(int message) { return format_text("error %d", message); }

    static std::string assigned(const char* statement, const char* target) {
        const CalcError error = calc_eval_into_field(statement, {});
        return error ? error_of(error.message) : sm_n_fptr(target);
    }
};

TEST_F(CalcTest, Operators) {
    const std::pair<const char*, const char*> cases[] = {
        {"1 + 2", "3"},
        {"7 / 2", "3.5"},
        {"2 ^ 3 ^ 2", "512"},
        {"-2 ^ 2", "-4"},
        {"2 ^ -1", "0.5"},
        {"4 ^ .5", "2"},
        {"1 - 2 - 3", "-4"},
        {"2 * (3 + 4)", "14"},
        {"0.1 + 0.2", "0.3"},
        {"0x1F | 0b100000", "63"},
        {"~0 & 6", "6"},
        {"1 | 2 == 2", "1"},
        {"1 == 1.0", "1"},
        {"'a' < 'B'", "0"},
        {"!0 && 2 || 0", "1"},
        {"'a\\'' ## 1.50", "a'1.5"},
        {"9999999999", "9999999999"},
        {"2000000000 > -2000000000", "1"},
        {"010", "10"},
        {"big & 1", "1"},
        {"big + 1", "12345678902"},
        {"blank == 0", "1"},
        {"blank == blank", "1"},
        {"yes && !blank", "1"},
        {"name == 'Smith'", "1"},
        {"rows[4] > rows[3]", "1"},
        {":'1 + ' ## 2", "3"},
        {"name blank", "Smith|blank"},
        {"1), 2", "1|), 2"},
        {"1; 2", "1|; 2"},
        {"XMIT", "260"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(evaluated(text), expected) << text;
    EXPECT_EQ(evaluated("'to ' name @length(name) + 0", {}, CalcOption::concatenate), error_of(SM_MISMATCH));
    EXPECT_EQ(evaluated("'to ' name @length(name)", {}, CalcOption::concatenate), "to Smith5");
    EXPECT_EQ(evaluated("(1 + 1) + 2", {}, CalcOption::blank_ends), "2| + 2");
    options[OCTAL_SUPPORT] = 1;
    EXPECT_EQ(evaluated("010"), "8");
}

TEST_F(CalcTest, Errors) {
    const std::pair<const char*, int> cases[] = {
        {" ", SM_NOARGS},
        {"1 / 0", SM_DZERO},
        {"0 ^ 0", SM_EXPONENT},
        {"(-8) ^ 0.5", SM_EXPONENT},
        {"'a' < 3", SM_MISMATCH},
        {"name + 1", SM_MISMATCH},
        {"1.5 & 1", SM_MISMATCH},
        {"(1<2) < (2<3)", SM_MISMATCH},
        {"(1", SM_ORAND},
        {"1 +", SM_ORAND},
        {"()", SM_ILL_RIGHT},
        {"(1]", SM_SYNTAX},
        {"(1; 2)", SM_ORATOR},
        {"'open", SM_QUOTE},
        {"nothing", SM_FNUM},
        {"0 && nothing", SM_FNUM},
        {":'1 2'", SM_OUTRANGE},
        {"rows[1, 2]", SM_SYNTAX},
        {"name(0)", SM_SYNTAX},
        {"@date(1/1/2000", SM_MISSPARENS},
        {"@date(2/30/2000)", SM_INVDATE},
        {"@id(0)", SM_PR_OBJECT},
        {"@obj(@app()->id)", SM_PR_OBJECT},
        {"name->@property('x')", SM_BADPROP},
        {"#+1", SM_FNUM},
        {"nowhere!name", SM_FNUM},
        {"missing(1)", SM_NOFILE},
    };
    for (const auto& [text, error] : cases) EXPECT_EQ(evaluated(text), error_of(error)) << text;

    std::string_view text = "1 + nothing * 2";
    const char* const name = text.data() + 4;
    calc_value_rec value;
    EXPECT_EQ(calc_eval_value(value, any_scalar, text).position, name);
}

TEST_F(CalcTest, TextThatExpandsItselfEndsInAnError) {
    sm_n_putfield("blank", ":blank");
    EXPECT_EQ(evaluated(":blank"), error_of(SM_TOO_DEEP));
}

TEST_F(CalcTest, ReferencesAndBuiltIns) {
    open_window("field = [{name = 'name', line = 0, column = 0, length = 5, text = 'Jones'}]", "top");
    const std::pair<const char*, const char*> cases[] = {
        {"name(2,3)", "one"},
        {"name(4)", "es"},
        {"name(1,3)@order", "Smi"},
        {"name @order", "Jones|@order"},
        {"order!name", "Smith"},
        {"order!#1", "Smith"},
        {"order!rows[order!rows[3]]", "8"},
        {"order!rows[[2]]", "2"},
        {"order!name->length", "12"},
        {"name->@property('length')", "5"},
        {"name->name(2,2)", "am"},
        {"@screen('order')!@widget('due')->name", "due"},
        {"@screen_num(-1)!@field_num(2)->name", "price"},
        {"@screen('@current')!@widget('@current')->name", "name"},
        {"@id(name->id)", "Jones"},
        {"@sum(1, 2.5, order!rows)", "18.5"},
        {"@length('ab', 123)", "5"},
        {"@date(3/1/2000) - @date('2/28/2000')", "2"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(evaluated(text), expected) << text;
}

TEST_F(CalcTest, RelativeReferencesCountFromThePlace) {
    const int rows = sm_n_fldno("rows");
    EXPECT_EQ(evaluated("rows", {rows, 3}), "4");
    EXPECT_EQ(evaluated("rows[+1]", {rows, 3}), "8");
    EXPECT_EQ(evaluated("rows[+1]"), "1");
    EXPECT_EQ(evaluated("rows[-1]", {rows, 1}), error_of(SM_SYNTAX));
    EXPECT_EQ(evaluated("#-3", {rows, 0}), "Smith");
}

TEST_F(CalcTest, ParsesReferencesWithoutResolving) {
    calc_ref_rec parsed;
    std::string_view text = "a[2..](3)@@* = b";
    ASSERT_FALSE(calc_eval_reference(parsed, text, {}, CalcOption::double_dot));
    EXPECT_EQ(text, "= b");
    EXPECT_EQ(
        std::tie(parsed.name, parsed.subscript_number, parsed.range_end, parsed.substring_start, parsed.qualifier),
        std::tuple("a", 2, calc_ref_rec::open_range_end, 3, Qualifier::any_ldb));

    text = "a[1..2..3]";
    EXPECT_EQ(calc_eval_reference(parsed, text, {}, CalcOption::double_dot).message, SM_SYNTAX);
    EXPECT_FALSE(calc_check_reference_text("nowhere!x[note(1) / 0]->anything"));
    EXPECT_EQ(calc_check_reference_text("a b").message, SM_EXCESS);
    EXPECT_EQ(calc_check_reference_text("3").message, SM_FNUM);
    EXPECT_EQ(notes, "");
}

TEST_F(CalcTest, Assignments) {
    const std::tuple<const char*, const char*, std::string> cases[] = {
        {"\\ blank = 1; blank = blank + 1;", "blank", "2"},
        {"%.2 blank = 2 / 3", "blank", "0.67"},
        {"%t.2 blank = 2 / 3", "blank", "0.66"},
        {"%.2 blank = 1; blank = 1.5", "blank", "1.5"},
        {"price = 1234", "price", "$1,234.00"},
        {"blank = price / 2", "blank", "617"},
        {"due = @date(12/2/1999) + 30", "due", "01.01.2000"},
        {"blank = @date(due) - @date(12/31/1999)", "blank", "1"},
        {"name(3,2) = 'xyz'", "name", "Smxyh"},
        {"name(1,3) = 'A'", "name", "A  yh"},
        {"name(1,0) = 'B'", "name", "A  yh"},
        {"name(10) = 'CDEFG'", "name", "A  yh    CDE"},
        {"name(2) = 7", "name", "A7"},
        {"name->length = 3; name = 'abcdef'", "name", "abc"},
        {"blank = 5; blank = 1 / 0", "blank", error_of(SM_DZERO)},
        {"name = blank", "name", "5"},
        {"due = 1.5", "due", error_of(SM_MISMATCH)},
        {"due = -1", "due", error_of(SM_INVDATE)},
        {"3 = blank", "", error_of(SM_DESTINATION)},
        {"XMIT = 1", "", error_of(SM_DESTINATION)},
        {"blank + 1 = 2", "", error_of(SM_EQUALS)},
        {"blank =", "", error_of(SM_ORAND)},
        {"blank = 1 2", "", error_of(SM_EXCESS)},
        {"blank = 1;; blank = 2", "", error_of(SM_ORAND)},
        {"%t blank = 1", "", error_of(SM_FORMAT)},
        {"%*.*% blank = 1", "", error_of(SM_FORMAT)},
        {"%99999999999 blank = 1", "", error_of(SM_FORMAT)},
    };
    for (const auto& [statement, target, expected] : cases)
        EXPECT_EQ(assigned(statement, target), expected) << statement;

    EXPECT_EQ(sm_calc(sm_n_fldno("rows"), 3, "rows = rows * 10"), 0);
    EXPECT_STREQ(sm_i_fptr("rows", 3), "40");
    EXPECT_EQ(sm_calc(0, 0, "nothing = 1"), -1);
}

TEST(CalcNumbers, KindOfText) {
    for (const char* text : {"", " ", "-", "1e5", "12a", "."})
        EXPECT_EQ(calc_is_number_text(text), CalcType::field_text);
    for (const char* text : {" - 12 ", "0x7FFFFFFF", "1.", "0000000001"})
        EXPECT_EQ(calc_is_number_text(text), CalcType::integer);
    for (const char* text : {"1.00", ".5", "1234567890"}) EXPECT_EQ(calc_is_number_text(text), CalcType::real);
}

}  // namespace
}  // namespace kov::test
