// The common model and the engine models on KDB, on SQLite and on PostgreSQL through ODBC: events of a table view
// become statements that run.
#include <kov/fields.h>
#include <kov/tm_generation.h>

#include "dm/engine.h"
#include "dm/kdb/driver.h"
#include "dm/odbc/driver.h"
#include "dm/status/variables.h"
#include "fields/validation.h"
#include "runtime/run_mode.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "tm/before_images.h"
#include "tm/events.h"
#include "tm/properties.h"
#include "tm/tm_test.h"
#include "tm/tree.h"

namespace kov::test {
namespace {

// Customers selected by example: by their key, and by the start of their name.
constexpr CustomerScreenOptions by_example{
    .updated = true, .id_where = "PV_WHERE_EQUAL", .name_where = "PV_WHERE_LIKE_R"};

class Models : public TmTest, public testing::WithParamInterface<std::string> {
protected:
    Models() {
        connect_to_empty(GetParam());
        dbms({std::string("sql create table customer (cust_id int not null") + (is_kdb() ? "" : " primary key") +
                  ", name char(20))",
              "sql insert into customer values (1, 'Ann')", "sql insert into customer values (2, 'O''Brien')",
              "sql insert into customer values (3, 'Carl')", "commit"});
        start_model(customer_screen(5, by_example), "t", "cust");
        sm_tm_iset(TM_OCC, 1);
    }

    // Opens the screen `source` and starts its transaction `name` as START and the commands would: the engine's model,
    // the update mode and, where one is named, the current table view.
    void start_model(std::string_view source, std::string_view name, const char* table_view = nullptr) {
        open_screen(source);
        start(name);
        sm_tm_get_model();
        sm_tm_set_mode(TM_UPDATE_MODE);
        if (table_view) sm_tm_curinfo_store(TM_TV_NAME_CREATE, table_view, 0);
    }

    bool is_kdb() const { return GetParam() == "Kdb"; }
    // PostgreSQL read through declared cursors, which a commit closes.
    bool is_declare_fetch() const { return GetParam() == "PostgresDeclareFetch"; }

