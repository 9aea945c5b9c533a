// Values on their way into the database: bound, as literals, and as BINARY variables and BLOBs.
#include <cstring>

#include <kov/dm_data.h>

#include "dm/data/blobs.h"
#include "dm/dm_test.h"
#include "dm/driver_calls.h"
#include "runtime/format.h"
#include "runtime/text.h"
#include "support/screens.h"

namespace kov::test {
namespace {

class ValuesTest : public ConnectedDmTest {
protected:
    ValuesTest() {
        open_screen(R"(field = [
            {name = "name", line = 0, column = 0, length = 9, text = "O'Brien"},
            {name = "absent", line = 1, column = 0, length = 9, null_text = "none"},
            {name = "count", line = 2, column = 0, length = 9, c_type = "FT_INT"},
            {name = "price", line = 3, column = 0, length = 10, amount_format = "$", text = "$1,234.50"},
            {name = "hex", line = 4, column = 0, length = 8, c_type = "FT_HEX", text = "416b"},
            {name = "day", line = 5, column = 0, length = 10, date_format = "n%0d.%0m.%4y", text = "29.02.2024"},
            {name = "list", line = 6, column = 0, length = 4, elements = 3, text = ["a", "", "c"]},
            {name = "essay", type = "multiline_text", line = 10, column = 0, length = 8, elements = 2, max_occurrences = 9, word_wrap = true},
        ])");
        sm_n_putfield("absent", "");
        one.replaced[DM_OP_BIND_PARAMETER] = [this] { return note_parameter(); };
        one.replaced[DM_OP_DATE_TO_LITERAL] = one.replaced[DM_OP_DATE_TO_NATIVE] = write_date;
    }
    ~ValuesTest() override {
        dm_convert_empty(0);
        dm_dbms("binary");
    }

    static int write_date() {
        dm_param_block& block = dm_parameters();
        const auto& date = *static_cast<dm_date_rec*>(block.object);
        const std::string text =
            format_text("%d-%d-%d/%d", date.year + DM_YEAR_BASE, date.month + 1, date.day, date.hour);
        block.value = static_cast<int>(copy_text({block.text, dm_scratch_size}, text));
        return 0;
    }

    int note_parameter() {
        const auto& parameter = *static_cast<dm_bind_rec*>(dm_parameters().object);
        const auto* value = static_cast<const char*>(parameter.value);
        bound += format_text("<%x %d %s>", parameter.type, parameter.length, value);
        return 0;
    }

    // The parameters as "<type length value>", with the type in hexadecimal.
    std::string bind(const std::string& markers, const std::string& values) {
        bound.clear();
        EXPECT_EQ(dm_dbms_noexp(("declare k cursor for call " + markers).c_str()), 0);
        dbms({"with cursor k execute using " + values});
        return bound;
    }

    std::string prepared(const std::string& statement) {
        dm_dbms_noexp(("declare k cursor for " + statement).c_str());
        return dm_cursor_find("k")->statement;
    }

    std::string expanded(const std::string& text) {
        dbms({"sql update " + text});
        return one.last(DM_OP_EXECUTE_IMMEDIATE).substr(one.last(DM_OP_EXECUTE_IMMEDIATE).find("update") + 7);
    }

