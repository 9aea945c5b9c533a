#include <gmock/gmock.h>

#include <kov/fields.h>
#include <kov/inquire.h>
#include <kov/messages.h>
#include <kov/options.h>

#include "fields/amounts.h"
#include "fields/dates.h"
#include "fields/field_edits.h"
#include "fields/scanning.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

using Formats = SessionTest;

TEST_F(Formats, DoublesAreWrittenWithoutExponentOrNoise) {
    EXPECT_EQ(val_double_to_text(0.1 + 0.2), "0.3");
    EXPECT_EQ(val_double_to_text(-1.0 / 3), "-0.333333333333333");
    EXPECT_EQ(val_double_to_text(1e20), "100000000000000000000");
    EXPECT_EQ(val_double_to_text(2.5e-7), "0.00000025");
    EXPECT_EQ(val_double_to_text(2.675, 2), "2.68");
    EXPECT_EQ(val_double_to_text(999.996, 2), "1000.00");
    EXPECT_EQ(val_double_to_text(-0.001, 2), "0.00");
    EXPECT_EQ(val_double_to_text(1.15, "%t6.2f"), "  1.15");
    EXPECT_EQ(val_double_to_text(-2.789, "%t.1f"), "-2.7");

    sm_msg_set(SM_DECIMAL, ",");
    EXPECT_EQ(val_double_to_text(1.5), "1,5");
    EXPECT_EQ(val_double_to_text(1.5, "%.2f"), "1,50");
}

TEST_F(Formats, ScannersStopAfterTheirNumber) {
    std::string_view text = " -1.5e2x";
    EXPECT_EQ(val_scan_double(text), -150);
    EXPECT_EQ(text, "x");
    text = "12e";
    EXPECT_EQ(val_scan_double(text), 12);
    EXPECT_EQ(text, "e");

    const auto integer = [](std::string_view digits) { return val_text_to_int(digits, 0); };
    EXPECT_EQ(integer("0x1F"), 31);
    EXPECT_EQ(integer("-0b101"), -5);
    EXPECT_EQ(integer("010"), 10);
    sm_option(OCTAL_SUPPORT, 1);
    EXPECT_EQ(integer("010"), 8);
}

TEST_F(Formats, AmountsFollowTheirPictureAndReadBack) {
    const struct {
        const char *format, *number, *text, *stripped;
    } cases[] = {
        {"$#,##0.00", "1234567.895", "$1,234,567.90", "1234567.90"},
        {"$#,##0.00", "-.5", "-$0.50", "-0.50"},
        {"$", "1000", "$1,000.00", "1000.00"},
        {"#.##0,00 EUR", "1234.5", "1.234,50 EUR", "1234.50"},
        {"Fr. #'##0.0#", "1234", "Fr. 1'234.0", "1234.0"},
        {"#,##0", "999.5", "1,000", "1000"},
        {"0.000", "1234", "1234.000", "1234.000"},
        {"0.00;round_down", "1.999", "1.99", "1.99"},
        {"0.00;round_up", "1.001", "1.01", "1.01"},
        {"0.00;blank_if_zero", "0.001", "", ""},
        {"$0.00;fill=*", "7", "$*****7.00", "7.00"},
        {"0.00", "123456789012345678901.005", "123456789012345678901.01", "123456789012345678901.01"},
    };
    for (const auto& c : cases) {
        const std::string text = val_format_amount(*Decimal::parse(c.number, '.'), val_amount_edit_parse(c.format), 10);
        EXPECT_EQ(text, c.text) << c.format;
        EXPECT_EQ(val_strip_amount(text, c.format), c.stripped) << c.format;
    }
}

TEST_F(Formats, OnlyRealAmountsAreAccepted) {
    const AmountEdit edit = val_amount_edit_parse("$#,##0.00");
    for (const char* text : {"(1,200.50)", "1200.5-", "-$1,200.5"}) {
        ASSERT_TRUE(val_read_amount(text, edit)) << text;
        EXPECT_THAT(val_read_amount(text, edit)->text('.'), testing::StartsWith("-1200.5"));
    }
    for (const char* text : {"1,5", "1.2.3", "12abc", "$", "-1-", "1 2"})
        EXPECT_FALSE(val_read_amount(text, edit)) << text;
}

TEST_F(Formats, AStrippedAmountIsSafeInSql) {
    EXPECT_EQ(val_strip_amount("1; DROP TABLE t --", ""), "-1");
    EXPECT_EQ(val_strip_amount("1.2.3' or '4", "$0.00"), "1.234");
    EXPECT_EQ(val_strip_amount("--", ""), "");
    EXPECT_EQ(val_strip_amount("1e+03", ""), "1000");
}