    // Types new rows, as the user would into empty occurrences, and saves them as a save's walk offers them.
    struct NewRow {
        int occurrence;
        const char* id;
        const char* name;
    };
    static int save_new_rows(std::initializer_list<NewRow> new_rows) {
        sm_bi_initialize();
        for (const NewRow& row : new_rows) {
            save_bi(*tv_current_record(), row.occurrence);
            sm_i_putfield("id", row.occurrence, row.id);
            sm_i_putfield("name", row.occurrence, row.name);
        }
        int status = sm_tm_trans_model(TM_PRE_SAVE);
        for (const NewRow& row : new_rows) {
            sm_tm_iset(TM_OCC, row.occurrence);
            status = sm_tm_trans_model(TM_INSERT);
        }
        const int ended = sm_tm_trans_model(TM_POST_SAVE);
        return status != 0 ? status : ended;
    }
};

int save_changes(std::initializer_list<int> occurrences);

INSTANTIATE_TEST_SUITE_P(On, Models, testing::Values("Kdb", "Sqlite", "Postgres", "PostgresDeclareFetch"),
                         [](const auto& row) { return row.param; });

TEST_P(Models, SelectFetchesByExampleAndFinishLeavesNoCursor) {
    // The typed quote is a value, bound as it stands.
    sm_i_putfield("name", 1, "O'B");
    EXPECT_EQ(sm_tm_trans_model(TM_SELECT), 0) << last_message();
    EXPECT_EQ(values_of("id"), "2");
    EXPECT_EQ(values_of("name"), "O'Brien");
    EXPECT_EQ(sm_tm_inquire(TM_OCC_COUNT), 1);
    const std::string cursor = sm_tm_pinquire(TM_SV_SELECT_CURSOR);
    EXPECT_EQ(dm_is_cursor(cursor.c_str()), 1) << cursor;

    // Nothing found is no failure.
    sm_i_putfield("name", 1, "Zed");
    sm_i_putfield("id", 1, "");
    EXPECT_EQ(sm_tm_trans_model(TM_SELECT), 0) << last_message();
    EXPECT_EQ(sm_tm_inquire(TM_OCC_COUNT), 0);

    EXPECT_EQ(sm_tm_trans_model(TM_FINISH), 0);
    EXPECT_EQ(dm_is_cursor(cursor.c_str()), 0);
    EXPECT_THAT(messages, testing::IsEmpty());
}

TEST_P(Models, ASaveCommitsItsRowsOrRollsThemAllBack) {
    EXPECT_EQ(save_new_rows({{1, "4", "Dora"}, {2, "5", "Eve"}}), 0) << tm_current()->message_text;
    EXPECT_EQ(rows(), "1 Ann,2 O'Brien,3 Carl,4 Dora,5 Eve");
    EXPECT_EQ(sm_tm_pinquire(TM_SAVE_CURSOR), std::string());

    // A row that the database refuses takes the others with it.
    tm_current()->status = 0;
    messages.clear();
    EXPECT_EQ(save_new_rows({{1, "6", "Fay"}, {2, "1", "Gus"}}), -1);
    if (is_kdb()) {
        // The database does not keep keys apart; the model does, once, and the save fails.
        EXPECT_THAT(messages, testing::ElementsAre(
                                  "Duplicate Key Found in Table View cust When Inserting or Updating Occurrence 2"));
    } else {
        EXPECT_EQ(messages.size(), 1u);
    }
    EXPECT_EQ(rows(), "1 Ann,2 O'Brien,3 Carl,4 Dora,5 Eve");

    // The images are kept, so that the same save succeeds once the row is corrected.
    tm_current()->status = 0;
    sm_i_putfield("id", 2, "7");
    EXPECT_EQ(save_changes({1, 2}), 0) << tm_current()->message_text;
    EXPECT_EQ(rows(), "1 Ann,2 O'Brien,3 Carl,4 Dora,5 Eve,6 Fay,7 Gus");
}

TEST_P(Models, LongColumnNamesBindTheSameInTheDeclarationAndItsValues) {
    const std::string column = "customer_name_on_first_invoice";
    dbms({"sql create table long_names (cust_id int, " + column + " char(20))", "commit"});
    std::string source = customer_screen(5, by_example);
    source.replace(source.find("column_name = \"name\""), std::string("column_name = \"name\"").size(),
                   "column_name = \"" + column + "\"");
    source.replace(source.find("table = \"customer\""), std::string("table = \"customer\"").size(),
                   "table = \"long_names\"");
    start_model(source, "long", "cust");
    for (const int limit : {0, 10}) {
        sm_tm_set_max_bind_name_len(limit);
        EXPECT_EQ(save_new_rows({{1, limit == 0 ? "1" : "2", "Ann"}}), 0) << tm_current()->message_text;
    }
    sm_tm_set_max_bind_name_len(0);
    run("global long_id[3], long_name[3](20)");
    dbms({"alias long_id, long_name", "sql select cust_id, " + column + " from long_names order by cust_id", "alias"});
    EXPECT_EQ(values_of("long_id") + " " + values_of("long_name"), "1,2 Ann,Ann");
}

TEST_P(Models, RepeatedSelectsAndSavesLeaveNoCursorsBehind) {
    const auto cursors = [] {
        int count = 0;
        for (const cursor_rec* cursor = dm_current_engine->current_connection->cursors; cursor; cursor = cursor->next)
            ++count;
        return count;
    };
    std::optional<int> settled;
    for (int cycle = 0; cycle < 20; ++cycle) {
        sm_i_putfield("name", 1, "");
        sm_i_putfield("id", 1, "");
        ASSERT_EQ(sm_tm_trans_model(TM_SELECT), 0) << last_message();
        ASSERT_EQ(save_new_rows({{4, std::to_string(10 + cycle).c_str(), "New"}}), 0) << tm_current()->message_text;
        if (!settled) settled = cursors();
        EXPECT_EQ(cursors(), *settled) << cycle;
    }
    EXPECT_EQ(sm_tm_trans_model(TM_FINISH), 0);
    EXPECT_LT(cursors(), *settled);
}

TEST_P(Models, AFullSaveKeepsTheModeUnlessTheDataSourceClosesCursorsAtCommit) {
    sm_tm_iset(TM_VALUE, TM_UPDATE_MODE);
    EXPECT_EQ(save_new_rows({{1, "4", "Dora"}}), 0) << tm_current()->message_text;
    EXPECT_EQ(sm_tm_inquire(TM_VALUE), is_declare_fetch() ? 0 : TM_UPDATE_MODE);
}

// Rows of a join of a (keys 1, 2) and b (keys 2, 3), counted as ten times the rows plus those with a b: left 21,
// right 22, full 32.
TEST_P(Models, OuterJoinsRunAsEscapesAndAsJoinClauses) {
    dbms({"sql create table a (k int, x char(4))", "sql create table b (k int, y char(4))",
          "sql insert into a values (1, 'a1')", "sql insert into a values (2, 'a2')",
          "sql insert into b values (2, 'b2')", "sql insert into b values (3, 'b3')", "commit"});
    run("global answer");
    const auto joined_count = [&](const std::string& kind) {
        sm_n_putfield("answer", "");
        dm_dbms("alias answer");
        const std::string query =
            "query select count(*) * 10 + count(b.k) from ::{outerjoin a a " + kind + " outer join b b on a.k = b.k}";
        const int result = dm_dbms(query.c_str());
        const int code = dm_var_get_int(DmVariable::return_code);
        dm_dbms("alias");
        return result == 0 ? std::string(sm_n_fptr("answer")) : "error " + std::to_string(code);
    };
    const ScopeExit plain([] { tm_ansi_outer_joins(0); });
    for (const int ansi : {0, 1}) {
        tm_ansi_outer_joins(ansi);
        ASSERT_EQ(sm_n_intval("@app()->tm_ansi_outer_joins"), ansi);
        if (is_kdb()) {
            EXPECT_EQ(joined_count("left"), "error " + std::to_string(DM_TM_OJ_UNSUPPORTED));
            continue;
        }
        EXPECT_EQ(joined_count("left"), "21") << ansi;
        if (GetParam() == "Sqlite") continue;
        EXPECT_EQ(joined_count("right"), "22") << ansi;
        EXPECT_EQ(joined_count("full"), "32") << ansi;
    }
}

// A chain as the generator writes it: a right join of a (keys 1, 2) and b (2, 3), then a left join from b to c (3,
// 4). Two rows, one with an a and one with a c: counted as a hundred times the rows, ten times the a's and the c's.
TEST_P(Models, AChainOfOuterJoinsRunsAsEscapesAndAsJoinClauses) {
    dbms({"sql create table a (k int)", "sql create table b (k int)", "sql create table c (k int)",
          "sql insert into a values (1)", "sql insert into a values (2)", "sql insert into b values (2)",
          "sql insert into b values (3)", "sql insert into c values (3)", "sql insert into c values (4)", "commit"});
    run("global answer");
    const auto chain_rows = [&] {
        sm_n_putfield("answer", "");
        dm_dbms("alias answer");
        const int result = dm_dbms(
            "query select count(*) * 100 + count(a.k) * 10 + count(c.k) from ::{outerjoin a a  right outer join b b on "
            "a.k = b.k}, ::{outerjoin b b  left outer join c c on b.k = c.k}");
        const int code = dm_var_get_int(DmVariable::return_code);
        dm_dbms("alias");
        return result == 0 ? std::string(sm_n_fptr("answer")) : "error " + std::to_string(code);
    };
    const ScopeExit plain([] { tm_ansi_outer_joins(0); });
    for (const int ansi : {0, 1}) {
        tm_ansi_outer_joins(ansi);
        EXPECT_EQ(chain_rows(), is_kdb() ? "error " + std::to_string(DM_TM_OJ_UNSUPPORTED) : "211") << ansi;
    }
}

// Saves changed rows, as a save's walk offers them: each occurrence to DELETE, UPDATE and INSERT, which act by its
// comparison with its image.
int save_changes(std::initializer_list<int> occurrences) {
    int status = sm_tm_trans_model(TM_PRE_SAVE);
    for (const int occurrence : occurrences) {
        for (const int event : {TM_DELETE, TM_UPDATE, TM_INSERT}) {
            sm_tm_iset(TM_OCC, occurrence);
            if (const int result = sm_tm_trans_model(event)) status = result;
        }
    }
    const int ended = sm_tm_trans_model(TM_POST_SAVE);
    return status != 0 ? status : ended;
}

// Puts a fetched row into an occurrence and takes its image, as a SELECT does.
void fetched(int occurrence, std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [field, value] : values) sm_i_putfield(field, occurrence, value);
    tm_table_view_rec& record = *tv_current_record();
    bi_range_add(record.images.ranges, occurrence);
    save_bi(record, occurrence);
}

TEST_P(Models, AChangedKeyIsSavedAsDeleteAndInsertOrAsAnUpdate) {
    for (const bool key_update : {false, true}) {
        tm_settings.primary_key_update = key_update;
        sm_bi_initialize();
        const std::string old_id = key_update ? "7" : "1";
        fetched(1, {{"id", old_id.c_str()}, {"name", "Ann"}});
        sm_i_putfield("id", 1, key_update ? "8" : "7");
        sm_tm_iset(TM_OCC, 1);
        EXPECT_EQ(sm_bi_compare(), 4);
        tm_current()->status = 0;
        EXPECT_EQ(save_changes({1}), 0) << tm_current()->message_text;
    }
    tm_settings.primary_key_update = false;
    EXPECT_EQ(rows(), "2 O'Brien,3 Carl,8 Ann");
}

// Two long columns that begin alike bind under names of their own: each keeps its own value, inserted and updated.
TEST_P(Models, LongColumnsThatBeginAlikeKeepTheirOwnValues) {
    const std::string key = "customer_number_on_the_invoice_a", name = "customer_number_on_the_invoice_b";
    dbms({"sql create table alike (" + key + " int, " + name + " char(20))", "commit"});
    std::string source = customer_screen(5, by_example);
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"column_name = \"cust_id\"", "column_name = \"" + key + "\""},
          {"column_name = \"name\"", "column_name = \"" + name + "\""},
          {"primary_key = [\"cust_id\"]", "primary_key = [\"" + key + "\"]"},
          {"table = \"customer\"", "table = \"alike\""}}) {
        source.replace(source.find(from), from.size(), to);
    }
    start_model(source, "alike", "cust");
    EXPECT_EQ(save_new_rows({{1, "1", "Ann"}}), 0) << tm_current()->message_text;

    sm_bi_initialize();
    fetched(1, {{"id", "1"}, {"name", "Ann"}});
    sm_i_putfield("name", 1, "Bo");
    sm_tm_iset(TM_OCC, 1);
    EXPECT_EQ(save_changes({1}), 0) << tm_current()->message_text;

    run("global alike_key[3], alike_name[3](20)");
    dbms({"alias alike_key, alike_name", "sql select " + key + ", " + name + " from alike", "alias"});
    EXPECT_EQ(values_of("alike_key") + " " + values_of("alike_name"), "1 Bo");
}

