// Reports to XML: elements from the tags of the report, its Details and fields; untagged texts stay out.
#include <kov/properties.h>
#include <kov/screens.h>

#include "rw/report_fixture.h"

namespace kov::test {
namespace {

constexpr const char* tagged = R"toml(
[[label]]
text = "Customers"
line = 0
[[field]]
name = "title"
line = 0
column = 10
length = 5
xml_tag = "title"
[[box]]
type = "area"
name = "head"
line = 1
[[field]]
name = "cname"
line = 2
length = 10
xml_tag = "name"
xml_prefix = "<!-- one -->"
[[label]]
text = "untagged"
line = 2
column = 12
[[box]]
type = "area"
name = "row"
line = 3
[[report]]
name = "r"
xml_tag = "customers"
[[report.format]]
page_header = [{area = "head"}]
[[report.format.detail]]
name = "rows"
xml_tag = "customer"
query = "select cname from customers where cname < 'C' order by cname"
print = [{area = "row"}]
)toml";

class XmlReports : public ReportTest {
protected:
    XmlReports() {
        make_customers();
        define_report("tagged", tagged);
    }

    std::string run_xml(const std::string& invocation, int expected = 0) {
        const std::string path = directory.path() + "/out.xml";
        EXPECT_EQ(sm_rw_runreport((invocation + " driver=xml overwrite output=" + path).c_str()), expected)
            << (sm_rw_error_message() ? sm_rw_error_message() : "");
        return read_file(path).value_or("<none>");
    }
};

// The page header prints as the first row's output begins, so its empty title stands inside that row.
TEST_F(XmlReports, TaggedNodesAndFieldsBecomeElements) {
    EXPECT_EQ(run_xml("tagged"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<customers>\n"
              "  <customer>\n    <title/>\n    <!-- one -->\n    <name>Anna</name>\n  </customer>\n"
              "  <customer>\n    <!-- one -->\n    <name>Bernd</name>\n  </customer>\n</customers>\n");
}

// A word-wrapped field shown on three lines gives one element with its whole text; as a break field it breaks on
// a difference past its first line.
constexpr const char* noted = R"toml(
kpl = '''
proc heard
    call note(remark)
    return 0
'''
[[field]]
name = "remark"
length = 10
elements = 3
word_wrap = true
xml_tag = "note"
[[box]]
type = "area"
name = "row"
line = 3
[[report]]
name = "r"
xml_tag = "notes"
[[report.format]]
[[report.format.detail]]
xml_tag = "row"
query = "select remark from notes order by remark"
print = [{area = "row"}]
[[report.format.detail.group]]
break_on = "remark"
header = [{kpl_call = "heard()"}]
)toml";

TEST_F(XmlReports, AWordWrappedFieldIsOneElementAndBreaksOnItsWholeText) {
    sql({"sql create table notes (num integer, remark char(40))",
         "sql insert into notes values (1, 'one two three four')",
         "sql insert into notes values (2, 'one two three four')",
         "sql insert into notes values (3, 'one two three five')"});
    define_report("notes", noted);
    const std::string xml = run_xml("notes");
    EXPECT_THAT(xml, testing::HasSubstr("<row>\n    <note>one two three four</note>\n  </row>\n"));
    EXPECT_THAT(xml, testing::HasSubstr("<row>\n    <note>one two three five</note>\n  </row>\n"));
    EXPECT_EQ(xml.find("<note>three"), std::string::npos) << xml;
    EXPECT_EQ(notes, "one two three five one two three four");
}

// Only a node that can have occurrences answers for its XML element, yet a Detail's attributes still reach its
// elements.
TEST_F(XmlReports, ADetailKeepsItsAttributesThoughItDoesNotAnswerForThem) {
    define_report("attributed", R"toml(
[[field]]
name = "cname"
length = 10
xml_tag = "name"
[[box]]
type = "area"
name = "row"
line = 1
[[report]]
name = "r"
xml_tag = "customers"
xml_attributes = 'shop="1"'
[[report.format]]
[[report.format.detail]]
name = "rows"
xml_tag = "customer"
xml_attributes = 'kind="row"'
query = "select cname from customers where cname < 'B'"
print = [{area = "row"}]
)toml");
    ASSERT_EQ(sm_r_window("attributed", 0, 0), 0);
    const int report = sm_prop_id("attributed!r");
    const int detail = sm_prop_id("attributed!rows");
    EXPECT_STREQ(sm_prop_get_str(report, PR_XML_ATTRIBUTES), "shop=\"1\"");
    for (const int property : {PR_XML_TAG, PR_XML_ATTRIBUTES, PR_XML_PREFIX, PR_XML_POSTFIX}) {
        sm_prop_get_str(detail, property);
        EXPECT_EQ(sm_prop_error(), PR_E_NO_HANDLER) << property;
    }
    EXPECT_EQ(sm_prop_set_str(detail, PR_XML_POSTFIX, "<!-- end -->"), 0);
    sm_close_screen();
    EXPECT_EQ(run_xml("attributed"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<customers shop=\"1\">\n"
              "  <customer kind=\"row\">\n    <name>Anna</name>\n  </customer>\n</customers>\n");
}

}  // namespace
}  // namespace kov::test
