#include <algorithm>
#include <filesystem>

#include <kov/fields.h>
#include <kov/screens.h>

#include "kpl/trace/trace_hook.h"
#include "runtime/scope_guard.h"
#include "rw/report_fixture.h"
#include "rw/report_tables.h"
#include "screen/windows/window_stack.h"

namespace kov::test {
namespace {

const std::string customer_list = R"(
[[field]]
name = "city"
line = 0
column = 0
length = 10
[[box]]
type = "area"
name = "cityhead"
line = 1
[[field]]
name = "cname"
line = 2
column = 2
length = 10
[[field]]
name = "credit"
line = 2
column = 14
length = 8
amount_format = "0.00"
[[box]]
type = "area"
name = "row"
line = 3
[[label]]
line = 4
column = 0
text = "Last"
[[field]]
name = "lastname"
line = 4
column = 5
length = 8
report_value = "PV_RW_COPY"
value_source = "cname"
[[field]]
name = "citytotal"
line = 4
column = 14
length = 8
amount_format = "0.00"
report_value = "PV_RW_TOTAL"
value_source = "credit"
initialize_in = "bycity"
[[box]]
type = "area"
name = "cityfoot"
line = 5
[[label]]
line = 6
column = 0
text = "All"
[[field]]
name = "total"
line = 6
column = 14
length = 8
amount_format = "0.00"
report_value = "PV_RW_TOTAL"
value_source = "credit"
initialize_in = "customers"
update_in = "lines"
[[box]]
type = "area"
name = "end"
line = 7
)" + report_tables("customers", R"(name = "lines"
query = "select city, cname, credit from customers order by city, cname"
print = [{area = "row"}]
[[report.format.detail.group]]
name = "bycity"
break_on = "city"
one_detail_footer = false
header = [{area = "cityhead"}]
footer = [{area = "cityfoot"}]
[[report.format.detail]]
instance = true
print = [{area = "end"}]
)");

class RunTest : public ReportTest {
protected:
    RunTest() {
        sql({"sql create table customers (city char(10), cname char(10), credit double)",
             "sql insert into customers values ('Berlin', 'Anna', 12.5)",
             "sql insert into customers values ('Berlin', 'Bernd', 7.25)",
             "sql insert into customers values ('Paris', 'Chloe', 100)"});
        define_report("custlist", customer_list);
    }
};

const std::string customer_list_printed =
    "Berlin\r\n"
    "  Anna        12.50\r\n"
    "  Bernd       7.25\r\n"
    "Last Bernd    19.75\r\n"
    "Paris\r\n"
    "  Chloe       100.00\r\n"
    "Last Chloe    100.00\r\n"
    "All           119.75\r\n";

TEST_F(RunTest, GroupsPrintHeadersFootersAndTotals) { EXPECT_EQ(run_report("custlist"), customer_list_printed); }

// Lines wider than the page lose what passes its edge. The user is told so, once for the output, without asking for
// warnings; a run that wants no warnings hears nothing of it. Before, it was never told.
TEST_F(RunTest, LinesCutAtThePagesEdgeAreToldUnlessTheRunWantsNoWarnings) {
    const auto told = [this] {
        return std::ranges::count_if(messages, [](const std::string& shown) {
            return shown.find("Truncating lines in report.") != std::string::npos;
        });
    };
    const std::string cut = run_report("custlist columns=14");
    EXPECT_EQ(cut.substr(0, cut.find("Last")), "Berlin\r\n  Anna\r\n  Bernd\r\n");
    EXPECT_EQ(told(), 1) << testing::PrintToString(messages);
    EXPECT_NE(last_message().find("Page Size = "), std::string::npos) << last_message();
    messages.clear();
    EXPECT_EQ(run_report("custlist columns=14 nowarnings"), cut);
    EXPECT_EQ(run_report("custlist"), customer_list_printed);
    EXPECT_EQ(told(), 0) << testing::PrintToString(messages);
}

// A total that names no node to start in starts in the Group whose footer prints it, and adds up that Group's rows.
TEST_F(RunTest, ATotalThatNamesNoNodeStartsInTheGroupWhoseFooterPrintsIt) {
    std::string report = customer_list;
    const std::string named = "initialize_in = \"bycity\"\n";
    ASSERT_NE(report.find(named), std::string::npos);
    report.erase(report.find(named), named.size());
    define_report("unnamed", report);
    EXPECT_EQ(run_report("unnamed"), customer_list_printed);
}

// A report of one area per row, whose Detail's query and Calls the test gives.
std::string row_report(const std::string& detail, const std::string& more = "") {
    return R"(
kpl = '''
proc stop_with(n)
    call note("stop")
    return n
proc marked
    call note(cname)
    return 0
proc forget_later
    call sm_kplunload("test")
    return 0
'''
)" + cname_field +
           row_area + R"([[label]]
line = 2
column = 0
text = "end"
[[box]]
type = "area"
name = "end"
line = 3
[[field]]
name = "pageno"
line = 4
column = 0
length = 3
report_value = "PV_RW_PAGE_NUMBER"
[[box]]
type = "area"
name = "foot"
line = 5
[[report]]
name = "rows"
parameters = ["cname"]
[[report.format]]
page_footer = [{area = "foot"}]
[[report.format.detail]]
name = "lines"
)" + detail +
           R"(