    std::string bound;
};

TEST_F(ValuesTest, MarkersAreRewrittenForTheEngine) {
    EXPECT_EQ(prepared("x :a, ':b', 12:30, t:u"), "x :a, ':b', 12:30, t:u");
    EXPECT_EQ(dm_cursor_find("k")->bind_count, 1);

    one.engine().bind_name_limit = 8;
    EXPECT_EQ(prepared("x :a, :customer_name."), "x :a, :zz_1          ");

    one.engine().named_markers = false;
    one.engine().bind_marker = '?';
    EXPECT_EQ(prepared("x :abc, ?, '?'"), "x ?   , ?, '?'");
    EXPECT_EQ(dm_cursor_find("k")->bind_count, 2);
    EXPECT_NE(dm_dbms_noexp("declare k cursor for x :"), 0);
}

TEST_F(ValuesTest, EachKindOfValueIsBoundInItsOwnForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"name", "<2 8 O'Brien>"},      {"'it\\'s'", "<2 5 it's>"}, {"-12", "<3 4 -12>"},
        {"1.5", "<8 4 1.5>"},           {"absent", "<22 0 >"},      {"count", "<3 0 >"},
        {"price", "<11 7 1234.50>"},    {"hex", "<14 2 Ak>"},       {"day", "<12 11 2024-2-29/0>"},
        {"list", "<2 4 a c>"},          {"list[3]", "<2 2 c>"},     {"'%' ## name", "<2 9 %O'Brien>"},
        {"@bi(absent)[-1]", "<22 0 >"},
    };
    for (const auto& [value, parameter] : cases) EXPECT_EQ(bind(":a", value), parameter) << value;

    // A date field that holds no date gives none; an engine that takes an empty date for one whose parts are all
    // absent is given that.
    sm_n_putfield("day", "");
    EXPECT_EQ(bind(":a", "day"), "<32 0 >");
    one.engine().flags2 |= DM_ENGINE_EMPTY_DATE_IS_ABSENT;
    EXPECT_EQ(bind(":a", "day"), "<12 13 -100--1--2/-2>");

    EXPECT_EQ(dm_convert_empty(1), 0);
    EXPECT_EQ(bind(":a, :b", "b = count, a = list[2]"), "<2 1 ><3 1 0>");
    EXPECT_EQ(bind(":a out, :b inout", "name, name"), "<1002 9 ><4002 9 O'Brien>");
}

TEST_F(ValuesTest, AWrongListBindsNothing) {
    dbms({"binary buffer"});
    prepared("call :a, :b");
    sm_n_putfield("hex", "abc");
    const std::pair<std::string, int> cases[] = {
        {"1", DM_BIND_COUNT},          {"1, 2, 3", DM_BIND_VAR},      {"a = 1, 2", DM_BIND_VAR},
        {"a = 1, a = 2", DM_BIND_VAR}, {"1, 2x", DM_BIND_VAR},        {"1, hex", DM_BIND_VAR},
        {"1, 'open", SM_QUOTE},        {"1, nobody", SM_NONAME},      {"1, 'a' ## buffer", SM_MISMATCH},
        {"1, 'a' 'b'", DM_BAD_ARGS},   {"1, @bi(name)", DM_BAD_ARGS},
    };
    for (const auto& [values, code] : cases)
        EXPECT_EQ(code_of("with cursor k execute using " + values), code) << values;
    EXPECT_EQ(bound, "");
}

// A subscript that calls the application, which declares the statement anew: its value and those after it go to the
// new statement's markers of their names, a name that only the new statement has as well.
TEST_F(ValuesTest, ValuesAfterASubscriptThatDeclaresTheStatementAnewFindItsMarkers) {
    install_kpl_functions({kpl_function(
        "declared_anew()", +[] { return dm_dbms_noexp("declare k cursor for call :b, :a, :c") == 0 ? 3 : 0; })});
    EXPECT_EQ(bind(":a", "a = list[declared_anew()], c = count, b = name"), "<2 8 O'Brien><2 2 c><3 0 >");

    // A value given before then went to a marker that is gone, and its name's new marker has none.
    bound.clear();
    EXPECT_EQ(code_of("with cursor k execute using c = count, a = list[declared_anew()], b = name"), DM_BIND_VAR);
    EXPECT_EQ(bound, "");
}

TEST_F(ValuesTest, BinaryVariablesHoldAndBindBytes) {
    dbms({"binary buffer[3](10), other"});
    EXPECT_EQ(dm_bin_max_occur("buffer"), 3);
    EXPECT_EQ(dm_bin_length("other"), 255u);
    EXPECT_EQ(dm_bin_create_occur("buffer", 4), nullptr);

    void* data = dm_bin_create_occur("buffer", 2);
    EXPECT_EQ(dm_bin_create_occur("buffer", 2), data);
    std::memcpy(data, "0123456789", 10);
    dm_bin_set_dlength("buffer", 2, 20);
    EXPECT_EQ(bind(":a, :b", "buffer[2], buffer"), "<14 10 0123456789><34 0 >");
    expect_codes({{"binary buffer(1,2)", DM_BAD_ARGS}, {"binary", 0}});
    EXPECT_EQ(dm_bin_get_occur("buffer", 2), nullptr);
}

TEST_F(ValuesTest, ColonPlusWritesLiterals) {
    EXPECT_EQ(expanded(":+name :+absent :+count :+price :+day ."), "'O''Brien' NULL NULL 1234.50 2024-2-29/0 .");
    EXPECT_EQ(expanded("a :=price b :=absent ."), "a  = 1234.50 b  is NULL  .");
}

