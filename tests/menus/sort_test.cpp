#include <random>

#include <kov/properties.h>
#include <kov/screens.h>

#include "array_test.h"
#include "kpl/functions/registry.h"

namespace kov::test {
namespace {

using testing::ElementsAre;

class SortTest : public SessionTest {
protected:
    int sort(const std::string& settings, const Texts& texts, const std::string& module = "") {
        open_screen("kpl = '''\n" + module + "'''\n" + synchronised_source("length = 10\n" + settings));
        put_all("a", texts);
        fill("b", static_cast<int>(texts.size()));
        return sm_obj_sort(sm_prop_id("a"), 1);
    }

    int sort_by(int (*function)(const char*, const char*), const Texts& texts) {
        install_functions(HookKind::control, {hook_row("compare", function)});
        return sort("sort_order = 'PV_CUSTOM'\nsort_order_func = 'compare'", texts);
    }
};

TEST_F(SortTest, AmountsSortByValue) {
    EXPECT_EQ(sort("sort_order = 'PV_NUMERIC'\namount_format = '$#,##0.00'", {"$1,200.00", "$90.00", "-$5.00"}), 0);
    EXPECT_THAT(all_texts("b"), ElementsAre("b3", "b2", "b1"));
}

TEST_F(SortTest, DatesSortByTimeWithBadOnesFirst) {
    EXPECT_EQ(sort("sort_order = 'PV_DATE_TIME'\ndate_format = '%0d.%0m.%4y'", {"01.02.2021", "31.12.2020", "soon"}),
              0);
    EXPECT_THAT(all_texts("a"), ElementsAre("soon", "31.12.2020", "01.02.2021"));
}

TEST_F(SortTest, AKplProcedureGetsTheTextsUnharmed) {
    const std::string module = "proc by_length(x, y)\nreturn 2 * (@length(x) - @length(y))\n";
    EXPECT_EQ(
        sort("sort_order = 'PV_CUSTOM'\nsort_order_func = 'by_length'", {"\":b\\\")", "::::", "12345", "x"}, module),
        0);
    EXPECT_THAT(all_texts("b"), ElementsAre("b4", "b2", "b3", "b1"));
    EXPECT_THAT(messages, testing::IsEmpty());
}

TEST_F(SortTest, MinusOneIsAnErrorThatEndsTheComparisons) {
    static int calls = 0;
    EXPECT_EQ(sort_by([](const char*, const char*) { return ++calls == 2 ? -1 : 1; }, {"d", "c", "b", "a"}),
              PR_E_SORT_COMPARISON);
    EXPECT_EQ(calls, 2);
    EXPECT_THAT(all_texts("a"), ElementsAre("d", "c", "b", "a"));
    EXPECT_THAT(messages, testing::IsEmpty());
}

TEST_F(SortTest, AnInconsistentFunctionStillKeepsEveryRowWhole) {
    Texts texts;
    for (int row = 1; row <= 100; ++row) texts.push_back("b" + std::to_string(row));
    static std::mt19937 random;
    EXPECT_EQ(sort_by([](const char*, const char*) { return static_cast<int>(random() % 2); }, texts), 0);
    EXPECT_THAT(all_texts("a"), testing::UnorderedElementsAreArray(texts));
    EXPECT_EQ(all_texts("a"), all_texts("b"));
}

TEST_F(SortTest, AFunctionThatClosesTheScreenEndsTheSort) {
    open_screen("lines = 20\ncolumns = 60");
    EXPECT_EQ(sort_by([](const char*, const char*) { return sm_close_window() + 2; }, {"b", "a"}),
              PR_E_SORT_COMPARISON);
}

TEST_F(SortTest, UnusableOrdersAreReported) {
    const std::pair<const char*, int> cases[] = {{"sort_order = 'PV_CUSTOM'", PR_E_SORT_FUNCTION},
                                                 {"sort_order = 'PV_NUMERIC'", PR_E_SORT_FORMAT},
                                                 {"sort_order = 'PV_DATE_TIME'", PR_E_SORT_FORMAT}};
    for (const auto& [settings, error] : cases) EXPECT_EQ(sort(settings, {"2", "1"}), error) << settings;
    EXPECT_EQ(messages.size(), std::size(cases));
}

}  // namespace
}  // namespace kov::test