TEST_F(Formats, DayNumbersCoverTheCalendar) {
    EXPECT_EQ(val_date_to_day_number({1753, 1, 1}), 1);
    EXPECT_EQ(val_date_to_day_number({9999, 12, 31}), last_day_number);
    EXPECT_EQ(val_date_to_day_number({1900, 2, 29}), -1);
    for (int day = 1; day <= last_day_number; day += day < 2000 ? 1 : 997) {
        ASSERT_EQ(val_date_to_day_number(val_day_number_to_date(day)), day);
    }
}

TEST_F(Formats, DatesAreWritten) {
    const DateTime moment{2024, 2, 29, 0, 5, 9};
    EXPECT_EQ(val_date_format("y%0f", moment), "02/29/2024 00:05:09");
    EXPECT_EQ(val_date_format("y%h:%0M%p", moment), "12:05AM");
    EXPECT_EQ(val_date_format("n%*d, %d %3m %2y 100%%", moment), "Thursday, 29 Feb 24 100%");
    EXPECT_EQ(val_date_format("y%0f", {}), "");

    const sm_date_time_rec last{last_day_number, 23, 59, 58};
    EXPECT_STREQ(sm_udtime(&last, "y%0f"), "12/31/9999 23:59:58");
    EXPECT_STREQ(sm_udtime(&last, "n%*d %0h"), "Friday 23");
    for (const sm_date_time_rec outside : {sm_date_time_rec{0, 0, 0, 0}, {last_day_number + 1, 0, 0, 0}, {1, 24, 0, 0}})
        EXPECT_STREQ(sm_udtime(&outside, "y%0f"), "") << outside.days << " " << outside.hours;
    EXPECT_STREQ(sm_udtime(nullptr, "y%0f"), "");
}

TEST_F(Formats, DatesAreReadAsPeopleTypeThem) {
    const struct {
        const char *format, *text;
        std::optional<DateTime> date;
    } cases[] = {
        {"n%0m/%0d/%4y", "1-2-49", DateTime{2049, 1, 2}},
        {"n%0m/%0d/%4y", "010250", DateTime{1950, 1, 2}},
        {"n%d %3m %4y", "3 september 1999", DateTime{1999, 9, 3}},
        {"y%0f", "12/31/1999", DateTime{1999, 12, 31}},
        {"y%h:%0M:%0s %p", "12:30 am", DateTime{{}, {}, {}, 0, 30}},
        {"y%h:%0M%p", "1pm", DateTime{{}, {}, {}, 13}},
        {"n%0m/%0d/%4y", "2/29/2023", {}},
        {"n%0m/%0d/%4y", "1/1/1752", {}},
        {"n%0m/%0d/%4y", "1/1/199", {}},
        {"n%0m/%0d/%4y", "1/1", {}},
        {"n%0m/%0d/%4y", "1/1/2000x", {}},
        {"n%0h:%0M", "24:00", {}},
    };
    for (const auto& c : cases) EXPECT_TRUE(val_date_parse(c.format, c.text) == c.date) << c.text;
}

TEST(CheckDigit, BothModuli) {
    EXPECT_EQ(val_check_digit("7992-7398-713", 10, 2), 0);
    EXPECT_EQ(val_check_digit("7992-7398-731", 10, 2), SM_CHECK_DIGIT);
    EXPECT_EQ(val_check_digit("0-8044-2957-X", 11, 10), 0);
    EXPECT_EQ(val_check_digit("0-8044-2975-X", 11, 10), SM_CHECK_DIGIT);
    EXPECT_EQ(val_check_digit("18", 10, 3), SM_TOO_FEW_DIGITS);
}

TEST(Scanning, QuotesBracketsAndLists) {
    std::string_view text = R"( 'it\'s \n' rest)";
    EXPECT_EQ(ref_scan_argument(text), R"(it's \n)");
    EXPECT_EQ(ref_scan_word(text), "rest");
    text = "'open";
    EXPECT_FALSE(ref_scan_argument(text));
    EXPECT_EQ(ref_find_closing_bracket(R"x((a(")")b)c)x", '(', ')'), 9u);

    text = "(5,,-2 +1) name";
    const std::vector<PositionValue> values = ref_scan_position_list(text, 3);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[1].value, 0);
    EXPECT_EQ(values[2].value * values[2].direction, -2);
    EXPECT_EQ(text, "name");
    text = "(5 name";
    EXPECT_TRUE(ref_scan_position_list(text, 6).empty());
    EXPECT_EQ(text, "(5 name");

    EXPECT_TRUE(val_wildcard_match("a.b.txt", "*.t?t*"));
    EXPECT_FALSE(val_wildcard_match("a.txt.b", "*.txt"));
}

}  // namespace
}  // namespace kov::test
