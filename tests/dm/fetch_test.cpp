#include <cstring>

#include <kov/dm_data.h>

#include "dm/data/targets.h"
#include "dm/dm_test.h"
#include "dm/driver_calls.h"
#include "menus/arrays/scroll_rec.h"
#include "runtime/files.h"
#include "runtime/text.h"
#include "support/screens.h"

namespace kov::test {
namespace {

// Query files are text files, whose line ends differ between systems.
std::string text_of(std::string_view path) { return replace_all(read_file(path).value_or("?"), "\r", ""); }

class FetchTest : public ConnectedDmTest {
protected:
    FetchTest() {
        open_screen(R"(field = [
            {name = "id", line = 0, column = 0, length = 4, elements = 4},
            {name = "name", line = 0, column = 6, length = 6, elements = 4, null_text = "NULL"},
            {name = "many", line = 0, column = 14, length = 7, elements = 2, max_occurrences = "unlimited"},
            {name = "lines", line = 5, column = 0, length = 30, elements = 3},
            {name = "whole", line = 9, column = 0, length = 8, c_type = "FT_INT"},
            {name = "price", line = 10, column = 0, length = 10, amount_format = "$"},
            {name = "hex", line = 11, column = 0, length = 8, c_type = "FT_HEX"},
            {name = "day", line = 12, column = 0, length = 10, date_format = "n%0d.%0m.%4y"},
            {name = "right", line = 16, column = 0, length = 8, justification = "PV_RIGHT"},
            {name = "pin", line = 15, column = 0, length = 6, elements = 2, attribute = "BLANK"},
            {name = "essay", type = "multiline_text", line = 13, column = 0, length = 8, elements = 2, max_occurrences = 9, word_wrap = true},
        ])");
        one.results = {{{"id", "name"}, {{"1", "ABC"}, {"2", "AB"}, {"3", "AB"}}}};
    }
    ~FetchTest() override {
        dm_set_max_fetches(1000);
        dm_fetch_marks_hook = nullptr;
        dm_dbms("binary");
    }

    static inline const std::string select = "sql select * from t";

    // The next results have one column of that type, which holds these bytes.
    void serve(const std::string& target, int type, const std::string& bytes) {
        one.results = {{{target}, {{""}}}};
        one.replaced[DM_OP_DESCRIBE_COLUMN] = [=, this] {
            one.serve(DM_OP_DESCRIBE_COLUMN);
            dm_parameters().type = type;
            dm_parameters().index = static_cast<int>(bytes.size()) + (type == DM_TYPE_BINARY ? 5 : 0);
            return 0;
        };
        one.replaced[DM_OP_COLUMN_DATA] = [=] {
            auto& column = *static_cast<dm_column_rec*>(dm_parameters().object);
            if (column.data) bytes.copy(static_cast<char*>(column.data), bytes.size());
            if (column.long_lengths) column.long_lengths[0] = static_cast<int>(bytes.size());
            return 0;
        };
    }

    std::string fetched(const std::string& target, int type, const std::string& bytes) {
        serve(target, type, bytes);
        dbms({select});
        return sm_n_fptr(target.c_str());
    }