// A member whose column counts the row's saves.
constexpr std::string_view version_member = R"(
[[field]]
name = "ver"
line = 1
column = 0
length = 6
max_occurrences = 5
column_name = "ver"
use_in_select = true
version_column = true
c_type = "FT_INT"
)";

TEST_P(Models, AStaleVersionRefusesItsRow) {
    dbms({"sql drop table customer", "commit",
          "sql create table customer (cust_id int not null, name char(20), ver int)",
          "sql insert into customer values (1, 'Ann', 1)", "commit"});
    std::string source = customer_screen(5, by_example);
    source.replace(source.find("members = [\"id\", \"name\"]"), std::string("members = [\"id\", \"name\"]").size(),
                   "members = [\"id\", \"name\", \"ver\"]");
    start_model(std::string(version_member) + source, "versions", "cust");
    sm_bi_initialize();

    fetched(1, {{"id", "1"}, {"name", "Ann"}, {"ver", "1"}});
    sm_i_putfield("name", 1, "Anna");
    EXPECT_EQ(save_changes({1}), 0) << tm_current()->message_text;
    EXPECT_EQ(rows(), "1 Anna");

    // Someone else saved the row meanwhile: the version no longer matches, no row is found, and nothing changes.
    dbms({"sql update customer set ver = 5", "commit"});
    sm_bi_initialize();
    fetched(1, {{"id", "1"}, {"name", "Anna"}, {"ver", "2"}});
    sm_i_putfield("name", 1, "Annie");
    EXPECT_EQ(save_changes({1}), -1);
    EXPECT_EQ(rows(), "1 Anna");
}

