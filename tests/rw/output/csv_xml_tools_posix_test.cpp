// The files as the tools that users load them with see them: sqlite3 imports the CSV, xmllint checks the XML.
#include <cstdlib>

#include "rw/output/csv_xml_reports.h"

namespace kov::test {
namespace {

std::string run(const std::string& command) {
    const int code = std::system((command + " > cmd.out 2>&1").c_str());
    return std::to_string(code) + ":" + read_file("cmd.out").value_or("");
}

TEST_F(CsvAndXml, Sqlite3ImportsTheCsvRowForRow) {
    write_csv();
    EXPECT_EQ(run("sqlite3 :memory: '.import --csv r.csv t' 'select name, city, note from t order by rowid'"),
              "0:O'Brien|Oslo|\"no\", \nSmith, J||o\rk\n");
}

TEST_F(CsvAndXml, XmllintFindsTheXmlWellFormed) {
    write_xml();
    EXPECT_EQ(run("xmllint --noout r.xml"), "0:");
}

}  // namespace
}  // namespace kov::test
