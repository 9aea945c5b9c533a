#include "rw/run/invocation.h"

#include <gmock/gmock.h>

#include "rw/engine/settings.h"
#include "rw/errors/errors.h"
#include "rw/viewer/report_menu.h"
#include "support/session_test.h"

namespace kov {
namespace {

using testing::ElementsAre;

class InvocationTest : public test::SessionTest {
protected:
    InvocationTest() {
        rw_driver_list_init();
        rw_error_reset();
    }
    ~InvocationTest() override { rw_settings.runreport_options.reset(); }

    ParseResult parse(std::string_view text, bool single_is_report = false, int flags = 0) {
        words.clear();
        rw_option_merge(text, words, flags);
        invocation = {};
        return rw_parse_invocation(words, invocation, single_is_report);
    }

    std::vector<std::string> words;
    rw_invocation_rec invocation;
};

TEST_F(InvocationTest, TheNamePartNamesFileAndReport) {
    struct Case {
        const char* text;
        const char* file;
        const char* report;
        const char* arguments;
    };
    const Case cases[] = {
        {"orders!invoice", "orders", "invoice", ""},
        {"invoice@orders", "orders", "invoice", ""},
        {"orders", "orders", "", ""},
        {"rep@shop.rpt (1+1, 7) view", "shop.rpt", "rep", "(1+1, 7)"},
        {"\"my reports.rpt\"!invoice", "my reports.rpt", "invoice", ""},
        {"'quoted.rpt'", "quoted.rpt", "", ""},
        // As the run-report dialog writes them: all within double quotes, a file with a blank in single quotes.
        {"\"'my reports.rpt'!sales(1,2)\" print", "my reports.rpt", "sales", "(1,2)"},
        {"\"'my reports.rpt'\" view", "my reports.rpt", "", ""},
        {"\"orders.rpt!invoice(7)\" view", "orders.rpt", "invoice", "(7)"},
        {"\"orders.rpt(\\\"say hi\\\", 'a:b')\" view", "orders.rpt", "", "(\"say hi\", 'a:b')"},
        {"\"my reports.rpt\"", "my reports.rpt", "", ""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(parse(c.text), ParseResult::ok) << c.text;
        EXPECT_EQ(invocation.file_name, c.file) << c.text;
        EXPECT_EQ(invocation.report_name, c.report) << c.text;
        EXPECT_EQ(invocation.argument_text, c.arguments) << c.text;
    }
    ASSERT_EQ(parse("lines", true), ParseResult::ok);
    EXPECT_EQ(invocation.report_name, "lines");
    EXPECT_EQ(invocation.file_name, "");
}

// What the run gets from a file, report and arguments typed into the run-report dialog, or from an invocation that
// KPL writes: each name whole as typed, each argument's value as the typed expression gives it, and no option but the
// destination, whatever the names hold. A report name with a blank, which the invocation cuts, is refused.
TEST_F(InvocationTest, TypedNamesReachTheRunAsTypedAndNeverBecomeOptions) {
    struct Received {
        const char* file;
        const char* report;
        std::vector<std::string> arguments;
    };
    struct Typed {
        const char* file;
        const char* report;
        std::vector<std::string> arguments;  // as typed into the arguments window
        int send;
        Received received;
    };
    const auto each_escaped = [](const std::vector<std::string>& typed) {
        std::vector<std::string> kept;
        for (const std::string& argument : typed) {
            std::string escaped;
            for (const char c : argument) escaped.append(c == '"' || c == '\\' ? "\\" : "").push_back(c);
            kept.push_back(escaped);
        }
        return kept;
    };
    const Typed typed[] = {
        {"orders.rpt", "invoice", {"7"}, 1, {"orders.rpt", "invoice", {"7"}}},
        {"my reports.rpt", "sales", {"1", "2"}, 2, {"my reports.rpt", "sales", {"1", "2"}}},
        {"C:\\reports\\s.rpt", "(main)", {}, 3, {"C:\\reports\\s.rpt", "", {}}},
        {"\\\\server\\share\\my reports.rpt", "r", {}, 1, {"\\\\server\\share\\my reports.rpt", "r", {}}},
        {"tab\there.lib", "x", {}, 1, {"tab\there.lib", "x", {}}},
        {"r.lib",
         "",
         {"\"say \\\"hi\\\"\"", "\"C:\\temp\"", "\"a\\\\b\""},
         1,
         {"r.lib", "", {"say \"hi\"", "C:\\temp", "a\\b"}}},
        // A backslash before a typed quote, a quote that would close the word, a report or file ending in a backslash.
        {"x\\\" spool=evil output=", "", {}, 2, {"x\\\" spool=evil output=", "", {}}},
        {"x\" spool=\"evil", "", {}, 1, {"x\" spool=\"evil", "", {}}},
        {"x\"", "r", {}, 2, {"x\"", "r", {}}},
        {"f.rpt", "x\\", {}, 1, {"f.rpt", "x\\", {}}},
        {"C:\\reports\\", "r", {}, 1, {"C:\\reports\\", "r", {}}},
        // A report that reads like one with arguments, a file that reads like a file with a report or arguments.
        {"f.rpt", "x(1)", {}, 1, {"f.rpt", "x(1)", {}}},
        {"a(1).rpt", "sales", {"7"}, 1, {"a(1).rpt", "sales", {"7"}}},
        {"a!b.rpt", "(main)", {}, 1, {"a!b.rpt", "", {}}},
        {"r@s.rpt", "", {}, 1, {"r@s.rpt", "", {}}},
        // Files that begin with a quote character, or hold one behind a backslash.
        {"'a'b.rpt", "", {}, 1, {"'a'b.rpt", "", {}}},
        {"'x.rpt", "", {}, 1, {"'x.rpt", "", {}}},
        {"`x.rpt", "", {}, 1, {"`x.rpt", "", {}}},
        {"\"quoted.rpt\"", "", {}, 1, {"\"quoted.rpt\"", "", {}}},
        {"it's here.rpt", "r", {}, 1, {"it's here.rpt", "r", {}}},
        {"C:\\my dir\\'q\\a.rpt", "", {}, 1, {"C:\\my dir\\'q\\a.rpt", "", {}}},
        {"C:\\'q\\a.rpt", "r", {}, 1, {"C:\\'q\\a.rpt", "r", {}}},
        {"a\\:b\\`c\\\\'d", "r'q\"`", {}, 1, {"a\\:b\\`c\\\\'d", "r'q\"`", {}}},
    };
    for (const Typed& each : typed) {
        rw_browse_state state{each.file, each.report, each_escaped(each.arguments), false, each.send};
        const std::optional<std::string> text = rw_browse_invocation(state);
        ASSERT_TRUE(text) << each.file << " " << each.report;
        ASSERT_EQ(parse(*text), ParseResult::ok) << *text;
        EXPECT_EQ(invocation.file_name, each.received.file) << *text;
        EXPECT_EQ(invocation.report_name, each.received.report) << *text;
        std::vector<std::string> values;
        EXPECT_TRUE(rw_args_parse(invocation.argument_text, values)) << *text;
        EXPECT_EQ(values, each.received.arguments) << *text;
        EXPECT_THAT(words, testing::SizeIs(2)) << *text;
        EXPECT_EQ(invocation.request.view, each.send == 1) << *text;
        EXPECT_EQ(invocation.request.print, each.send == 2) << *text;
        EXPECT_EQ(invocation.request.printtofile, each.send == 3) << *text;
    }

    for (const char* report : {"x y", "x\ty"}) {
        rw_browse_state state{"f.rpt", report, {}, false, 1};
        EXPECT_FALSE(rw_browse_invocation(state)) << report;
    }

    // As KPL writes them: a quoted first word is the file, unless what the quotes hold is a file joined to a report
    // or an argument list; Windows paths read as they stand.
    struct Written {
        const char* text;
        Received received;
    };
    const Written written[] = {
        {"\"a(1).rpt\" view", {"a(1).rpt", "", {}}},
        {"\"a(1).rpt!r\" view", {"a(1).rpt!r", "", {}}},
        {"\"orders.rpt!invoice(7)\" view", {"orders.rpt", "invoice", {"7"}}},
        {"'a(1).rpt'!r(2) view", {"a(1).rpt", "r", {"2"}}},
        {"C:\\reports\\s.rpt!r view", {"C:\\reports\\s.rpt", "r", {}}},
        {"\\\\server\\share\\s.rpt view", {"\\\\server\\share\\s.rpt", "", {}}},
        {"\"\\\\server\\share\\my reports.rpt\" view", {"\\\\server\\share\\my reports.rpt", "", {}}},
        {"\"'\\\\server\\my reports.rpt'!sales(1)\" view", {"\\\\server\\my reports.rpt", "sales", {"1"}}},
        // Paths with a parenthesis, and string arguments, as hand-written texts carry them.
        {"\"C:\\reports\\(old)\\s.rpt\" view", {"C:\\reports\\(old)\\s.rpt", "", {}}},
        {"\"C:\\my reports (old)\\s.rpt\" view", {"C:\\my reports (old)\\s.rpt", "", {}}},
        {"invoice(\"a b\", 'c') view", {"invoice", "", {"a b", "c"}}},
        {"\"orders!invoice(\\\"a b\\\", 'C:\\temp')\" view", {"orders", "invoice", {"a b", "C:\\temp"}}},
    };
    for (const Written& each : written) {
        ASSERT_EQ(parse(each.text), ParseResult::ok) << each.text;
        EXPECT_EQ(invocation.file_name, each.received.file) << each.text;
        EXPECT_EQ(invocation.report_name, each.received.report) << each.text;
        std::vector<std::string> values;
        EXPECT_TRUE(rw_args_parse(invocation.argument_text, values)) << each.text;
        EXPECT_EQ(values, each.received.arguments) << each.text;
        EXPECT_EQ(invocation.request.view, 1) << each.text;
    }
}

TEST_F(InvocationTest, OptionsTakeTheirValuesAndConflictsFail) {
    struct Case {
        const char* text;
        ParseResult result;
    };
    const Case cases[] = {
        {"r overwrite append", ParseResult::bad_syntax},
        {"r OVERWRITE", ParseResult::ok},
        {"r lines=abc", ParseResult::bad_value},
        {"r lines=2147483", ParseResult::ok},
        {"r lines=2147484", ParseResult::bad_value},
        {"r columns=444444044", ParseResult::bad_value},
        {"r output=", ParseResult::bad_value},
        {"r portrait landscape", ParseResult::bad_syntax},
        {"r simplex duplex_vertical", ParseResult::bad_syntax},
        {"r driver=pdf pdf_u_perm=PRINT|COPY pdf_u_pwd=a pdf_o_pwd=b", ParseResult::ok},
        {"r driver=html pdf_u_perm=PRINT", ParseResult::bad_syntax},
        {"r driver=pdf pdf_u_perm=PRINT COPY", ParseResult::bad_value},
        {"r driver=pdf pdf_u_pwd=a", ParseResult::bad_syntax},
        {"r _url output=x driver=rwmetafile", ParseResult::bad_syntax},
        {"r _svc output=x driver=rwmetafile", ParseResult::ok},
        {"r frobnicate", ParseResult::bad_value},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.text), c.result) << c.text;
    EXPECT_NE(std::string(rw_error_last_text()).find("Unrecognized argument."), std::string::npos);

    ASSERT_EQ(parse("r output = x.txt lines=60 columns 80"), ParseResult::bad_value);
    ASSERT_EQ(parse("r output = x.txt lines=60 columns=80"), ParseResult::ok);
    EXPECT_EQ(invocation.request.output, "x.txt");
    EXPECT_EQ(invocation.request.layout.page_height, 60000);
    EXPECT_EQ(invocation.request.layout.unit(LayoutLength::page_height), LengthUnit::cells);
    EXPECT_EQ(invocation.request.layout.page_width, 80000);
    ASSERT_EQ(parse("r output= y.txt copies=2 showwarnings Driver=csv"), ParseResult::ok);
    EXPECT_EQ(invocation.request.output, "y.txt");
    EXPECT_EQ(invocation.request.copies, 2);
    EXPECT_EQ(invocation.nowarnings, 0);
    EXPECT_EQ(invocation.request.driver, "csv");
    EXPECT_EQ(rw_pdf_permissions("PRINT|COPY"), 20);
    EXPECT_EQ(rw_pdf_permissions("READ | EDIT"), 32);
    EXPECT_EQ(rw_pdf_permissions("PRINT COPY"), -1);
    EXPECT_EQ(rw_pdf_permissions("ANY"), -1);
}

TEST_F(InvocationTest, DefaultOptionsFillInWhatIsNotGiven) {
    rw_settings.runreport_options = "nowarnings landscape lines=50 bogus";
    ASSERT_EQ(parse("r nowarnings portrait"), ParseResult::ok);
    EXPECT_THAT(words, ElementsAre("r", "nowarnings", "portrait", "lines=50"));
    EXPECT_EQ(invocation.request.layout.page_height, 50000);
    // Arguments are no options: the defaults stay out of them.
    std::vector<std::string> values;
    ASSERT_TRUE(rw_args_parse("a b", values));
    EXPECT_THAT(values, ElementsAre("a", "b"));
}

TEST_F(InvocationTest, ArgumentListsAreEvaluated) {
    std::vector<std::string> values;
    ASSERT_TRUE(rw_args_parse("(1+1, 7, \"O'Brien\")", values));
    EXPECT_THAT(values, ElementsAre("2", "7", "O'Brien"));
    EXPECT_FALSE(rw_args_parse("(1+, 2)", values));
    EXPECT_TRUE(values.empty());
    EXPECT_NE(std::string(rw_error_last_text()).find("Error occurred in report parameter evaluation."),
              std::string::npos);
}

TEST_F(InvocationTest, TheRwrunStatementTakesItsSecondWordAsTheOutput) {
    ASSERT_EQ(parse("orders!invoice out.txt", false, rw_split::with_options | rw_split::run_command), ParseResult::ok);
    EXPECT_EQ(invocation.request.output, "out.txt");
    EXPECT_EQ(parse("orders!invoice out.txt third", false, rw_split::with_options | rw_split::run_command),
              ParseResult::ok);
    EXPECT_NE(std::string(rw_error_last_text()).find("Unrecognized argument."), std::string::npos);
}

}  // namespace
}  // namespace kov
