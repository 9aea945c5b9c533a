#include "tm/save_statements.h"

#include <gmock/gmock.h>

#include <map>
#include <set>
#include <vector>

#include <kov/tm_generation.h>

#include "runtime/scope_guard.h"

namespace kov::test {
namespace {

tv_column_rec widget(std::string column, std::string name) {
    return {.column = std::move(column), .flags = ColumnFlag::widget, .value = std::move(name)};
}

// Rows kept in maps: texts by widget and occurrence, and the values they had when fetched.
class SaveStatementTest : public testing::Test {
protected:
    SaveStatementTest() {
        record.name = "cust";
        record.table = "customer";
        record.key_list = {widget("cust_id", "id")};
        record.insert_list = {widget("cust_id", "id"), widget("name", "name")};
        record.update_list = {widget("name", "name")};
        texts = {{{"id", 2}, "17"}, {{"name", 2}, "Smith"}};

        rows.text = [this](std::string_view name, int occurrence) { return texts[{std::string(name), occurrence}]; };
        rows.is_null = [](std::string_view, std::string_view text) { return text.find_first_not_of(' ') == text.npos; };
        rows.writes_empty_text = [this](std::string_view name) { return empty_texts.contains(std::string(name)); };
        rows.before_image = [this](const tm_table_view_rec&, std::string_view name,
                                   int occurrence) -> std::optional<std::string> {
            const auto found = images.find({std::string(name), occurrence});
            return found == images.end() ? std::nullopt : std::optional(found->second);
        };
        rows.word_wrapped = [](std::string_view) { return false; };
        rows.regenerate_text = [this](const tm_table_view_rec&, SaveKind) { return regenerate_text; };
        rows.application_regenerates = [](SaveKind) { return false; };
        rows.new_mode = [] { return false; };
        send = [this](const std::string& statement) {
            sent.push_back(statement);
            return 0;
        };
    }

    std::vector<std::string> declare_and_execute(SaveKind kind, int occurrence = 2) {
        sent.clear();
        EXPECT_EQ(gen_declare(record, kind, "s1", rows, send), 0);
        EXPECT_EQ(gen_execute(record, kind, "s1", occurrence, rows, send), 0);
        return sent;
    }