// Order lines whose product code is looked up in the products.
const std::string lines_screen = R"(
[[field]]
name = "code"
line = 0
column = 0
length = 6
max_occurrences = 5
column_name = "code"
validation_link = "product_link"

[[field]]
name = "size"
line = 0
column = 8
length = 4
max_occurrences = 5
column_name = "size"

[[field]]
name = "descr"
line = 0
column = 14
length = 20
max_occurrences = 5
column_name = "descr"

[[field]]
name = "price"
line = 0
column = 36
length = 8
max_occurrences = 5
column_name = "price"

[[table_view]]
name = "lines"
members = ["code", "size", "descr", "price"]
table = "order_lines"
)" + product_lookup(5, {"code code join", "size size join", "descr description lookup", "price price lookup"});

class Lookups : public Models {
protected:
    Lookups() {
        dbms({"sql create table products (code char(6), size char(4), description char(20), price int)",
              "sql insert into products values ('P1', 'L', 'Pen', 3)",
              "sql insert into products values ('P2', 'S', 'Ink', 7)", "commit"});
        start_model(lines_screen, "lookups");
    }

    // The lookup of occurrence n through the validation link, as the field's validation runs it.
    static int look_up(int occurrence) {
        sm_tm_curinfo_store(TM_TV_NAME_CREATE, "lines", 0);
        tm_table_view_rec* const lines = tv_current_record();
        lines->current_occurrence = occurrence;
        sm_tm_curinfo_store(TM_TV_NAME_CREATE, "prod", 0);
        tv_current_record()->parent = lines;
        sm_tm_set_cur_link(link_find("product_link"));
        return sm_tm_trans_model(TM_VAL_LINK);
    }
};

