#include <kov/fields.h>
#include <kov/properties.h>
#include <kov/screens.h>

#include "objects/ids.h"
#include "rw/report_fixture.h"
#include "rw/report_tables.h"
#include "rw/structure/node.h"

namespace kov::test {
namespace {

const std::string report_with_call = R"toml(
kpl = '''
proc narrow
    call sm_prop_set_str(sm_prop_id("rows!lines"), PR_RW_DETAIL_QUERY, "select cname from customers where cname = 'Chloe'")
    return 0
'''
)toml" + cname_field +
                                     row_area_report(R"toml(instance = true
print = [{kpl_call = "narrow()"}]
[[report.format.detail]]
name = "lines"
query = "select cname from customers order by cname"
print = [{area = "row"}]
[[report.format.detail.group]]
name = "g"
break_on = "cname"
)toml",
                                                     "rows");

class ReportKplTest : public ReportTest {
protected:
    ReportKplTest() {
        sql({"sql create table customers (cname char(10))", "sql insert into customers values ('Anna')",
             "sql insert into customers values ('Chloe')"});
        define_report("rows", report_with_call);
    }
};

TEST_F(ReportKplTest, NodePropertiesReadAndWriteAsKplSeesThem) {
    ASSERT_EQ(sm_r_window("rows", 0, 0), 0);
    const int group = sm_prop_id("rows!g");
    ASSERT_GT(group, 0);
    EXPECT_EQ(sm_prop_get_int(group, PR_WIDGET_TYPE), PV_REPORT_GROUP);
    EXPECT_EQ(sm_prop_get_int(group, PR_RW_ONE_DETAIL_FOOTER), 1);
    EXPECT_EQ(sm_prop_set_int(group, PR_RW_ONE_DETAIL_FOOTER, 0), 0);
    EXPECT_EQ(sm_prop_get_int(group, PR_RW_ONE_DETAIL_FOOTER), 0);
    EXPECT_TRUE(rw_node_flag(static_cast<rw_node_rec*>(obj_from_id(group)), rw_attr_of::one_detail_footer));
    EXPECT_STREQ(sm_prop_get_str(group, PR_RW_GROUP_FIELD), "cname");
    EXPECT_EQ(sm_prop_get_int(group, PR_RW_DETAIL_TYPE), PR_E_NOT_APPLICABLE);
    EXPECT_EQ(sm_prop_set_int(group, PR_WIDGET_TYPE, 1), PR_E_READ_ONLY);

    const int detail = sm_prop_id("rows!lines");
    EXPECT_EQ(sm_prop_get_int(detail, PR_RW_DETAIL_BUNDLE), PR_E_NO_HANDLER);
    EXPECT_EQ(sm_prop_set_int(detail, PR_RW_DETAIL_TYPE, 16), 0);
    const char* query = sm_prop_get_str(detail, PR_RW_CURSOR_AND_USING);
    EXPECT_TRUE(!query || !*query) << query;
    EXPECT_EQ(sm_prop_name_to_id("floating_foooter"), PR_RW_FLOATING_FOOTER);
    EXPECT_EQ(sm_prop_name_to_id("report_reserve_lines "), PR_RW_REPORT_RESERVE_LINES);
    EXPECT_EQ(sm_prop_name_to_id("report_reserve_lines"), -1);
    EXPECT_EQ(sm_prop_get_int(PR_APPLICATION, PR_RW_POLL_FREQUENCY), 10);
    EXPECT_EQ(output_of("call note(PV_RW_TOTAL)\ncall note(PR_RW_DUPLEX)\n"), "4 2456");
    sm_close_screen();
}

TEST_F(ReportKplTest, ACallThatSetsTheNextDetailsQueryChangesWhatPrints) {
    // The group of one row has, by default, only its footer's space.
    EXPECT_EQ(run_report("rows"), "Chloe\r\n\r\n");
}