    tm_table_view_rec record;
    std::map<std::pair<std::string, int>, std::string> texts, images;
    std::set<std::string> empty_texts;  // widgets whose empty value is written as an empty text
    std::optional<std::string> regenerate_text;
    SaveRowAccess rows;
    StatementSink send;
    std::vector<std::string> sent;
    const ScopedValue<GenSettings> settings{gen_settings, GenSettings{}};
};

using testing::ElementsAre;

TEST_F(SaveStatementTest, OneDeclarationServesEveryRow) {
    EXPECT_THAT(declare_and_execute(SaveKind::insert_row),
                ElementsAre("declare s1 cursor for insert into customer (cust_id, name) values (::v_cust_id, ::v_name)",
                            "with cursor s1 execute using v_cust_id = id[2], v_name = name[2]"));
    EXPECT_THAT(declare_and_execute(SaveKind::update_row),
                ElementsAre("declare s1 cursor for update customer set name = ::s_name where cust_id = ::w_cust_id",
                            "with cursor s1 execute using s_name = name[2], w_cust_id = @bi(id)[2]"));
    EXPECT_THAT(declare_and_execute(SaveKind::delete_row),
                ElementsAre("declare s1 cursor for delete from customer where cust_id = ::w_cust_id",
                            "with cursor s1 execute using w_cust_id = @bi(id)[2]"));

    // A key whose image is empty (a row that another program stored so) is found by a declaration of the row's own,
    // which looks for it as NULL, and the next row declares the shared one again.
    images[{"id", 2}] = "";
    EXPECT_THAT(
        declare_and_execute(SaveKind::delete_row),
        ElementsAre("declare s1 cursor for delete from customer where cust_id = ::w_cust_id",
                    "declare s1 cursor for delete from customer where cust_id is NULL", "with cursor s1 execute"));
    texts[{"id", 3}] = "18";
    sent.clear();
    EXPECT_EQ(gen_execute(record, SaveKind::delete_row, "s1", 3, rows, send), 0);
    EXPECT_THAT(sent, ElementsAre("declare s1 cursor for delete from customer where cust_id = ::w_cust_id",
                                  "with cursor s1 execute using w_cust_id = @bi(id)[3]"));
}

// One declaration compares each WHERE column with its bound image, which finds no NULL: a row whose image is empty is
// declared for itself, as regeneration declares it, and the next row declares the shared one again.
TEST_F(SaveStatementTest, ARowWhoseWhereColumnWasEmptyIsDeclaredForItself) {
    record.update_list.push_back(
        {.column = "due", .flags = {ColumnFlag::widget, ColumnFlag::in_update_where}, .value = "due", .widget = "due"});
    record.flags = {TvFlag::where_columns, TvFlag::update_where};
    const std::string shared =
        "declare s1 cursor for update customer set name = ::s_name, due = ::s_due where cust_id = ::w_cust_id and "
        "due = ::w_due";
    const auto execute = [this](int occurrence) {
        sent.clear();
        EXPECT_EQ(gen_execute(record, SaveKind::update_row, "s1", occurrence, rows, send), 0);
        return sent;
    };
    for (const int occurrence : {2, 3, 4, 5}) {
        texts[{"due", occurrence}] = "12/01/2026";
        texts[{"id", occurrence}] = std::to_string(16 + occurrence);
    }
    images = {{{"due", 2}, ""}, {{"id", 3}, ""}, {{"due", 3}, ""}, {{"due", 4}, "10/24/2026"}};
    empty_texts = {"id"};
    EXPECT_THAT(declare_and_execute(SaveKind::update_row),
                ElementsAre(shared,
                            "declare s1 cursor for update customer set name = ::s_name, due = ::s_due where cust_id "
                            "= ::w_cust_id and due is NULL",
                            "with cursor s1 execute using s_name = name[2], s_due = due[2], w_cust_id = @bi(id)[2]"));
    // An empty key is looked for so too, as an empty text or NULL where it is written as a text.
    EXPECT_THAT(execute(3),
                ElementsAre(testing::EndsWith("where (cust_id = ::w_cust_id or cust_id is NULL) and due is NULL"),
                            testing::EndsWith("w_cust_id = @bi(id)[3]")));
    EXPECT_THAT(execute(4), ElementsAre(shared, testing::EndsWith("w_cust_id = @bi(id)[4], w_due = @bi(due)[4]")));
    EXPECT_THAT(execute(5), ElementsAre(testing::StartsWith("with cursor s1 execute")));

    // An empty text that is written as such is looked for as that text or NULL.
    empty_texts = {"due"};
    EXPECT_THAT(execute(2), ElementsAre(testing::EndsWith("and (due = ::w_due or due is NULL)"),
                                        testing::EndsWith("w_cust_id = @bi(id)[2], w_due = @bi(due)[2]")));
    // A declaration made anew for the cursor serves every row again.
    EXPECT_THAT(declare_and_execute(SaveKind::update_row, 4),
                ElementsAre(shared, testing::StartsWith("with cursor s1 execute")));
}

// The same on the delete side, where deleted rows have images of their own; an insert, which tests nothing, keeps its
// one declaration whatever its rows hold.
TEST_F(SaveStatementTest, ADeletedRowWhoseWhereColumnWasEmptyIsDeclaredForItself) {
    record.insert_list.push_back(widget("due", "due"));
    record.delete_where_list = {
        {.column = "due", .flags = {ColumnFlag::expression, ColumnFlag::in_delete_where}, .widget = "due"}};
    record.flags = {TvFlag::where_columns, TvFlag::delete_where};
    const auto execute = [this](SaveKind kind, int occurrence) {
        sent.clear();
        EXPECT_EQ(gen_execute(record, kind, "s1", occurrence, rows, send), 0);
        return sent;
    };
    const std::string shared =
        "declare s1 cursor for delete from customer where cust_id = ::w_cust_id and due = ::w_due";
    images = {{{"id", -1}, "17"}, {{"due", -1}, ""}, {{"id", -2}, "18"}, {{"due", -2}, "10/24/2026"}};
    EXPECT_THAT(
        declare_and_execute(SaveKind::delete_row, -1),
        ElementsAre(shared, "declare s1 cursor for delete from customer where cust_id = ::w_cust_id and due is NULL",
                    "with cursor s1 execute using w_cust_id = @bi(id)[-1]"));
    EXPECT_THAT(execute(SaveKind::delete_row, -2),
                ElementsAre(shared, "with cursor s1 execute using w_cust_id = @bi(id)[-2], w_due = @bi(due)[-2]"));

    EXPECT_THAT(declare_and_execute(SaveKind::insert_row, 2),
                ElementsAre(testing::StartsWith("declare s1 cursor for insert"), testing::StartsWith("with cursor")));
    EXPECT_THAT(execute(SaveKind::insert_row, 3), ElementsAre(testing::StartsWith("with cursor s1 execute")));
}

TEST_F(SaveStatementTest, RegenerationWritesEachRowsOwnStatement) {
    regenerate_text = "Y";
    texts[{"name", 2}] = "";
    EXPECT_THAT(
        declare_and_execute(SaveKind::insert_row),
        ElementsAre("declare s1 cursor ", "declare s1 cursor for insert into customer (cust_id) values (::v_cust_id)",
                    "with cursor s1 execute using v_cust_id = id[2]"));

    // With nothing to bind the statement still runs, so that its row count is its own.
    texts[{"id", 2}] = "";
    EXPECT_THAT(declare_and_execute(SaveKind::insert_row),
                ElementsAre("declare s1 cursor ", "declare s1 cursor for insert into customer (cust_id) values (NULL)",
                            "with cursor s1 execute"));

    // A text other than "-default-" decides alone; without one the run's setting does.
    regenerate_text = "no";
    EXPECT_EQ(gen_regeneration_mode(record, SaveKind::insert_row, rows), 0);
    gen_settings.regenerate = true;
    EXPECT_EQ(gen_regeneration_mode(record, SaveKind::insert_row, rows), 0);
    regenerate_text = "-default-";
    EXPECT_EQ(gen_regeneration_mode(record, SaveKind::insert_row, rows), 2);
    EXPECT_EQ(gen_regeneration_mode(record, SaveKind::delete_row, rows), 2);
}

TEST_F(SaveStatementTest, NullTestsAndSelectiveUpdate) {
    regenerate_text = "Y";
    record.update_list.push_back(widget("city", "city"));
    texts[{"city", 2}] = "Oslo";
    images = {{{"id", 2}, " "}, {{"name", 2}, "Smith"}, {{"city", 2}, "Bergen"}};
    // The unchanged name is left out, and the key that was empty is tested for NULL and not bound.
    EXPECT_THAT(declare_and_execute(SaveKind::update_row),
                ElementsAre("declare s1 cursor ",
                            "declare s1 cursor for update customer set city = ::s_city where cust_id is NULL",
                            "with cursor s1 execute using s_city = city[2]"));
    images[{"city", 2}] = "Oslo";
    EXPECT_THAT(
        declare_and_execute(SaveKind::update_row),
        ElementsAre("declare s1 cursor ", "declare s1 cursor for update customer set name = name where cust_id is NULL",
                    "with cursor s1 execute"));

    // A WHERE column whose empty value is written as an empty text matches that text or NULL.
    record.update_list.push_back({.column = "note",
                                  .flags = {ColumnFlag::widget, ColumnFlag::in_update_where},
                                  .value = "note",
                                  .widget = "note"});
    record.flags = {TvFlag::where_columns, TvFlag::update_where};
    texts[{"note", 2}] = "call";
    images[{"note", 2}] = "";
    for (const bool writes_empty_text : {false, true}) {
        empty_texts = writes_empty_text ? std::set<std::string>{"note"} : std::set<std::string>{};
        const std::string where = writes_empty_text ? "(note = ::w_note or note is NULL)" : "note is NULL";
        const std::string bound = writes_empty_text ? ", w_note = @bi(note)[2]" : "";
        EXPECT_THAT(
            declare_and_execute(SaveKind::update_row),
            ElementsAre("declare s1 cursor ",
                        "declare s1 cursor for update customer set note = ::s_note where cust_id is NULL and " + where,
                        "with cursor s1 execute using s_note = note[2]" + bound));
    }
}

TEST_F(SaveStatementTest, VersionColumnsAreAlwaysWrittenAndTested) {
    record.update_list.push_back(
        {.column = "ver", .flags = {ColumnFlag::expression, ColumnFlag::version}, .value = "ver + 1", .widget = "ver"});
    record.flags = {TvFlag::where_columns, TvFlag::update_where};
    texts[{"ver", 2}] = "3";
    EXPECT_THAT(
        declare_and_execute(SaveKind::update_row),
        ElementsAre("declare s1 cursor for update customer set name = ::s_name, ver = ver + 1 where cust_id = "
                    "::w_cust_id and ver = ::w_ver",
                    "with cursor s1 execute using s_name = name[2], w_cust_id = @bi(id)[2], w_ver = @bi(ver)[2]"));
    // Selective update keeps it although its member did not change.
    gen_settings.selective_update = true;
    gen_settings.regenerate = true;
    images = {{{"name", 2}, "Smith"}, {{"id", 2}, "17"}, {{"ver", 2}, "3"}};
    EXPECT_THAT(declare_and_execute(SaveKind::update_row),
                ElementsAre("declare s1 cursor ",
                            "declare s1 cursor for update customer set ver = ver + 1 where cust_id = ::w_cust_id and "
                            "ver = ::w_ver",
                            "with cursor s1 execute using w_cust_id = @bi(id)[2], w_ver = @bi(ver)[2]"));

    // A row fetched without a version is given the first one, as an inserted row is, with or without regeneration.
    record.insert_list.push_back(
        {.column = "ver", .flags = {ColumnFlag::expression, ColumnFlag::version}, .value = "1", .widget = "ver"});
    images[{"ver", 2}] = "";
    EXPECT_THAT(declare_and_execute(SaveKind::update_row),
                ElementsAre("declare s1 cursor ",
                            "declare s1 cursor for update customer set ver = 1 where cust_id = ::w_cust_id and ver is "
                            "NULL",
                            "with cursor s1 execute using w_cust_id = @bi(id)[2]"));
    gen_settings = {};
    EXPECT_THAT(declare_and_execute(SaveKind::update_row),
                ElementsAre(testing::EndsWith("ver = ver + 1 where cust_id = ::w_cust_id and ver = ::w_ver"),
                            "declare s1 cursor for update customer set name = ::s_name, ver = 1 where cust_id = "
                            "::w_cust_id and ver is NULL",
                            testing::StartsWith("with cursor s1 execute")));
}

TEST_F(SaveStatementTest, LongColumnNamesBindByNumber) {
    gen_settings.max_bind_name_length = 10;
    record.insert_list = {widget("customer_name", "name"), widget("id", "id"), widget("customer city", "city")};
    EXPECT_THAT(declare_and_execute(SaveKind::insert_row),
                ElementsAre("declare s1 cursor for insert into customer (customer_name, id, customer city) values "
                            "(::v_0, ::v_id, ::v_1)",
                            "with cursor s1 execute using v_0 = name[2], v_id = id[2], v_1 = city[2]"));
}

// Columns that would bind under one name, alike in their first 31 characters or but for characters that a name cannot
// hold, bind under names of their own: the later one by its number, in the declaration and the USING list alike.
TEST_F(SaveStatementTest, ColumnsThatWouldShareABindNameBindApart) {
    const std::string a = "customer_number_on_the_invoice_a", b = "customer_number_on_the_invoice_b";
    const struct {
        int limit;
        std::vector<std::string> columns;  // of the widgets id and name
        SaveKind kind;
        std::vector<std::string> statements;
    } cases[] = {
        {0,
         {a, b},
         SaveKind::insert_row,
         {"declare s1 cursor for insert into customer (" + a + ", " + b +
              ") values (::v_customer_number_on_the_invoice_, ::v_0)",
          "with cursor s1 execute using v_customer_number_on_the_invoice_ = id[2], v_0 = name[2]"}},
        {0,
         {"unit-price", "unit price"},
         SaveKind::insert_row,
         {"declare s1 cursor for insert into customer (unit-price, unit price) values (::v_unit_price, ::v_0)",
          "with cursor s1 execute using v_unit_price = id[2], v_0 = name[2]"}},
        // The key that the SET list names is the same column, and binds by the same name.
        {0,
         {a, b},
         SaveKind::update_row,
         {"declare s1 cursor for update customer set " + a + " = ::s_customer_number_on_the_invoice_, " + b +
              " = ::s_0 where " + a + " = ::w_customer_number_on_the_invoice_",
          "with cursor s1 execute using s_customer_number_on_the_invoice_ = id[2], s_0 = name[2], "
          "w_customer_number_on_the_invoice_ = @bi(id)[2]"}},
        {10,
         {a, b},
         SaveKind::insert_row,
         {"declare s1 cursor for insert into customer (" + a + ", " + b + ") values (::v_0, ::v_1)",
          "with cursor s1 execute using v_0 = id[2], v_1 = name[2]"}},
    };
    for (const auto& row : cases) {
        gen_settings.max_bind_name_length = row.limit;
        record.insert_list = {widget(row.columns[0], "id"), widget(row.columns[1], "name")};
        record.update_list = record.insert_list;
        record.key_list = {widget(row.columns[0], "id")};
        EXPECT_EQ(declare_and_execute(row.kind), row.statements) << row.columns[1] << " " << row.limit;
    }
}

TEST_F(SaveStatementTest, JoinedValuesComeFromTheParent) {
    record.insert_list.push_back({.column = "region",
                                  .flags = {ColumnFlag::widget, ColumnFlag::joined},
                                  .value = "region_code",
                                  .value_kind = ValueKind::other_source});
    record.insert_list.push_back({.column = "kind", .flags = {ColumnFlag::expression}, .value = "'A'"});
    record.insert_list.push_back(
        {.column = "memo", .flags = {ColumnFlag::widget, ColumnFlag::left_out}, .value = "memo"});
    EXPECT_THAT(declare_and_execute(SaveKind::insert_row),
                ElementsAre("declare s1 cursor for insert into customer (cust_id, name, region, kind) values "
                            "(::v_cust_id, ::v_name, ::v_region, 'A')",
                            "with cursor s1 execute using v_cust_id = id[2], v_name = name[2], v_region = "
                            "@bi(region_code)[2]"));
    rows.new_mode = [] { return true; };
    sent.clear();
    EXPECT_EQ(gen_execute(record, SaveKind::insert_row, "s1", 2, rows, send), 0);
    EXPECT_THAT(sent, ElementsAre("with cursor s1 execute using v_cust_id = id[2], v_name = name[2], v_region = "
                                  "region_code[1]"));
}

// A row inserted below a row above that the database holds, changed since, names it by its own image of the joined
// field, and a reference that names the field's occurrence asks for that image by the name with the occurrence. The
// check for a row without a row above reads the image that the INSERT binds: one field feeding two columns at two
// occurrences is judged by each column's own value. Before, it read the image of the field without the occurrence,
// which may be another column's: an empty value was let through, a value held refused.
TEST_F(SaveStatementTest, ARowAboveNamedByTheRowsImageIsJudgedByTheImageThatTheInsertBinds) {
    tm_table_view_rec orders;
    orders.name = "orders";
    orders.key_list = {widget("order_no", "order_no")};
    record.parent = &orders;
    record.insert_list.push_back({.column = "prev_no",
                                  .flags = {ColumnFlag::widget, ColumnFlag::joined},
                                  .value = "order_no",
                                  .related = &orders,
                                  .value_kind = ValueKind::other_source,
                                  .reference_occurrence = 2});
    EXPECT_THAT(declare_and_execute(SaveKind::insert_row),
                testing::Contains(testing::HasSubstr("v_prev_no = @bi(order_no[2])[2]")));
    const struct {
        const char* what;
        const char* named;  // the image of order_no[2]
        const char* plain;  // the image of order_no
        bool refused;
    } cases[] = {
        {"its image empty, the field's held", "", "11", true},
        {"its image held, the field's empty", "12", "", false},
    };
    for (const auto& [what, named, plain, refused] : cases) {
        SCOPED_TRACE(what);
        images = {{{"order_no[2]", 2}, named}, {{"order_no", 2}, plain}};
        EXPECT_EQ(gen_row_above_without_key(record, 2, rows),
                  refused ? std::optional<std::string>("orders") : std::nullopt);
    }
}

TEST_F(SaveStatementTest, SettersStoreOneAndAnswerThePreviousValue) {
    EXPECT_EQ(dm_set_selective_update(5), 0);
    EXPECT_TRUE(gen_settings.selective_update);
    EXPECT_EQ(dm_set_selective_update(0), 1);
    EXPECT_EQ(dm_set_empty_is_null(0), 1);
    EXPECT_EQ(dm_set_regenerate_sql(-3), 0);
    EXPECT_EQ(dm_set_selective_insert(1), 0);
    EXPECT_EQ(sm_tm_set_max_bind_name_len(10), 0);
    EXPECT_EQ(sm_tm_set_max_bind_name_len(-1), 10);
    EXPECT_EQ(gen_settings.max_bind_name_length, 10);
}

TEST_F(SaveStatementTest, NothingRunsWithoutTheListThatDrivesIt) {
    record.key_list.clear();
    sent.clear();
    EXPECT_EQ(gen_execute(record, SaveKind::delete_row, "s1", 2, rows, send), 0);
    EXPECT_TRUE(sent.empty());
}

}  // namespace
}  // namespace kov::test