INSTANTIATE_TEST_SUITE_P(On, Lookups, testing::Values("Kdb", "Sqlite"), [](const auto& row) { return row.param; });

TEST_P(Lookups, AKeyFillsTheLookedUpFieldsAndIsMarkedValidated) {
    sm_i_putfield("code", 3, "P2");
    sm_i_putfield("size", 3, "S");
    EXPECT_EQ(look_up(3), 0) << tm_current()->message_text;
    EXPECT_EQ(std::string(trim(sm_i_fptr("descr", 3))), "Ink");
    EXPECT_EQ(std::string(trim(sm_i_fptr("price", 3))), "7");
    EXPECT_EQ(values_of("descr"), ",,Ink");
    EXPECT_EQ(sm_i_bitop("code", 3, BIT_TST, N_VALIDED), 1);
    EXPECT_EQ(sm_i_bitop("size", 3, BIT_TST, N_VALIDED), 1);
    EXPECT_EQ(sm_i_bitop("code", 2, BIT_TST, N_VALIDED), 0);
    EXPECT_EQ(sm_tm_pinquire(TM_SAVE_CURSOR), std::string());
}

TEST_P(Lookups, AnUnknownOrIncompleteKeyFindsNothing) {
    // A code that is no product: exactly one row was wanted.
    sm_i_putfield("code", 1, "P9");
    sm_i_putfield("size", 1, "S");
    EXPECT_EQ(look_up(1), -1);
    EXPECT_EQ(sm_i_bitop("code", 1, BIT_TST, N_VALIDED), 0);

    // A part of the key is empty: no lookup is made.
    tm_current()->status = 0;
    sm_i_putfield("code", 2, "P1");
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "lines", 0);
    tv_current_record()->current_occurrence = 2;
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "prod", 0);
    EXPECT_EQ(dm_gen_sql_info(VALIDATE, "v"), DM_TM_ERR_INCOMPLETE_KEY);
    EXPECT_EQ(std::string(trim(sm_i_fptr("descr", 2))), "");
}