TEST_F(ReportKplTest, TheStatementsRunReports) {
    const std::string path = directory.path() + "/stmt.txt";
    EXPECT_EQ(output_of("runreport rows driver=text overwrite output=" + path + "\ncall note(@dmretcode)\n"), "0");
    EXPECT_EQ(read_file(path), "Chloe\r\n\r\n");
    // rwrun takes its options from RWOPTIONS and its output from its second word.
    const std::string second = directory.path() + "/rwrun.txt";
    EXPECT_EQ(output_of("global RWOPTIONS\nRWOPTIONS = \"driver=text overwrite\"\nrwrun rows " + second +
                        "\ncall note(RWOPTIONS)\n"),
              "driver=text overwrite");
    EXPECT_EQ(read_file(second), "Chloe\r\n\r\n");
    EXPECT_EQ(output_of("call note(wz_widget_label(\"x\"))\n"), "");
    // The exported runs and the last error, as KPL functions.
    const std::string third = directory.path() + "/function.txt";
    EXPECT_EQ(output_of("call note(sm_rw_runreport(\"rows driver=text overwrite output=" + third + "\"))\n"), "0");
    EXPECT_EQ(read_file(third), "Chloe\r\n\r\n");
    EXPECT_EQ(run("call note(sm_rw_play_metafile(\"" + directory.path() + "/none.rwm driver=text\"))\n"), "-1");
    EXPECT_THAT(output_of("call note(sm_rw_error_message())\n"),
                testing::HasSubstr("Message: Cannot open binary file for input."));
}

// A command run keeps RWOPTIONS as it found it: a report that changes it as it runs leaves the old text in it.
TEST_F(ReportTest, ACommandRunPutsBackTheOptionsItsReportChanged) {
    define_report("changing", R"toml(
kpl = '''
proc change
    RWOPTIONS = "nowarnings"
    return 0
'''
)toml" + area_once_report("row", 1, "r") +
                                  "[[report.format.detail]]\ninstance = true\nprint = [{kpl_call = \"change()\"}]\n");
    const std::string path = directory.path() + "/changing.txt";
    EXPECT_EQ(output_of("global RWOPTIONS\nRWOPTIONS = \"driver=text overwrite\"\nrwrun changing " + path +
                        "\ncall note(RWOPTIONS)\n"),
              "driver=text overwrite");
    EXPECT_TRUE(read_file(path));
}

// The application's report settings, as KPL sets and reads them.
TEST_F(ReportTest, TheApplicationsReportSettingsReadBackAsSet) {
    const int flags[] = {PR_RW_MERGE_IS_BROKEN, PR_RW_REPORT_NO_COLOR, PR_RW_EXTRA_LINE_SIZE_CHECK,
                         PR_RW_OLD_SHRINK_ALGORITHM, PR_RW_REPORT_BGCOLOR_EMPTY};
    for (const int flag : flags) {
        EXPECT_EQ(sm_prop_get_int(PR_APPLICATION, flag), 0) << flag;
        EXPECT_EQ(sm_prop_set_int(PR_APPLICATION, flag, 5), 0) << flag;
        EXPECT_EQ(sm_prop_get_int(PR_APPLICATION, flag), 1) << flag;
        EXPECT_EQ(sm_prop_set_int(PR_APPLICATION, flag, 0), 0) << flag;
        EXPECT_EQ(sm_prop_get_int(PR_APPLICATION, flag), 0) << flag;
    }
    EXPECT_EQ(sm_prop_get_int(PR_APPLICATION, PR_RW_POLL_FREQUENCY), 10);
    EXPECT_EQ(sm_prop_set_int(PR_APPLICATION, PR_RW_POLL_FREQUENCY, 3), 0);
    EXPECT_EQ(sm_prop_get_int(PR_APPLICATION, PR_RW_POLL_FREQUENCY), 3);
    EXPECT_EQ(sm_prop_set_int(PR_APPLICATION, PR_RW_POLL_FREQUENCY, 10), 0);
    const char* options = sm_prop_get_str(PR_APPLICATION, PR_RW_RUNREPORT_OPTIONS);
    EXPECT_TRUE(!options || !*options) << options;
    EXPECT_EQ(sm_prop_set_str(PR_APPLICATION, PR_RW_RUNREPORT_OPTIONS, "nowarnings"), 0);
    EXPECT_STREQ(sm_prop_get_str(PR_APPLICATION, PR_RW_RUNREPORT_OPTIONS), "nowarnings");
    EXPECT_EQ(sm_prop_set_str(PR_APPLICATION, PR_RW_RUNREPORT_OPTIONS, ""), 0);
    options = sm_prop_get_str(PR_APPLICATION, PR_RW_RUNREPORT_OPTIONS);
    EXPECT_TRUE(!options || !*options) << options;
    // Without a viewer no page is shown whole.
    EXPECT_EQ(sm_prop_get_int(PR_APPLICATION, PR_RW_VIEW_FULL_PAGE), 0);
    EXPECT_EQ(output_of("call note(sm_prop_get_int(PR_APPLICATION, PR_RW_POLL_FREQUENCY))\n"), "10");
}

}  // namespace
}  // namespace kov::test
