#include <kov/fields.h>
#include <kov/screens.h>

#include "rw/report_fixture.h"
#include "support/screens.h"

namespace kov::test {
namespace {

std::string field(const std::string& name, int line, const std::string& more = "") {
    return "[[field]]\nname = '" + name + "'\nline = " + std::to_string(line) + "\ncolumn = 0\nlength = 20\n" + more;
}

// The report wizard's helpers, called from KPL on the screen it builds.
class ReportWizard : public ReportTest {
protected:
    void open(const std::string& names) {
        std::string source;
        int line = 0;
        for (size_t start = 0; start < names.size();) {
            const size_t end = std::min(names.find(' ', start), names.size());
            source += field(names.substr(start, end - start), line++);
            start = end + 1;
        }
        // Two synchronised arrays of three rows, six occurrences each, below them.
        const std::string array = "elements = 3\nmax_occurrences = 6\n";
        source += field("a", 20, array) + field("b", 24, array) + "[[sync]]\nmembers = ['a', 'b']\n";
        open_screen(source, "wizard");
    }
};

TEST_F(ReportWizard, NamesAreBuiltFromTheTextsAndAnsweredOnlyWhenTheScreenHasThem) {
    open("abc LAbc Iabc Vabc Tab_cd Hab Tabcdefghijkopq_x Tab_abcdefghijkopq");
    const struct {
        const char* call;
        const char* name;  // none: the call answers nothing
    } cases[] = {
        {"wz_widget_field(\"abc\")", "abc"},
        {"wz_widget_field(\"abd\")", nullptr},
        {"wz_widget_label(\"abc\")", "LAbc"},
        {"wz_widget_label(\"abd\")", nullptr},
        {"wz_widget_index(\"abc\")", "Iabc"},
        {"wz_widget_tv(\"abc\")", "Vabc"},
        {"wz_widget_history(\"ab\", \"cd\")", "Tab_cd"},
        {"wz_widget_history(\"ab\", \"\")", "Hab"},
        {"wz_widget_total(\"abcdefghijklmnopq\", \"x\")", "Tabcdefghijkopq_x"},
        {"wz_widget_total(\"ab\", \"abcdefghijklmnopq\")", "Tab_abcdefghijkopq"},
        {"wz_widget_total(\"ab\", \"ce\")", nullptr},
        // The graph's name is its own, whatever the text given: this screen has none.
        {"wz_widget_graph(\"abc\")", nullptr},
    };
    for (const auto& each : cases) {
        const std::string answer = output_of("vars name\nname = " + std::string(each.call) +
                                             "\nif name == \"\"\n  call note(\"none\")\nelse\n  call note(name)\n");
        EXPECT_EQ(answer, each.name ? each.name : "none") << each.call;
    }
    sm_close_screen();
    open("proto_chart");
    EXPECT_EQ(output_of("call note(wz_widget_graph(\"abc\"))\n"), "proto_chart");
    sm_close_screen();
}

TEST_F(ReportWizard, LabelsSortIntoRowsAndFetchPageByPage) {
    open("x");
    const auto put = [](std::initializer_list<const char*> texts) {
        int occurrence = 0;
        for (const char* text : texts) {
            ++occurrence;
            sm_i_putfield("a", occurrence, text);
            sm_i_putfield("b", occurrence, (std::string("b") + text).c_str());
        }
    };
    const auto texts = [](const char* name, int count) {
        std::string all;
        for (int occurrence = 1; occurrence <= count; ++occurrence) {
            const char* text = sm_i_fptr(name, occurrence);
            all += (occurrence > 1 ? "," : "") + std::string(text ? text : "");
        }
        return all;
    };
    // Three rows of two columns: what ran down the columns runs along the rows, in every array of the group.
    put({"1", "2", "3", "4", "5", "6"});
    EXPECT_EQ(output_of("call note(wz_sort_labels(\"a\"))\n"), "0");
    EXPECT_EQ(texts("a", 6), "1,3,5,2,4,6");
    EXPECT_EQ(texts("b", 6), "b1,b3,b5,b2,b4,b6");

    // Three rows a page: the first call shows the first page, each further one the next; past the last the
    // paging starts again.
    put({"1", "2", "3", "4", "5", "6"});
    EXPECT_EQ(output_of("call note(wz_fetch_labels(\"a\"))\n"), "0");
    EXPECT_EQ(texts("a", 3), "1,2,3");
    EXPECT_EQ(output_of("call note(wz_fetch_labels(\"a\"))\n"), "0");
    EXPECT_EQ(texts("a", 3), "4,5,6");
    EXPECT_EQ(texts("b", 3), "b4,b5,b6");
    EXPECT_EQ(output_of("call note(wz_fetch_labels(\"a\"))\n"), "3");
    EXPECT_EQ(texts("a", 3), ",,");
    EXPECT_EQ(output_of("call note(wz_fetch_labels(\"a\"))\n"), "0");
    // A name that is no field ends the paging too.
    EXPECT_EQ(output_of("call note(wz_fetch_labels(\"nosuch\"))\n"), "-1");
    put({"1", "2", "3", "4", "5", "6"});
    EXPECT_EQ(output_of("call note(wz_fetch_labels(\"a\"))\n"), "0");
    EXPECT_EQ(texts("a", 3), "1,2,3");
    sm_close_screen();
}

}  // namespace
}  // namespace kov::test