// A key part whose parent side the lines hold as a joined entry, an image of the size, is looked up by that image: a
// size that matches finds the product, one that does not is refused, and neither is taken for an incomplete key.
TEST_P(Lookups, AKeyPartFromAJoinedEntryIsLookedUp) {
    start_model(lines_screen.substr(0, lines_screen.find("[[field]]\nname = \"product_link\"")) +
                    product_lookup(5, {"code code join", "size_code size join", "descr description lookup"}),
                "joined");
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "lines", 0);
    tv_current_record()->key_list.push_back(
        {.column = "size_code", .flags = {ColumnFlag::widget, ColumnFlag::joined}, .value = "size"});
    sm_i_putfield("code", 3, "P2");
    sm_i_putfield("size", 3, "S");
    EXPECT_EQ(look_up(3), 0) << tm_current()->message_text;
    EXPECT_EQ(std::string(trim(sm_i_fptr("descr", 3))), "Ink");

    tm_current()->status = 0;
    sm_i_putfield("code", 4, "P2");
    sm_i_putfield("size", 4, "L");
    EXPECT_EQ(look_up(4), -1);
    EXPECT_EQ(std::string(trim(sm_i_fptr("descr", 4))), "");
}

TEST_P(Lookups, LeavingAKeyFieldLooksItUpOnce) {
    const int code = sm_n_fldno("code");
    sm_i_putfield("code", 2, "P1");
    sm_i_putfield("size", 2, "L");
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "lines", 0);
    EXPECT_EQ(sm_fkeyval(code, nullptr, 2, 0), 0) << tm_current()->message_text;
    EXPECT_EQ(std::string(trim(sm_i_fptr("descr", 2))), "Pen");
    EXPECT_EQ(sm_i_bitop("code", 2, BIT_TST, N_VALIDED), 1);
    // Then the lookup table view's own rows for that occurrence.
    EXPECT_EQ(std::string(trim(sm_i_fptr("shown", 2))), "Pen");

    // Validated, it is not looked up again; an incomplete key answers quietly; an unknown one is refused.
    sm_i_putfield("descr", 2, "kept");
    EXPECT_EQ(sm_fkeyval(code, nullptr, 2, 0), 0);
    EXPECT_EQ(std::string(trim(sm_i_fptr("descr", 2))), "kept");
    sm_i_putfield("code", 3, "P2");
    EXPECT_EQ(sm_fkeyval(code, nullptr, 3, 0), 1);
    messages.clear();
    sm_i_putfield("code", 4, "P9");
    sm_i_putfield("size", 4, "S");
    EXPECT_EQ(sm_fkeyval(code, nullptr, 4, 0), -1);
    EXPECT_THAT(messages, testing::ElementsAre(testing::HasSubstr(sm_msg_get(SM_TABLOOK))));
}

// The lookup view hangs under a catalogue as well. A lookup from a line hangs it under the line for its two commands
// only.
TEST_P(Lookups, ALookupLeavesTheLookupViewWhereItHung) {
    start_model(lines_screen + R"(
[[field]]
name = "shelf"
line = 2
column = 0
length = 6
column_name = "code"
use_in_select = true

[[field]]
name = "catalogue_link"
type = "link"
line = 8
column = 2
length = 1
parent = "cat"
child = "prod"
link_type = "PV_LNK_SEQUENTIAL"
relations = ["code code join"]

[[table_view]]
name = "cat"
members = ["shelf"]
table = "products"
)",
                "hung lines", "prod");
    sm_tm_set_cur_link(link_find("catalogue_link"));
    tm_table_view_rec* const prod = tv_current_record();
    ASSERT_EQ(prod->parent, find_tv("cat"));

    sm_i_putfield("code", 2, "P1");
    sm_i_putfield("size", 2, "L");
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "lines", 0);
    EXPECT_EQ(sm_fkeyval(sm_n_fldno("code"), nullptr, 2, 0), 0) << tm_current()->message_text;
    EXPECT_EQ(std::string(trim(sm_i_fptr("descr", 2))), "Pen");
    EXPECT_EQ(prod->link, link_find("catalogue_link"));
    EXPECT_EQ(prod->parent, find_tv("cat"));
    EXPECT_EQ(tv_current_record(), find_tv("lines"));
}