[[report.format.detail]]
instance = true
print = [{area = "end"}]
)" + more;
}

class StatusTest : public RunTest {};

TEST_F(StatusTest, CallResultsEndWhatTheySay) {
    struct Case {
        const char* call;
        int result;
        const char* output;
    };
    const Case cases[] = {
        // A function call: 5 stops everything at once, and the run succeeds.
        {"{call = \"stop_with(5)\"}", 0, "Anna\r\n"},
        // 4 ends the report quietly, which still ends its page; 3 the Detail, so the Instance after it runs.
        {"{call = \"stop_with(4)\"}", 0, "Anna\r\n\r\n\r\n\r\n\r\n1\r\n"},
        {"{call = \"stop_with(3)\"}", 0, "Anna\r\nend\r\n\r\n\r\n\r\n1\r\n"},
        // A KPL call that answers 5 ends only the row.
        {"{kpl_call = \"stop_with(5)\"}", 0, "Anna\r\nBernd\r\nChloe\r\nend\r\n\r\n1\r\n"},
        {"{kpl_call = \"stop_with(-1)\"}", -1, ""},
        {"{call = \"stop_with(9)\"}", -1, ""},
    };
    for (const Case& c : cases) {
        define_report("rows", row_report(std::string("query = \"select cname from customers order by cname\"\n") +
                                         "print = [{area = \"row\"}, " + c.call + "]"));
        const std::string output = run_report("rows lines=6", c.result);
        if (c.result == 0) {
            EXPECT_EQ(output, c.output) << c.call;
        }
    }
    EXPECT_NE(std::string(sm_rw_error_message()).find("Unexpected value returned by CALL."), std::string::npos);
}

TEST_F(StatusTest, ABadQueryIsReportedWithItsStatement) {
    define_report("rows", row_report("query = \"select nothing from nowhere\"\nprint = [{area = \"row\"}]"));
    run_report("rows", -1);
    const std::string text = sm_rw_error_message();
    EXPECT_NE(text.find("Report Execution%N"), std::string::npos) << text;
    EXPECT_NE(text.find("Report File: 'rows' %N"), std::string::npos) << text;
    EXPECT_NE(text.find("Report: rows%N"), std::string::npos) << text;
    EXPECT_NE(text.find("Detail statement: select nothing from nowhere%N"), std::string::npos) << text;
    EXPECT_NE(text.find("Message: Bad query.%N"), std::string::npos) << text;
    EXPECT_NE(sm_n_intval("@dmretcode"), 0);
    run_report("absent", -1);
    EXPECT_NE(std::string(sm_rw_error_message()).find("Abnormal termination."), std::string::npos);
}

// A Detail that finds no rows warns, where warnings are asked for, naming the Detail that found none.
TEST_F(StatusTest, ADetailWithoutRowsWarnsNamingItself) {
    define_report("rows", row_report("query = \"select cname from customers where cname = 'Nobody'\"\n"
                                     "print = [{area = \"row\"}]"));
    messages.clear();
    run_report("rows showwarnings");
    ASSERT_EQ(messages.size(), 1u) << testing::PrintToString(messages);
    EXPECT_THAT(messages[0], testing::HasSubstr("Detail: lines%NMessage: No rows match DETAIL query"));
}

// A Print node's action string that starts with a colon names the area by the field after it; one that cannot be
// expanded prints nothing, says so, and fails the run.
TEST_F(StatusTest, AnAreaNamedThroughAColonIsTheOneTheFieldHolds) {
    const auto report = [](const std::string& area) {
        return "[[label]]\nline = 0\ncolumn = 0\ntext = \"hello\"\n" + row_area +
               "[[field]]\nname = \"which\"\nline = 3\ncolumn = 0\nlength = 8\n"
               "[[report]]\nname = \"r\"\nparameters = [\"which\"]\n[[report.format]]\n[[report.format.detail]]\n"
               "instance = true\nprint = [{area = \"" +
               area + "\"}]\n";
    };
    define_report("named", report(":which"));
    EXPECT_EQ(run_report("named(\"row\")"), "hello\r\n");
    define_report("named", report(":nosuch"));
    messages.clear();
    EXPECT_EQ(run_report("named(\"row\")", -1), "");
    EXPECT_THAT(messages, testing::ElementsAre(testing::HasSubstr("Colon expansion error.")));
}