TEST_F(ValuesTest, ExpandingGoesByTheNamedEngine) {
    FakeDriver two("two");
    two.engine().quote_character = 0;
    char buffer[20];
    int length = sizeof buffer;
    EXPECT_EQ(dm_expand("two", "O'Brien", DM_TYPE_CHAR, buffer, &length, nullptr), DM_EXPANDED);
    EXPECT_STREQ(buffer, "\"O'Brien\"");
    EXPECT_EQ(dm_expand("two", "'\"", DM_TYPE_CHAR, buffer, &length, nullptr), DM_EXPAND_FAILED);

    length = 5;
    EXPECT_EQ(dm_expand("", "abcdef", DM_TYPE_CHAR, buffer, &length, nullptr), DM_EXPANDED);
    EXPECT_STREQ(buffer, "'abc");
    EXPECT_EQ(length, 8);
    EXPECT_EQ(dm_expand("", "24", DM_TYPE_DATE, buffer, &length, "n%h"), DM_EXPAND_FAILED);
    EXPECT_EQ(dm_expand("", "1", DM_TYPE_DATE, buffer, &length, ""), DM_EXPAND_BAD_ARGUMENT);
    EXPECT_EQ(dm_expand("three", "1", DM_TYPE_INT, buffer, &length, ""), DM_EXPAND_NO_ENGINE);
}

TEST_F(ValuesTest, BlobsAreDeclaredWithTheDriver) {
    one.engine().blob_area_size = 8;
    EXPECT_EQ(dm_blob_statement("b from function unknown"), DM_BAD_ARGS);
    EXPECT_EQ(dm_blob_statement("b binary unknown"), DM_BAD_ARGS);
    EXPECT_EQ(dm_blob_find("b"), nullptr);

    one.replaced[DM_OP_BLOB_DECLARE] = [] {
        dm_blob_current_rec()->filter = [](int) { return 0; };
        return 0;
    };
    ASSERT_EQ(dm_blob_statement("pictures[3] to files img , single singlefile"), 0);
    EXPECT_STREQ(dm_blob_find("pictures")->file_names[2], "img3");
    EXPECT_EQ(bind(":a", "pictures[2]"), "<15 0 >");
    EXPECT_EQ(dm_blob_occurrence(DM_BLOB_GET, 0), 2);

    const std::string temporary = dm_blob_find("single")->source;
    EXPECT_EQ(dm_blob_statement(""), 0);
    EXPECT_EQ(one.count(DM_OP_BLOB_RELEASE_OCCURRENCE), 1);
    EXPECT_FALSE(file_exists(temporary));
}

TEST_F(ValuesTest, TheTextFilterStreamsAWordWrappedField) {
    EXPECT_EQ(dm_blob_set_mlt("essay", "text"), -1);
    one.engine().blob_area_size = 8;
    ASSERT_EQ(dm_blob_set_mlt("essay", "text"), 0);
    ASSERT_TRUE(dm_blob_make_current(*dm_blob_find("text"), 1));

    char chunk[] = "abc ";
    dm_blob_buffer(DM_BLOB_SET, chunk);
    dm_blob_length(DM_BLOB_SET, 3);
    const std::pair<int, int> events[] = {
        {DM_BLOB_READ_START, DM_BLOB_DONE},  {DM_BLOB_HAS_DATA, DM_BLOB_NO_DATA},
        {DM_BLOB_READ_CHUNK, DM_BLOB_DONE},  {DM_BLOB_READ_CHUNK, DM_BLOB_DONE},
        {DM_BLOB_WRITE_START, DM_BLOB_DONE}, {DM_BLOB_WRITE_CHUNK, DM_BLOB_DONE},
        {DM_BLOB_WRITE_END, DM_BLOB_FAILED}, {DM_BLOB_WRITE_CHUNK, DM_BLOB_LAST_CHUNK},
        {DM_BLOB_WRITE_END, DM_BLOB_DONE},
    };
    for (const auto& [event, answer] : events) EXPECT_EQ(dm_blob_call_filter(event), answer) << event;
    EXPECT_STREQ(sm_i_fptr("essay", 1), "abcabc");
}

}  // namespace
}  // namespace kov::test
