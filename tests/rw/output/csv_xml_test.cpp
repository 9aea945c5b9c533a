// CSV quoted field by field, and XML that follows the report's structure.
#include <gmock/gmock.h>

#include "rw/output/csv_xml_reports.h"

namespace kov::test {
namespace {

TEST_F(CsvAndXml, CsvIsOneLinePerBandQuotedWhereItMustBe) {
    write_csv();
    EXPECT_EQ(contents("r.csv"), "name,city,note\r\nO'Brien,Oslo,\"\"\"no\"\", \"\r\n\"Smith, J\",,\"o\rk\"\r\n");
}

TEST_F(CsvAndXml, XmlHasAnElementForEachTaggedNodeAndField) {
    write_xml();
    EXPECT_EQ(contents("r.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- list -->\n<customers>\n"
              "  <city>\n    <name>Smith &amp; &lt;Sons&gt;</name>\n  </city>\n"
              "  <city>\n    <name>Jones</name>\n  </city>\n"
              "  <name>a long note</name>\n  <logo/>\n</customers>\n<!-- end -->\n");
}

TEST_F(CsvAndXml, XmlWithoutAFileIsRefused) {
    request.driver = "xml";
    EXPECT_EQ(rw_output_open(nullptr, request), nullptr);
    EXPECT_THAT(rw_error_last_text(),
                testing::HasSubstr("An output file must be specified when using the XML driver."));
}

}  // namespace
}  // namespace kov::test