// A key that the fetch validates is accepted without a lookup, which could not run inside the SELECT's command, and is
// marked validated.
TEST_P(Lookups, AKeyValidatedByTheFetchIsNotLookedUp) {
    dbms({"sql create table order_lines (code char(6), size char(4), descr char(20), price int)",
          "sql insert into order_lines values ('P2', 'S', 'Ink', 7)", "commit"});
    std::string source(lines_screen);
    const std::string link = "validation_link = \"product_link\"";
    source.replace(source.find(link), link.size(), link + "\nuse_in_select = true\nselect_force_valid = true");
    tm_hooks_install(true);
    open_window(source);
    messages.clear();
    ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
    EXPECT_EQ(values_of("code") + " " + values_of("shown"), "P2 Ink");
    EXPECT_EQ(sm_i_bitop("code", 1, BIT_TST, N_VALIDED), 1);
    EXPECT_THAT(messages, testing::IsEmpty());
}

TEST_P(Lookups, TheScreenManagersValidationLooksTheKeyUp) {
    tm_hooks_install(true);
    const int code = sm_n_fldno("code");
    sm_i_putfield("code", 2, "P2");
    sm_i_putfield("size", 2, "S");
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "lines", 0);
    EXPECT_EQ(val_validate_field(code, 2, K_NORMAL), 0) << tm_current()->message_text;
    EXPECT_EQ(std::string(trim(sm_i_fptr("descr", 2))), "Ink");
    EXPECT_EQ(sm_i_bitop("code", 2, BIT_TST, N_VALIDED), 1);

    // An unknown key keeps the field from being left.
    sm_i_putfield("code", 3, "P9");
    sm_i_putfield("size", 3, "S");
    EXPECT_NE(val_validate_field(code, 3, K_NORMAL), 0);
    EXPECT_EQ(std::string(trim(sm_i_fptr("descr", 3))), "");

    // An empty or incomplete key is no objection: the rest of it may still be typed.
    sm_i_putfield("code", 4, "P1");
    EXPECT_EQ(val_validate_field(code, 4, K_NORMAL), 0);
    EXPECT_EQ(val_validate_field(code, 5, K_NORMAL), 0);
    EXPECT_EQ(std::string(trim(sm_i_fptr("descr", 4))), "");
}