// A Detail whose source is none of those known reads as an SQL Detail does: without a query it is not opened and
// prints nothing. Before, its empty query went to the database and the run failed with "Bad query.".
TEST_F(StatusTest, ADetailOfAnUnknownSourceWithoutAQueryPrintsNothing) {
    define_report("retyped", R"(kpl = '''
proc retype
    call note(sm_prop_set_int(sm_prop_id("lines"), PR_RW_DETAIL_TYPE, 99))
    return 0
'''
)" + cname_field + row_area_report(R"toml(instance = true
print = [{kpl_call = "retype()"}]
[[report.format.detail]]
name = "lines"
query = "select cname from customers order by cname"
print = [{area = "row"}]
)toml"));
    messages.clear();
    EXPECT_EQ(run_report("retyped"), "");
    EXPECT_EQ(notes, "0");
    EXPECT_THAT(messages, testing::IsEmpty());
}

TEST_F(StatusTest, NamesThatResolveToNothingRaiseTheirMessages) {
    define_report("rows", row_report("query = \"select cname from customers\"\nprint = [{area = \"nowhere\"}]"));
    run_report("rows!other", -1);
    EXPECT_NE(std::string(sm_rw_error_message()).find("Named report not found."), std::string::npos);
    run_report("rows", -1);
    EXPECT_NE(std::string(sm_rw_error_message()).find("Area not found in report-format screen."), std::string::npos);
    define_report("rows", row_report("query = \"select cname from customers\"\nprint = [{area = \"row\"}]\n"
                                     "group = [{break_on = \"nofield\"}]"));
    run_report("rows", -1);
    EXPECT_NE(std::string(sm_rw_error_message()).find("Break field not found."), std::string::npos);
}

// A pre-break call that cannot be made says so, as a Call does, and names its Detail on whichever row it fails; the run
// then fails without a second word. The procedure later() goes with its module at the end of the first row.
TEST_F(StatusTest, ACallThatFailsIsReportedAsSuch) {
    struct Case {
        const char* detail;
        const char* node;  // the line that names the node
        const char* rows;  // the rows noted before it failed
    };
    const Case cases[] = {
        {"pre_break_call = \"marked(); absent_function()\"\nprint = [{area = \"row\"}]", "Detail: lines%N", "Anna"},
        {"pre_break_call = \"marked(); later()\"\nprint = [{area = \"row\"}, {kpl_call = \"forget_later()\"}]",
         "Detail: lines%N", "Anna Bernd"},
        {"print = [{area = \"row\"}, {call = \"absent_function()\"}]", "Call: absent_function()%N", ""},
    };
    for (const Case& c : cases) {
        define_report("rows",
                      row_report(std::string("query = \"select cname from customers order by cname\"\n") + c.detail));
        run("proc later\n    return 0\n");
        notes.clear();
        run_report("rows", -1);
        const std::string text = sm_rw_error_message();
        EXPECT_THAT(text, testing::HasSubstr("Error occurred in function call.")) << c.detail;
        EXPECT_THAT(text, testing::HasSubstr(c.node)) << c.detail;
        EXPECT_THAT(text, testing::Not(testing::HasSubstr("Abnormal termination."))) << c.detail;
        EXPECT_EQ(notes, c.rows) << c.detail;
    }
}

// A pre-break text is a list of calls parted by semicolons; a semicolon in quotes, or after a backslash, parts none.
TEST_F(StatusTest, PreBreakCallsPartAtSemicolonsOutsideQuotes) {
    const struct {
        const char* calls;  // as the text of the Detail holds it
        const char* notes;
    } cases[] = {
        {R"(note("a"); note("b"))", "a b"},
        {R"(note("a;b"); note("c"))", "a;b c"},
        {R"(note("it's; so"); note("d"))", "it's; so d"},
        {R"(note("x\"; y"); note("z"))", "x\"; y z"},
        {R"(;note("e");;)", "e"},
    };
    for (const auto& c : cases) {
        std::string text;
        for (const char* each = c.calls; *each; ++each) (text += *each == '"' || *each == '\\' ? "\\" : "") += *each;
        define_report("rows", row_report("query = \"select cname from customers where cname = 'Anna'\"\n"
                                         "pre_break_call = \"" +
                                         text + "\"\nprint = [{area = \"row\"}]"));
        notes.clear();
        run_report("rows");
        EXPECT_EQ(notes, c.notes) << c.calls;
    }
}

TEST_F(StatusTest, ParametersAndPreBreakCallsSeeTheRow) {
    define_report("rows", row_report("query = \"select cname from customers where cname > :+cname order by cname\"\n"
                                     "pre_break_call = \"marked()\"\nprint = [{area = \"row\"}]"));
    EXPECT_EQ(run_report("rows(\"Anna\") lines=6"), "Bernd\r\nChloe\r\nend\r\n\r\n\r\n1\r\n");
    EXPECT_EQ(notes, "Bernd Chloe");
}

constexpr const char* with_subreports = R"toml(
[[field]]
name = "cname"
line = 0
column = 0
length = 10
[[box]]
type = "area"
name = "row"
line = 1
[[field]]
name = "item"
line = 2
column = 0
length = 8
[[box]]
type = "area"
name = "order"
line = 3
[[field]]
name = "who"
line = 4
column = 0
length = 10
[[report]]
name = "main"
[[report.format]]
[[report.format.detail]]
query = "select cname from customers order by cname"
print = [{area = "row"}, {subreport = "orders_of(cname)", indent = "2c"}]
[[report.format.detail]]
instance = true
print = [{subreport = "tail!last"}]
[[report]]
name = "orders_of"
parameters = ["who"]
[[report.format]]
[[report.format.detail]]
query = "select item from orders where cname = :+who order by item"
print = [{area = "order"}]
)toml";

const std::string tail = R"(
[[label]]
line = 0
column = 0
text = "The end"
)" + area_once_report("bye", 1, "last");

TEST_F(RunTest, SubreportsRunFromTheSameAndAnotherFile) {
    sql({"sql create table orders (cname char(10), item char(8))", "sql insert into orders values ('Bernd', 'pen')",
         "sql insert into orders values ('Bernd', 'ink')", "sql insert into orders values ('Chloe', 'cup')"});
    define_report("subs", with_subreports);
    define_report("tail", tail);
    const size_t windows = win_open_screens().size();
    EXPECT_EQ(run_report("subs!main"), "Anna\r\nBernd\r\n  ink\r\n  pen\r\nChloe\r\n  cup\r\nThe end\r\n");
    EXPECT_EQ(win_open_screens().size(), windows);
}

// A subreport that names the file of the report that runs it shares that report's screen, which stays on the window
// stack when the subreport ends. Before, the subreport took it away, and its caller's rows ended there.
TEST_F(RunTest, ASubreportThatNamesItsOwnFileLeavesItsCallersScreen) {
    define_report("selfsub", cname_field + row_area + R"([[label]]
line = 2
column = 0
text = "inner"
[[box]]
type = "area"
name = "in"
line = 3
[[report]]
name = "main"
[[report.format]]
[[report.format.detail]]
query = "select cname from customers order by cname"
print = [{area = "row"}, {subreport = "selfsub!inner"}]
[[report]]
name = "inner"
[[report.format]]
[[report.format.detail]]
instance = true
print = [{area = "in"}]
)");
    const size_t windows = win_open_screens().size();
    EXPECT_EQ(run_report("selfsub!main"), "Anna\r\ninner\r\nBernd\r\ninner\r\nChloe\r\ninner\r\n");
    EXPECT_EQ(win_open_screens().size(), windows);
}

// The lines reserved for a subreport: its own, or what is left of its caller's when that is less. What it leaves of
// them is blank when it ends.
TEST_F(RunTest, ASubreportReservesAtMostWhatItsCallerHasLeft) {
    const std::string nest = R"toml([[label]]
line = 0
column = 0
text = "A line"
[[box]]
type = "area"
name = "a"
line = 1
[[label]]
line = 2
column = 0
text = "B line"
[[box]]
type = "area"
name = "b"
line = 3
[[label]]
line = 4
column = 0
text = "after"
[[box]]
type = "area"
name = "c"
line = 5
[[report]]
name = "outer"
[[report.format]]
[[report.format.detail]]
instance = true
print = [{subreport = "mid", "report_reserve_lines " = "MID_LINES"}, {area = "c"}]
[[report]]
name = "mid"
[[report.format]]
[[report.format.detail]]
instance = true
print = [{area = "a"}, {subreport = "inner", "report_reserve_lines " = "3"}]
[[report]]
name = "inner"
[[report.format]]
[[report.format.detail]]
instance = true
print = [{area = "b"}]
)toml";
    struct Case {
        const char* mid;  // the lines reserved for the middle subreport, which prints a line and then the inner one
        const char* printed;
    };
    // Two lines: the inner subreport gets the one left, not its three. Five: it gets its three, and leaves two of
    // them blank, and its caller one more.
    for (const Case& c :
         {Case{"2", "A line\r\nB line\r\nafter\r\n"}, Case{"5", "A line\r\nB line\r\n\r\n\r\n\r\nafter\r\n"}}) {
        std::string report = nest;
        report.replace(report.find("MID_LINES"), 9, c.mid);
        define_report("nest", report);
        EXPECT_EQ(run_report("nest!outer"), c.printed) << c.mid;
    }
}

TEST_F(RunTest, ASubreportThatStartsItselfStopsAtTheNestingLimit) {
    define_report("loop", R"(
[[label]]
line = 0
column = 0
text = "again"
[[box]]
type = "area"
name = "a"
line = 1
[[report]]
name = "again"
[[report.format]]
[[report.format.detail]]
instance = true
print = [{area = "a"}, {subreport = "again"}]
)");
    run_report("loop", -1);
    EXPECT_NE(std::string(sm_rw_error_message()).find("Abnormal termination."), std::string::npos);
}

using testing::ElementsAre;

std::vector<std::string> traced;
int tracing(int event_class, int sub_event, const void* data, int extra) {
    if (event_class != static_cast<int>(TraceClass::report)) return 0;
    std::string line = std::to_string(sub_event);
    if (sub_event == static_cast<int>(ReportTrace::object_begin) ||
        sub_event == static_cast<int>(ReportTrace::object_end)) {
        line += " " + std::to_string(extra);
    }
    if (data) line += " " + std::string(static_cast<const char*>(data));
    traced.push_back(line);
    return 0;
}

std::vector<int> thresholds;

class NestedRunTest : public RunTest {
protected:
    NestedRunTest() {
        traced.clear();
        thresholds.clear();
        install_functions(HookKind::control, {hook_row(
                                                 "threshold", +[](int, char*) {
                                                     thresholds.push_back(rw_error_threshold());
                                                     return 0;
                                                 })});
        define_report("nested", R"(
[[label]]
text = "hello"
[[box]]
type = "area"
name = "a"
line = 1
[[report]]
name = "outer"
[[report.format]]
[[report.format.detail]]
instance = true
print = [{area = "a"}, {subreport = "inner nowarnings"}, {call = "threshold"}]
[[report]]
name = "inner"
[[report.format]]
[[report.format.detail]]
instance = true
print = [{call = "threshold"}]
)");
    }
};

// A report tells the trace as it starts and ends, and as each node is entered and left, with the node's kind.
TEST_F(NestedRunTest, TheTraceHearsReportsAndNodes) {
    const ScopedValue listening(trace_hook, tracing);
    EXPECT_EQ(run_report("nested!outer"), "hello\r\n");
    EXPECT_THAT(traced, ElementsAre("2 outer", "6 1 outer", "6 0 <Unnamed>", "6 5 <Unnamed>", "6 20 <Unnamed>", "7 20",
                                    "6 21 <Unnamed>", "2 inner", "6 1 inner", "6 0 <Unnamed>", "6 5 <Unnamed>",
                                    "6 23 <Unnamed>", "7 23", "7 5", "7 0", "7 1", "3", "7 21", "6 23 <Unnamed>",
                                    "7 23", "7 5", "7 0", "7 1", "3"));
}

// A subreport's warning options hold while it runs, and, as for a whole run, stay after it.
TEST_F(NestedRunTest, ASubreportTakesItsOwnWarningThreshold) {
    EXPECT_EQ(run_report("nested!outer showwarnings"), "hello\r\n");
    EXPECT_THAT(thresholds, ElementsAre(1, 1));
}

// Two Groups, the inner one counted as it ends. The rows print nothing of their own.
constexpr const char* nested_groups = R"(
[[field]]
name = "b"
length = 4
[[box]]
type = "area"
name = "bfoot"
line = 1
[[label]]
text = "a ends after"
line = 2
[[field]]
name = "groups"
line = 2
column = 13
length = 3
report_value = "PV_RW_TOTAL"
value_source = "one"
initialize_in = "r"
update_in = "byb"
[[box]]
type = "area"
name = "afoot"
line = 3
[[field]]
name = "one"
line = 4
length = 2
[[field]]
name = "a"
line = 4
column = 4
length = 4
[[box]]
type = "area"
name = "unused"
line = 5
[[report]]
name = "r"
[[report.format]]
[[report.format.detail]]
query = "select a, b, one from pairs order by a, b"
[[report.format.detail.group]]
name = "bya"
break_on = "a"
footer = [{area = "afoot"}]
[[report.format.detail.group]]
name = "byb"
break_on = "b"
one_detail_footer = false
footer = [{area = "bfoot"}]
)";

// The inner footers count as rows of the outer group, and the outer footer shows what they added to a total.
TEST_F(RunTest, AnInnerFooterCountsForTheOuterGroup) {
    sql({"sql create table pairs (a char(4), b char(4), one integer)", "sql insert into pairs values ('x', 'p', 1)",
         "sql insert into pairs values ('x', 'q', 1)"});
    define_report("nested", nested_groups);
    EXPECT_EQ(run_report("nested"), "p\r\nq\r\na ends after 2\r\n");
}

// Each element of a copy field takes the same occurrence of its source.
TEST_F(RunTest, ACopyFieldCopiesOccurrenceByOccurrence) {
    install_functions(HookKind::control, {hook_row(
                                             "fill", +[](int, char*) {
                                                 sm_i_putfield("names", 1, "Anna");
                                                 sm_i_putfield("names", 2, "Emil");
                                                 return 0;
                                             })});
    define_report("copies", R"(
[[field]]
name = "names"
line = 2
length = 5
elements = 2
column_step = 6
[[field]]
name = "copies"
length = 5
elements = 2
column_step = 6
report_value = "PV_RW_COPY"
value_source = "names"
)" + row_area_report(R"(instance = true
print = [{call = "fill"}, {area = "row"}]
)"));
    EXPECT_EQ(run_report("copies"), "Anna  Emil\r\n");
}

// Every printed field is validated as the application would validate it, a copy field's source before it is copied;
// a refusal shows its message on every row it prints in, and the row prints as it stands.
TEST_F(RunTest, PrintedFieldsAreValidatedAsTheyPrint) {
    install_functions(HookKind::control, {hook_row(
                                             "fill", +[](int, char*) {
                                                 sm_n_putfield("qty", "3");
                                                 sm_n_putfield("price", "2");
                                                 return 0;
                                             })});
    define_report("checked", R"(
[[field]]
name = "price"
line = 3
length = 6
amount_format = "0.00"
[[field]]
name = "qty"
line = 0
length = 3
calculation = "twice = qty * 2"
[[field]]
name = "twice"
line = 0
column = 4
length = 3
[[field]]
name = "cost"
line = 0
column = 8
length = 6
report_value = "PV_RW_COPY"
value_source = "price"
[[field]]
name = "needed"
line = 0
column = 15
length = 3
required = true
)" + row_area_report(R"(instance = true
print = [{call = "fill"}, {area = "row"}, {area = "row"}]
)"));
    EXPECT_EQ(run_report("checked"), "3   6   2.00   \r\n3   6   2.00   \r\n");
    EXPECT_THAT(messages, ElementsAre(sm_msg_get(SM_RENTRY), sm_msg_get(SM_RENTRY)));
}

// A value source holding "!" names a field of another screen.
TEST_F(RunTest, ACopySourceMayBeAnotherScreensField) {
    open_form(R"(field = [{name = "who", line = 0, column = 0, length = 5, elements = 2, text = ["Anna", "Emil"]}])",
              "people");
    define_report("copies", R"(
[[field]]
name = "copies"
line = 0
length = 5
elements = 2
column_step = 6
report_value = "PV_RW_COPY"
value_source = "people!who"
)" + row_area_report(R"(instance = true
print = [{area = "row"}]
)"));
    EXPECT_EQ(run_report("copies"), "Anna  Emil\r\n");
}

// A report of the customers' names, one to a line, whose KPL calls each of `calls` in turn at the row of `name`.
std::string closing_at(const std::string& name, std::initializer_list<std::string> calls) {
    std::string kpl = "kpl = '''\nproc at_row\n    if cname == \"" + name + "\"\n    {\n";
    for (const std::string& call : calls) kpl += "        call " + call + "\n";
    return kpl + "    }\n    return 0\n'''\n" + cname_field +
           row_area_report(
               "query = \"select cname from customers order by cname\"\nprint = [{area = \"row\"}, "
               "{kpl_call = \"at_row()\"}]\n");
}

// The report's KPL closes the report screen while the run works on it: a jump to a form closes every window, and a
// screen may close itself. The run stops there without failing, its screen's records kept until it ends, and the
// form jumped to stays in front; a run further out stops with it. The next run goes as any other.
TEST_F(RunTest, ARunWhoseScreenItsKplClosesStopsThere) {
    define_screen("elsewhere", R"(field = [{name = "where", line = 0, column = 0, length = 5}])");
    // Its row's KPL reads the row's field after the run it started, and the screen has gone meanwhile.
    define_report(
        "outer",
        closing_at("Anna", {"note(sm_rw_runreport(\"inner driver=text overwrite output=inner.txt\") ## cname)"}));
    const std::string listed = run_report("custlist");
    struct Case {
        const char* kpl;  // at Bernd's row
        const char* top;  // the current screen after the run, if any
        bool nested;
    };
    for (const Case& c :
         {Case{"sm_jform(\"elsewhere\")", "elsewhere", false}, Case{"sm_close_screen()", nullptr, false},
          Case{"sm_jform(\"elsewhere\")", "elsewhere", true}}) {
        SCOPED_TRACE(std::string(c.kpl) + (c.nested ? " in a nested run" : ""));
        std::filesystem::remove("inner.txt");
        define_report("inner", closing_at("Bernd", {c.kpl}));
        messages.clear();
        const int windows = sm_wcount();
        const std::string stopped_at_bernd = "Anna\r\nBernd\r\n";
        if (c.nested) {
            EXPECT_EQ(run_report("outer"), "Anna\r\n");
            EXPECT_EQ(read_file("inner.txt").value_or("<none>"), stopped_at_bernd);
        } else {
            EXPECT_EQ(run_report("inner"), stopped_at_bernd);
        }
        EXPECT_EQ(rw_error_lowest_class(), 0);
        // The outer run's KPL is told that the field it read has gone; the run itself reports nothing.
        EXPECT_THAT(messages, testing::Each(testing::Not(testing::HasSubstr("Report Execution"))));
        if (c.top) {
            ASSERT_TRUE(current_screen);
            EXPECT_EQ(current_screen->name, c.top);
            EXPECT_EQ(sm_wcount(), 0);
            sm_close_screen();
        }
        EXPECT_EQ(sm_wcount(), windows);
        EXPECT_EQ(run_report("custlist"), listed);
    }
}

// A run started from a run's KPL clears the error state as it starts and as it ends, which would lose the stop that
// the close of a report screen asked for. The run whose screen went stops all the same, whether the run it started
// jumped to a form or its own KPL jumped and then started a run, which goes as any other. The form's field, which has
// the name of the report's own, stays as it was.
TEST_F(RunTest, ARunWhoseScreenWentStopsThoughARunStartedFromItsKplClearsTheErrors) {
    define_screen("elsewhere", R"(field = [{name = "cname", line = 0, column = 0, length = 10}])");
    const std::string listed = run_report("custlist");
    const std::string jump = "sm_jform(\"elsewhere\")";
    define_report("inner", closing_at("Bernd", {jump}));
    define_report("outer", closing_at("Anna", {"note(sm_rw_runreport(\"inner driver=text output=run.txt\"))"}));
    define_report("own", closing_at("Bernd", {jump, "note(sm_rw_runreport(\"custlist driver=text output=run.txt\"))"}));
    // The run started after the close starts one of its own at its first row.
    define_report("nesting", closing_at("Anna", {"note(sm_rw_runreport(\"custlist driver=text output=nested.txt\"))"}));
    define_report("own_nesting",
                  closing_at("Bernd", {jump, "note(sm_rw_runreport(\"nesting driver=text output=run.txt\"))"}));
    struct Case {
        const char* report;
        const char* output;
        std::string started;  // what the run that its KPL started wrote
        std::string nested;   // what a run started from that run wrote
        const char* notes;
    };
    for (const Case& c : {Case{"outer", "Anna\r\n", "Anna\r\nBernd\r\n", "<none>", "0"},
                          Case{"own", "Anna\r\nBernd\r\n", listed, "<none>", "0"},
                          Case{"own_nesting", "Anna\r\nBernd\r\n", "Anna\r\nBernd\r\nChloe\r\n", listed, "0 0"}}) {
        SCOPED_TRACE(c.report);
        std::filesystem::remove("run.txt");
        std::filesystem::remove("nested.txt");
        messages.clear();
        notes.clear();
        const int windows = sm_wcount();
        EXPECT_EQ(run_report(c.report), c.output);
        EXPECT_EQ(read_file("run.txt").value_or("<none>"), c.started);
        EXPECT_EQ(read_file("nested.txt").value_or("<none>"), c.nested);
        EXPECT_EQ(notes, c.notes);
        EXPECT_THAT(messages, testing::IsEmpty());
        ASSERT_TRUE(current_screen);
        EXPECT_EQ(current_screen->name, "elsewhere");
        EXPECT_STREQ(sm_n_fptr("cname"), "");
        sm_close_screen();
        EXPECT_EQ(sm_wcount(), windows);
    }
}

// The report's KPL that jumps to a form and then reads the report's field, which has gone with the screen, fails as
// the close cut it short. Wherever that KPL runs, the run stops there without failing: a Call in a print list, a
// pre-break call, the function that gives the rows.
TEST_F(RunTest, KplThatFailsAfterClosingItsScreenStopsTheRunWithoutFailing) {
    define_screen("elsewhere", R"(field = [{name = "where", line = 0, column = 0, length = 5}])");
    const std::string jump_at_bernd =
        "    if cname == \"Bernd\"\n    {\n        call sm_jform(\"elsewhere\")\n        call note(cname)\n    }\n";
    const std::string by_name = "query = \"select cname from customers order by cname\"\n";
    const std::string at_row = "kpl = '''\nproc at_row\n" + jump_at_bernd + "    return 0\n'''\n";
    const std::string function =
        "kpl = '''\nvars counter = 0\nproc next_row()\n    counter = counter + 1\n"
        "    if counter > 2\n        return 3\n    cname = \"Anna\"\n    if counter == 2\n        cname = \"Bernd\"\n" +
        jump_at_bernd + "    return 0\n'''\n";
    struct Case {
        const char* what;
        std::string report;
        const char* output;
    };
    const Case cases[] = {
        {"a Call",
         at_row + cname_field + row_area_report(by_name + "print = [{area = \"row\"}, {kpl_call = \"at_row()\"}]\n"),
         "Anna\r\nBernd\r\n"},
        {"a pre-break call",
         at_row + cname_field +
             row_area_report(by_name + "pre_break_call = \"at_row()\"\nprint = [{area = \"row\"}]\n"),
         "Anna\r\n"},
        {"the rows' function",
         function + cname_field +
             row_area_report("source = \"function\"\nquery = \"next_row()\"\nprint = [{area = \"row\"}]\n"),
         "Anna\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        define_report("jumping", c.report);
        messages.clear();
        EXPECT_EQ(run_report("jumping"), c.output);
        EXPECT_THAT(messages, testing::Each(testing::Not(testing::HasSubstr("Report Execution"))));
        ASSERT_TRUE(current_screen);
        EXPECT_EQ(current_screen->name, "elsewhere");
        sm_close_screen();
    }
}

}  // namespace

// The report's KPL opens a window at the first row and leaves it open in front. The report goes on with its own
// screen: its rows, fields, copies, group footers and totals, and its KPL at every row; so does a report that ran it
// as a subreport. The window's field of the same name and number keeps what the KPL gave it. Before, from that row on
// the report printed the window's field and wrote into it, and its rows ended there.
TEST_F(RunTest, AWindowThatTheReportsKplLeavesOpenTakesNothingFromTheReport) {
    define_screen("note", R"(field = [{name = "cname", line = 0, column = 0, length = 10}])");
    std::string report = customer_list;
    const std::string row_print = "print = [{area = \"row\"}]";
    ASSERT_NE(report.find(row_print), std::string::npos);
    report.replace(report.find(row_print), row_print.size(), "print = [{kpl_call = \"at_row()\"}, {area = \"row\"}]");
    define_report("opening", R"(kpl = '''
proc at_row
    call note(cname)
    if cname == "Anna"
    {
        call sm_r_window("note", 0, 0)
        call sm_n_putfield("cname", "Kept")
    }
    return 0
'''
)" + report);
    define_report("outer",
                  cname_field + row_area_report("instance = true\nprint = [{subreport = \"opening!customers\"}]\n"
                                                "[[report.format.detail]]\n"
                                                "query = \"select cname from customers order by cname\"\n"
                                                "print = [{area = \"row\"}]\n"));
    struct Case {
        const char* report;
        std::string printed;
    };
    for (const Case& c :
         {Case{"opening", customer_list_printed},
          // The subreport ends its own page.
          Case{"outer", customer_list_printed + "\r\n\r\n\r\n\r\n\r\n\r\n\fAnna\r\nBernd\r\nChloe\r\n"}}) {
        SCOPED_TRACE(c.report);
        notes.clear();
        const int windows = sm_wcount();
        EXPECT_EQ(run_report(c.report), c.printed);
        EXPECT_EQ(notes, "Anna Bernd Chloe");
        ASSERT_EQ(sm_wcount(), windows + 1);
        ASSERT_TRUE(current_screen);
        EXPECT_EQ(current_screen->name, "note");
        EXPECT_STREQ(sm_n_fptr("cname"), "Kept");
        sm_close_screen();
    }
}

// The report's KPL deletes a node of the running report or a widget of its screen, or copies a node onto its screen,
// which would take the place of the whole structure: refused while the run holds the screen, and the run goes on.
// Before, the run's nodes and the widgets of its compiled layout were freed under it.
TEST_F(RunTest, TheNodesAndWidgetsOfARunningReportAreNeitherDeletedNorReplaced) {
    for (const char* call : {"sm_obj_delete(\"lines\")", "sm_obj_delete(\"shown\")",
                             "sm_obj_copy(\"@current\", \"lines\")", "sm_obj_delete(\"cname\")"}) {
        SCOPED_TRACE(call);
        define_report("changing",
                      "kpl = '''\nproc change\n    call note(" + std::string(call) + ")\n    return 0\n'''\n" +
                          cname_field +
                          row_area_report("name = \"lines\"\n"
                                          "query = \"select cname from customers order by cname\"\n"
                                          "print = [{area = \"row\", name = \"shown\"}, {kpl_call = \"change()\"}]\n"));
        notes.clear();
        EXPECT_EQ(run_report("changing"), "Anna\r\nBernd\r\nChloe\r\n");
        EXPECT_EQ(notes, "-10 -10 -10");
    }
}

}  // namespace kov::test

namespace kov::test {
namespace {

// A page footer that runs a subreport keeps the lines it reserves for it free at the bottom of every page.
TEST_F(RunTest, APageFootersSubreportHasTheLinesItReserves) {
    define_report("footed", cname_field + row_area + R"(
[[label]]
line = 2
column = 0
text = "foot"
[[box]]
type = "area"
name = "foot"
line = 3
[[report]]
name = "rows"
[[report.format]]
page_footer = [{subreport = "signature", "report_reserve_lines " = "2"}]
[[report.format.detail]]
query = "select cname from customers order by cname"
print = [{area = "row"}]
[[report]]
name = "signature"
[[report.format]]
[[report.format.detail]]
instance = true
print = [{area = "foot"}, {area = "foot"}]
)");
    EXPECT_EQ(run_report("footed!rows lines=4 topmargin=0 bottommargin=0"),
              "Anna\r\nBernd\r\nfoot\r\nfoot\r\n\fChloe\r\n\r\nfoot\r\nfoot\r\n");
}

}  // namespace

}  // namespace kov::test
