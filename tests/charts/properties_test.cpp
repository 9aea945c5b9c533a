#include "objects/properties.h"

#include <gtest/gtest.h>

#include <kov/chart.h>

#include "support/screens.h"
#include "support/session_test.h"
#include "widgets/chart/properties/chart_props.h"
#include "widgets/chart/properties/property_handlers.h"
#include "widgets/chart/properties/sources.h"

namespace kov::test {
namespace {

using namespace std::string_literals;
using Texts = std::vector<std::string>;

TEST(ChartStoredForm, ReadsAndWritesHandWrittenBytes) {
    const std::string title = "\0\6\12Hi\0"s;
    const std::string type = "\0\5\6\0\2"s;
    const std::string sources = "\0\10\2a\0\0b\0"s;
    const std::string unknown = "\0\4\377x"s;

    const chart_props_rec props = chart_props_load("\0\31"s + title + unknown + type + sources);
    EXPECT_EQ(props.text(ChartTag::title), "Hi");
    EXPECT_EQ(props.type(), ChartType::bar);
    EXPECT_EQ(props.stored(ChartTag::value_source).texts, (Texts{"a", "", "b"}));
    EXPECT_EQ(chart_props_save(props), "\0\25"s + title + type + sources);
    EXPECT_EQ(chart_props_save({}), "\0\2"s);
}

TEST(ChartStoredForm, StopsAtABadItemAndRefusesAnOversizedSave) {
    const std::string type = "\0\5\6\0\2"s;
    for (const std::string& bad : {"\0\2\12ab\0"s, "\0\77\12ab\0"s, "\0\6\12abc"s}) {
        EXPECT_EQ(chart_props_save(chart_props_load("\0\15"s + type + bad)), "\0\7"s + type);
    }
    EXPECT_EQ(chart_props_save(chart_props_load("\0\10"s + type)), "\0\2"s);

    chart_props_rec props;
    props.set_text(ChartTag::title, 0, std::string(UINT16_MAX, 'x'));
    EXPECT_FALSE(chart_props_save(props));
}

class ChartProperties : public SessionTest {
protected:
    screen_rec& screen = open_screen(R"(
        [[field]]
        name = "amount"
        elements = 3
        length = 10
        text = ["12.5", "none", "-3"]
        [[box]]
        type = "chart"
        name = "sales"
        line = 4
        lines = 8
        columns = 30
        title = "Sales"
        chart_type = "PV_BAR"
        value_source = ["amount", "=1 2 3"]
        bar_style = ["PV_BAR", "PV_LINE"]
        line_style = ["", "PV_DASHED"]
        y2_axis_label = "Share"
    )");
    ObjectId chart = obj_widget_id_by_name(current_screen_id, "sales");
};

TEST_F(ChartProperties, SurviveTheScreenFileAndFollowTheirSeries) {
    EXPECT_EQ(prop_fetch_str({chart, PR_TITLE}), "Sales");
    EXPECT_EQ(prop_fetch_str({chart, PR_Y2_AXIS_LABEL}), "Share");
    EXPECT_EQ(prop_fetch_str({chart, PR_Y_AXIS_LABEL}), "");
    EXPECT_EQ(prop_fetch_int({chart, PR_LINE_STYLE, 0, 2}), PV_DASHED);

    ASSERT_EQ(prop_store({chart, PR_VALUE_SOURCE, 0, 1}, ""s), 0);
    EXPECT_EQ(prop_fetch_int({chart, PR_LINE_STYLE, 0, 1}), PV_DASHED);
    EXPECT_EQ(prop_fetch_int({chart, PR_BAR_STYLE, 0, 2}), PR_E_INDEX);
    ASSERT_EQ(prop_store({chart, PR_VALUE_SOURCE, 0, 2}, "amount"s), 0);
    EXPECT_EQ(prop_fetch_int({chart, PR_BAR_STYLE, 0, 2}), PV_BAR);
}

TEST_F(ChartProperties, RefuseWhatDoesNotApplyOrIsInvalid) {
    const struct {
        int property;
        int index;
        PropValue value;
        int result;
    } cases[] = {
        {PR_PIE_DIAMETER, 0, "40"s, PR_E_NO_HANDLER},
        {PR_DEPTH, 0, "5"s, PR_E_NO_HANDLER},
        {PR_LINE_WIDTH, 1, "2"s, PR_E_NO_HANDLER},
        {PR_LEGEND_X_POSITION, 0, "5"s, PR_E_NO_HANDLER},
        {PR_LEGEND, 0, "x"s, PR_E_INDEX},
        {PR_VALUE_SOURCE, 4, "=1"s, PR_E_INDEX},
        {PR_VALUE_SOURCE, 3, "nothing"s, PR_E_VALUE},
        {PR_VALUE_SOURCE, 3, "=,1|2"s, PR_E_VALUE},
        {PR_LINE_WIDTH, 2, "1.5"s, PR_E_VALUE},
        {PR_TEXT_SIZE, 0, "101"s, PR_E_VALUE},
        {PR_X_TICK_MAJOR_INCREMENT, 0, "0"s, PR_E_VALUE},
        {PR_BAR_CHART_TYPE, 0, 13, PR_E_VALUE},
        {PR_Y_AXIS_MINIMUM, 0, "-1e3"s, 0},
        {PR_DATA_VALUE_LOCATION, 1, PV_OUT, 0},
    };
    for (const auto& [property, index, value, result] : cases) {
        EXPECT_EQ(prop_store({chart, property, 0, index}, value), result) << prop_name_of(property);
    }
    EXPECT_EQ(chart_text_problem(screen, ChartTag::pie_start_angle, "360"), "Entry must be between 0 and 359");
}

TEST_F(ChartProperties, SourcesGiveNumbersAndLabels) {
    EXPECT_EQ(chart_source_numbers(screen, "amount"), (Texts{"12.5", "?", "-3"}));
    EXPECT_EQ(chart_source_numbers(screen, "=-1  2"), (Texts{"-1", "2"}));
    EXPECT_EQ(chart_source_texts(screen, "=;North America;;Asia"), (Texts{"North America", "", "Asia"}));
}

}  // namespace
}  // namespace kov::test