// A table view whose hook changes the generated SELECT, and whose handling properties replace it.
class HandledSelects : public Models {
protected:
    void open_with(std::string_view properties) {
        std::string source = customer_screen(5, by_example);
        source.replace(source.find("table = \"customer\""), 0, std::string(properties) + "\n");
        open_screen(R"(kpl = '''
proc hook(event)
    if event == TM_SEL_GEN
    {
        call dm_gen_sql_info(SELECT, @tm_sel_cursor)
        call dm_gen_change_select_where("", "cust_id > 1", DM_GEN_APPEND)
        call dm_gen_change_select_order_by("", "name", DM_GEN_DESC_SORTED, DM_GEN_APPEND)
        return TM_OK
    }
    return TM_PROCEED

proc choose()
    call note("chosen")
    return 0
'''
)" + source);
        start("t2");
        sm_tm_get_model();
        sm_tm_curinfo_store(TM_TV_NAME_CREATE, "cust", 0);
        sm_tm_iset(TM_OCC, 1);
        notes.clear();
    }
};

INSTANTIATE_TEST_SUITE_P(On, HandledSelects, testing::Values("Kdb", "Sqlite"),
                         [](const auto& row) { return row.param; });

TEST_P(HandledSelects, AHookMayChangeTheSelectBeforeItRuns) {
    open_with("function = \"hook\"");
    EXPECT_EQ(sm_tm_trans_model(TM_SELECT), 0) << last_message();
    EXPECT_EQ(values_of("name"), "O'Brien,Carl");
    EXPECT_EQ(values_of("id"), "2,3");
}

TEST_P(HandledSelects, HandlingNothingSendsNoSql) {
    open_with("select_handling = \"PV_HANDLING_NOTHING\"");
    EXPECT_EQ(sm_tm_trans_model(TM_SELECT), 0) << last_message();
    EXPECT_EQ(values_of("id"), "");
    EXPECT_EQ(sm_tm_pinquire(TM_SV_SELECT_CURSOR), std::string());
}

TEST_P(HandledSelects, HandlingByFunctionCallsItInstead) {
    open_with("select_handling = \"PV_HANDLING_FUNC\"\nselect_function_name = \"choose\"");
    EXPECT_EQ(sm_tm_trans_model(TM_SELECT), 0) << last_message();
    EXPECT_EQ(notes, "chosen");
    EXPECT_EQ(values_of("id"), "");
}

TEST_P(HandledSelects, ContinuePagesTheSelect) {
    for (int id = 4; id <= 7; ++id) dbms({"sql insert into customer values (" + std::to_string(id) + ", 'more')"});
    dbms({"commit"});
    open_with("fetch_directions = \"PV_CONT_ALWAYS\"");
    EXPECT_EQ(sm_tm_trans_model(TM_SELECT), 0) << last_message();
    EXPECT_EQ(values_of("id"), "1,2,3,4,5");
    EXPECT_EQ(sm_tm_trans_model(TM_CONTINUE), 0) << last_message();
    EXPECT_EQ(values_of("id"), "6,7");
    EXPECT_EQ(sm_tm_inquire(TM_OCC_COUNT), 2);
    EXPECT_EQ(sm_tm_trans_model(TM_FINISH), 0);
}

TEST_P(HandledSelects, ACountAboveTheThresholdAsksFirst) {
    open_with("count_select = true\ncount_warning = true\ncount_threshold = 5");
    EXPECT_EQ(sm_tm_trans_model(TM_SELECT), 0) << last_message();
    EXPECT_EQ(values_of("id"), "1,2,3");
    EXPECT_EQ(sm_n_tm_prop_get("cust", DM_COUNT_RESULT), std::string("3"));
}

TEST_P(HandledSelects, NoToTheCountsQuestionSkipsTheSelect) {
    // Without a user the question gets its default answer, No.
    open_with("count_select = true\ncount_warning = true\ncount_threshold = 2");
    const ScopedValue batch(rt_batch_mode, true);
    EXPECT_EQ(sm_tm_trans_model(TM_SELECT), 0) << last_message();
    EXPECT_EQ(values_of("id"), "");
}

TEST_P(HandledSelects, AnEmptySelectSucceedsWithoutContinuation) {
    open_with("fetch_directions = \"PV_CONT_NONE\"");
    sm_i_putfield("name", 1, "Zed");
    EXPECT_EQ(sm_tm_trans_model(TM_SELECT), 0) << last_message();
    EXPECT_THAT(messages, testing::IsEmpty());
    EXPECT_EQ(sm_tm_pinquire(TM_SV_SELECT_CURSOR), std::string());
}

// A select whose connection has gone gives up its cursor once and says why, without a word of the same event twice.
TEST_P(HandledSelects, ASelectWhoseConnectionHasGoneFailsOnce) {
    open_with("fetch_directions = \"PV_CONT_NONE\"");
    dbms({"close connection c"});
    messages.clear();
    EXPECT_NE(sm_tm_trans_model(TM_SELECT), 0);
    EXPECT_THAT(messages, testing::ElementsAre(testing::HasSubstr(sm_msg_get(DM_NOCONNECTION))));
    EXPECT_EQ(values_of("id"), "");
    EXPECT_EQ(sm_tm_pinquire(TM_SV_SELECT_CURSOR), std::string());
    EXPECT_EQ(sm_tm_pop_model_event(), 0);
}

TEST_P(HandledSelects, ACursorNameTheModelCannotKeepStopsItBeforeAnyStatement) {
    open_with("");
    sm_tm_set_mode(TM_UPDATE_MODE);
    const std::string too_long(40, 'c');
    ASSERT_EQ(sm_tm_pset(TM_SAVE_CURSOR, too_long.c_str()), 0);
    EXPECT_NE(sm_tm_command("select"), 0);
    EXPECT_THAT(messages, testing::ElementsAre(testing::HasSubstr("common model dm_common_model event")));
    EXPECT_EQ(values_of("id"), "");
    EXPECT_EQ(sm_tm_pinquire(TM_SV_SELECT_CURSOR), std::string());
}

}  // namespace
}  // namespace kov::test