    template <typename Number>
    static std::string bytes_of(Number value) {
        return {reinterpret_cast<const char*>(&value), sizeof value};
    }
};

TEST_F(FetchTest, ColumnsFillTheArraysOfTheirNamesAndNullStaysApartFromEmpty) {
    sm_i_putfield("id", 4, "old");
    one.results = {{{"id", "name", "unknown"}, {{"1", "too long", "x"}, {"2", std::nullopt, "x"}, {"3", "", "x"}}}};
    EXPECT_EQ(code_of(select), DM_NO_MORE_ROWS);
    EXPECT_EQ(dm_var_get_int(DmVariable::row_count), 3);
    EXPECT_EQ(values_of("id"), "1,2,3");
    EXPECT_STREQ(sm_i_fptr("name", 1), "too lo");
    EXPECT_EQ(sm_i_null("name", 2), 1);
    EXPECT_EQ(sm_i_null("name", 3), 0);
}

TEST_F(FetchTest, WithoutAnyTargetNothingIsFetched) {
    one.results = {FakeDriver::numbers("unknown", 3)};
    EXPECT_EQ(code_of(select), 0);
    EXPECT_EQ(one.count(DM_OP_FETCH), 0);
}

TEST_F(FetchTest, ShapingStatementsChooseTargetsAndRows) {
    const struct {
        const char* statement;
        const char* undo;
        const char* target;
        const char* values;
    } cases[] = {
        {"alias many", "alias", "many", "1,2,3"},
        {"alias -, many", "alias", "many", "ABC,AB,AB"},
        {"alias name many", "alias", "many", "ABC,AB,AB"},
        {"alias , 'many'", "alias", "many", "ABC,AB,AB"},
        {"start 2", "start", "id", "2,3"},
        {"occur 3", "occur", "id", "2,3,1,2"},
        {"occur 2 max 1", "occur", "id", "2,1,1,2"},
        {"unique name", "unique", "name", "ABC,AB"},
        {"column_names , many", "column_names", "many", "name,AB,AB"},
    };
    for (const auto& [statement, undo, target, values] : cases) {
        dbms({statement, select, undo});
        EXPECT_EQ(values_of(target), values) << statement;
    }
}

TEST_F(FetchTest, DescribedColumnsTakeThePlaceOfTheDriversOwn) {
    one.results = {{{"x", "name"}, {{"1", "ABC"}, {"2", "AB"}}}};
    one.replaced[DM_OP_DESCRIBE_TYPE] = [] {
        if (text_view(static_cast<const char*>(dm_parameters().object)) == "char") dm_parameters().type = DM_TYPE_CHAR;
        return 0;
    };
    // The second entry is left to the driver; a type the driver does not know leaves the column to it as well.
    dbms({"describe id char 4 y ? -1", select});
    EXPECT_EQ(values_of("id"), "1,2");
    EXPECT_EQ(values_of("name"), "ABC,AB");

    sm_i_putfield("id", 1, "old");
    sm_i_putfield("id", 2, "");
    dbms({"describe id money 4 name", select});
    EXPECT_EQ(values_of("id"), "old");
    dbms({"describe", select});
    EXPECT_EQ(values_of("id"), "old");
    EXPECT_EQ(code_of("describe id char 4 name ?  "), 0);
}

TEST_F(FetchTest, MalformedShapingIsRefused) {
    expect_codes({{"alias id[2]", DM_BAD_ARGS},
                  {"alias a b c", DM_BAD_ARGS},
                  {"alias 'open", DM_BAD_ARGS},
                  {"column_names a b", DM_BAD_ARGS},
                  {"occur 3 max 0", DM_BAD_ARGS},
                  {"occur 3 5", DM_KEYWORD},
                  {"occur 3 max", DM_KEYWORD},
                  {"occur max", 0},
                  {"occur 3.7 max 2", 0},
                  {"occur 3x", DM_KEYWORD},
                  {"occur", 0},
                  {"catquery to", DM_ARGS_NEEDED},
                  {"catquery nobody to lines", DM_NO_CURSOR},
                  {"catquery to nowhere", SM_FNUM},
                  {"catquery to lines separator x", SM_QUOTE},
                  {"catquery to lines sideways", DM_KEYWORD},
                  {"redirect to no/such/file", SM_NOFILE}});
}

TEST_F(FetchTest, InCompatibilityModeSuppressionGoesByNumberForAllCursors) {
    enter_compatibility_mode();
    dbms({"supreps 2, id", select, "supreps"});
    EXPECT_EQ(values_of("name"), "ABC,AB");
}

TEST_F(FetchTest, AnUnlimitedArrayTakesTheMaximumAndShrinksAgain) {
    one.results = {FakeDriver::numbers("many", 100000)};
    dbms({select});
    EXPECT_EQ(sm_n_num_occurs("many"), 1000);

    EXPECT_EQ(dm_set_max_rows_per_fetch(5000), 1000);
    dm_set_max_fetches(100000);
    one.calls.clear();
    dbms({select});
    EXPECT_STREQ(sm_i_fptr("many", 100000), "100000");
    EXPECT_EQ(one.count(DM_OP_FETCH), 100);

    one.results = {FakeDriver::numbers("many", 3)};
    dbms({select});
    EXPECT_EQ(field_named("many").scroll->item_count, 3);
}

// The occurrences that a fetch empties for its rows are not the array's own: only the rows fetched are asked for, and
// a grid that comes to fewer rows can let go of the rest. Before, the emptied rows counted as written, and a grid
// turned into them as blank rows. Occurrences written beyond the emptied range stay asked for.
TEST_F(FetchTest, OnlyTheRowsFetchedAreAskedFor) {
    one.results = {FakeDriver::numbers("many", 1)};
    dbms({select});
    EXPECT_EQ(field_named("many").scroll->asked_count, 1);

    for (int occurrence = 1; occurrence <= 6; ++occurrence) sm_i_putfield("many", occurrence, "x");
    one.results = {FakeDriver::numbers("many", 1)};
    dbms({"occur 2 max 2", select, "occur"});
    EXPECT_EQ(values_of("many"), "x,1,,x,x,x");
    EXPECT_EQ(field_named("many").scroll->asked_count, 6);
}

TEST_F(FetchTest, ValuesTakeTheFormOfTheirTarget) {
    EXPECT_EQ(fetched("lines", DM_TYPE_DOUBLE, bytes_of(12.50)), "12.5");
    EXPECT_EQ(fetched("lines", DM_TYPE_DOUBLE, bytes_of(300.0)), "300");
    EXPECT_EQ(fetched("lines", DM_TYPE_DOUBLE, bytes_of(1e300)).size(), 30u);
    EXPECT_EQ(fetched("lines", DM_TYPE_SHORT, bytes_of(short{-7})), "-7");
    EXPECT_EQ(fetched("lines", DM_TYPE_FLOAT, bytes_of(-0.1f)), "-0.1000000015");
    EXPECT_EQ(fetched("whole", DM_TYPE_DOUBLE, bytes_of(2.6)), "3");
    EXPECT_EQ(fetched("whole", DM_TYPE_DOUBLE, bytes_of(2.5)), "2");
    EXPECT_EQ(fetched("price", DM_TYPE_INT, bytes_of(1234)), "$1,234.00");
    EXPECT_EQ(fetched("price", DM_TYPE_CHAR, "5.5"), "$5.50");
    EXPECT_EQ(fetched("hex", DM_TYPE_BINARY, std::string("\0\xAB", 2)), "00AB");
    // A right-justified field loses the text's trailing blanks only.
    EXPECT_EQ(fetched("right", DM_TYPE_CHAR, "ab\t  "), "ab\t");

    one.replaced[DM_OP_DATE_FROM_NATIVE] = [] {
        std::memcpy(dm_parameters().object, dm_parameters().text, sizeof(dm_date_rec));
        return 0;
    };
    EXPECT_EQ(fetched("day", DM_TYPE_DATE, bytes_of(dm_date_rec{0, 0, 0, 29, 1, 124, 0, 0, 0})), "29.02.2024");
}

TEST_F(FetchTest, AWordWrappedFieldTakesOneRowWhole) {
    one.results = {{{"essay"}, {{"one two three four"}, {"second"}}}};
    EXPECT_EQ(code_of(select), 0);
    EXPECT_EQ(ref_get_whole_text(*ref_resolve("essay")), "one two three four");
}

TEST_F(FetchTest, ALargeBinaryValueKeepsItsLengthThroughTheScrollFile) {
    const std::string bytes = std::string(70000, '\0') + "end";
    serve("buffer", DM_TYPE_BINARY, bytes);
    dbms({"binary buffer(80000)", "store file", select});
    dm_bin_delete_occur("buffer", 1);
    dbms({"continue_top"});
    ASSERT_EQ(dm_bin_get_dlength("buffer", 1), bytes.size());
    EXPECT_EQ(std::memcmp(dm_bin_get_occur("buffer", 1), bytes.data(), bytes.size()), 0);
}

TEST_F(FetchTest, AFailedBindingReadsAsLackOfMemory) {
    one.fail(DM_OP_BIND_COLUMN);
    EXPECT_EQ(code_of(select), SM_MALLOC);
}

TEST_F(FetchTest, ASecretLeavesNoRowBehindInTheBuffers) {
    one.results = {{{"pin"}, {{"1234"}, {"5678"}}}};
    dbms({select});
    EXPECT_EQ(values_of("pin"), "1234,5678");

    const dm_column_rec& column = *dm_current_cursor()->columns;
    ASSERT_EQ(dm_current_cursor()->rows_per_fetch, 2);
    const std::string_view buffer(static_cast<const char*>(column.data),
                                  2 * static_cast<std::size_t>(column.row_length));
    EXPECT_EQ(buffer.find_first_not_of('\0'), std::string_view::npos);
}

TEST_F(FetchTest, MarksSetTheValidatedBit) {
    dm_fetch_marks_hook = [](const field_rec& field) {
        return FetchMarks{.set_valid = &field == &field_named("id"), .validate = &field == &field_named("name")};
    };
    dbms({select});
    EXPECT_EQ(sm_i_bitop("id", 2, BIT_TST, N_VALIDED), 1);
    EXPECT_EQ(sm_i_bitop("name", 2, BIT_TST, N_VALIDED), 1);
    EXPECT_EQ(sm_i_bitop("id", 4, BIT_TST, N_VALIDED), 0);
}

TEST_F(FetchTest, RowsGoToAlignedFiles) {
    const std::string long_name = std::string(120, 'n');
    dbms({"catquery to file " + long_name, select});
    EXPECT_EQ(text_of(long_name), "id    name  \n----  ------\n1     ABC\n2     AB\n3     AB\n");
    EXPECT_EQ(values_of("id"), "");

    dbms({"catquery to filename 'b' heading off separator ','", "format '%1', '%2'", select});
    EXPECT_EQ(text_of("b"), "1,AB\n2,AB\n3,AB\n");

    dbms({"redirect to c tee", "unique 2", select});
    EXPECT_EQ(text_of("c"), "id    name  \n----  ------\n1     ABC\n2     AB\n3     \n");
    EXPECT_EQ(values_of("name"), "ABC,AB");
}

TEST_F(FetchTest, ALineEndsAfterItsLastValueLessItsTrailingBlanks) {
    one.results = {{{"id", "name"}, {{"4", "AB\t "}}}};
    dbms({"catquery to file d heading off", select});
    EXPECT_EQ(text_of("d"), "4     AB\t\n");
}

TEST_F(FetchTest, AFormatGivesOnlyFlagsWidthAndPrecisionToPrintf) {
    serve("amount", DM_TYPE_DOUBLE, bytes_of(1.5));
    for (const auto& [format, line] :
         {std::pair("%8.2", "    1.50\n"), {"%-6.1f", "1.5\n"}, {"%s%n", "\n"}, {"%2000", "\n"}}) {
        dbms({"catquery to file a heading off", std::string("format '") + format + "'", select});
        EXPECT_EQ(text_of("a"), line) << format;
    }
}

TEST_F(FetchTest, RowsGoIntoOneFieldBelowTheirHeading) {
    dbms({"catquery to lines heading on separator '|'", select});
    EXPECT_EQ(values_of("lines"), "id  |name,1   |ABC,2   |AB");
    dbms({"continue"});
    EXPECT_EQ(values_of("lines"), "id  |name,3   |AB");
}

#ifdef __linux__
TEST_F(FetchTest, AFullDiskFailsTheStatement) {
    dbms({"redirect to /dev/full"});
    EXPECT_EQ(code_of(select), SM_FILEIO);
}
#endif

}  // namespace
}  // namespace kov::test
