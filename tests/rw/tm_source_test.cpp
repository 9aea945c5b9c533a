#include <kov/fields.h>

#include "kpl/functions/rows.h"
#include "rw/report_fixture.h"

namespace kov::test {
namespace {

// A transaction manager that answers three rows of a view "items", one at each CONTINUE, and records its commands.
std::vector<std::string> commands;
int fetched = 0;

int fake_tm_command(const char* text) {
    commands.emplace_back(text);
    const std::string command = text;
    if (command.starts_with("START") || command == "VIEW" || command.starts_with("CONTINUE")) {
        ++fetched;
        sm_n_putfield("item", ("item" + std::to_string(fetched)).c_str());
    }
    return 0;
}

int fake_tm_inquire(int) { return fetched <= 3 ? 1 : 0; }

class TmSourceTest : public ReportTest {
protected:
    TmSourceTest() {
        commands.clear();
        fetched = -1;
        install_kpl_functions(
            {kpl_function("sm_tm_command(s)", fake_tm_command), kpl_function("sm_tm_inquire(i)", fake_tm_inquire)});
    }
};

TEST_F(TmSourceTest, RowsComeFromATableViewThatNestsByName) {
    define_report("tmrep", R"toml(
[[field]]
name = "item"
line = 0
column = 0
length = 8
)toml" + row_area_report(R"toml(source = "tm"
query = "items where x"
print = [{area = "row"}]
)toml"));
    EXPECT_EQ(run_report("tmrep"), "item1\r\nitem2\r\nitem3\r\n");
    EXPECT_EQ(commands, (std::vector<std::string>{"START _RWT_0 items", "VIEW", "CONTINUE items", "CONTINUE items",
                                                  "CONTINUE items", "FINISH"}));
}

// A Detail whose view is named by a field opens the view the field names each time it opens, here once for each row
// of the report around it.
TEST_F(TmSourceTest, AViewNamedByAFieldIsTheOneItNamesAtEachOpening) {
    define_report("tmrep", R"toml(
kpl = """
vars turn = 0
proc next_view()
    turn = turn + 1
    if turn > 2
        return 3
    view = "v" ## turn
    return 0
"""
[[field]]
name = "view"
line = 0
column = 0
length = 8
[[field]]
name = "item"
line = 2
column = 0
length = 8
[[box]]
type = "area"
name = "row"
line = 1
[[report]]
name = "outer"
[[report.format]]
[[report.format.detail]]
source = "function"
query = "next_view()"
print = [{subreport = "inner"}]
[[report]]
name = "inner"
[[report.format]]
[[report.format.detail]]
source = "tm"
query = ":view where x"
print = [{area = "row"}]
)toml");
    run_report("tmrep!outer");
    std::vector<std::string> starts;
    for (const std::string& command : commands) {
        if (command.starts_with("START")) starts.push_back(command);
    }
    EXPECT_EQ(starts, (std::vector<std::string>{"START _RWT_0 v1", "START _RWT_0 v2"}));
}

// A report that another report runs while its table view is open hands that view back as it closes its screen.
TEST_F(TmSourceTest, ANestedRunGivesTheOpenViewBack) {
    define_report("tmrep", R"toml(
[[field]]
name = "item"
length = 8
)toml" + row_area_report(R"toml(source = "tm"
query = "items"
print = [{area = "row"}, {call = "inner"}]
)toml"));
    define_report("plain", R"toml(
[[label]]
text = "inner"
)toml" + area_once_report("a", 1, "p"));
    static std::string inner_output;
    inner_output = "plain driver=text overwrite output=" + directory.path() + "/inner.txt";
    install_functions(HookKind::control,
                      {hook_row(
                          "inner", +[](int, char*) { return sm_rw_runreport(inner_output.c_str()); })});
    EXPECT_EQ(run_report("tmrep"), "item1\r\nitem2\r\nitem3\r\n");
    EXPECT_EQ(commands, (std::vector<std::string>{"START _RWT_0 items", "VIEW", "CHANGE _RWT_0", "CONTINUE items",
                                                  "CHANGE _RWT_0", "CONTINUE items", "CHANGE _RWT_0", "CONTINUE items",
                                                  "FINISH"}));
}

}  // namespace
}  // namespace kov::test
