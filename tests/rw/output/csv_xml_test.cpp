// CSV that sqlite3 loads, and XML documents that libxml2 accepts.
#include <gmock/gmock.h>

#include <cstdlib>

#include "rw/output/output_fixture.h"

namespace kov::test {
namespace {

using testing::HasSubstr;

class CsvAndXml : public OutputTest {
protected:
    static std::string run(const std::string& command) {
        const int code = std::system((command + " > cmd.out 2>&1").c_str());
        return std::to_string(code) + ":" + read_file("cmd.out").value_or("");
    }
};

TEST_F(CsvAndXml, CsvQuotesWhatItMustAndSqliteLoadsIt) {
    ASSERT_TRUE(open("csv", "r.csv", page(10)));
    line({{0, "name"}, {20, "city"}, {30, "note"}});
    line({{0, "O'Brien"}, {20, "Oslo"}, {30, "\"no\", "}});
    // An empty field keeps its column.
    rw_output_put_item(out, text_item(0, "Smith, J"));
    auto empty = text_item(20, "");
    empty->width = 1000;
    rw_output_put_item(out, std::move(empty));
    rw_output_put_item(out, text_item(30, "ok"));
    rw_output_line(out, nullptr, 100);
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(contents("r.csv"), "name,city,note\r\nO'Brien,Oslo,\"\"\"no\"\", \"\r\n\"Smith, J\",,ok\r\n");
    EXPECT_EQ(run("sqlite3 :memory: '.import --csv r.csv t' 'select name, city, note from t order by rowid'"),
              "0:O'Brien|Oslo|\"no\", \nSmith, J||ok\n");
}

TEST_F(CsvAndXml, XmlFollowsTheStructureAndIsWellFormed) {
    const rw_xml_info root{.tag = "customers", .prefix = {"<!-- list -->"}, .suffix = {"<!-- end -->"}};
    const rw_xml_info city{.tag = "city"};
    const rw_xml_info name{.tag = "name"};
    const rw_xml_info logo{.tag = "logo"};
    ASSERT_TRUE(open("xml", "r.xml", page(10)));
    EXPECT_EQ(rw_output_capability(out, DeviceInquiry::structured), 1);
    rw_output_operation(out, const_cast<rw_xml_info*>(&root), DriverOp::subreport);
    rw_output_operation(out, const_cast<rw_xml_info*>(&root), DriverOp::node_enter);  // the root: nothing
    for (std::string_view customer : {"Smith & <Sons>", "Jones"}) {
        rw_output_operation(out, const_cast<rw_xml_info*>(&city), DriverOp::node_enter);
        auto item = text_item(0, customer);
        item->xml = &name;
        rw_output_put_item(out, std::move(item));
        rw_output_line(out, nullptr, 100);
        rw_output_operation(out, const_cast<rw_xml_info*>(&city), DriverOp::node_leave);
    }
    // A word-wrapped field is written once, whole.
    auto first = text_item(0, "a long");
    first->xml = &name;
    first->text()->word_wrapped = true;
    first->text()->occurrence = 1;
    first->text()->whole_text = "a long note";
    auto second = text_item(0, "note");
    second->xml = &name;
    second->text()->word_wrapped = true;
    second->text()->occurrence = 2;
    rw_output_put_item(out, std::move(first));
    rw_output_line(out, nullptr, 100);
    rw_output_put_item(out, std::move(second));
    rw_output_line(out, nullptr, 100);
    auto picture = std::make_unique<rw_output_item>();
    picture->flags = rw_item_flag::picture;
    picture->width = picture->printed_width = 100;
    picture->data = rw_picture_data{.name = "logo.png"};
    picture->xml = &logo;
    rw_output_put_item(out, std::move(picture));
    rw_output_line(out, nullptr, 100);
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(contents("r.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- list -->\n<customers>\n"
              "  <city>\n    <name>Smith &amp; &lt;Sons&gt;</name>\n  </city>\n"
              "  <city>\n    <name>Jones</name>\n  </city>\n"
              "  <name>a long note</name>\n  <logo/>\n</customers>\n<!-- end -->\n");
    EXPECT_EQ(run("xmllint --noout r.xml"), "0:");
}

TEST_F(CsvAndXml, XmlWithoutAFileIsRefused) {
    request.driver = "xml";
    EXPECT_EQ(rw_output_open(nullptr, request), nullptr);
    EXPECT_THAT(rw_error_last_text(), HasSubstr("An output file must be specified when using the XML driver."));
}

}  // namespace
}  // namespace kov::test
