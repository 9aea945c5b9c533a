#include "kdb/fixture.h"
#include "runtime/messages.h"

namespace kov::test {
namespace {

using KdbCalls = KdbTest;

TEST_F(KdbCalls, TheSystemHandleMakesAndDropsDatabases) {
    ScratchDirectory::write("letter.txt", std::string(5000, 'x'));
    const KdbConnection system("@system");
    EXPECT_EQ(system.run("select * from systabs"), kdb_failure(kdb_no_database));
    EXPECT_EQ(system.run("create database 'd.db'"), kdb_failure(kdb_database_exists));
    EXPECT_EQ(system.run("drop database './d.db'"), kdb_failure(kdb_database_open));
    EXPECT_EQ(system.run("drop database 'letter.txt'"), kdb_failure(kdb_not_a_database));
    EXPECT_EQ(system.run("drop database absent"), kdb_failure(kdb_file_error));
    EXPECT_EQ(db.open("letter.txt"), kdb_not_a_database);
    EXPECT_EQ(db.open("absent"), kdb_file_error);
    EXPECT_EQ(system.run("drop database 'd.db'"), "");
    EXPECT_FALSE(file_exists("d.db"));
    EXPECT_TRUE(file_exists("letter.txt"));
}

TEST_F(KdbCalls, CursorNamesDiffer) {
    kdb_statement *first = nullptr, *second = nullptr;
    ASSERT_EQ(kdb_alloc_stmt(db.handle, &first, "Orders"), kdb_ok);
    EXPECT_EQ(kdb_alloc_stmt(db.handle, &second, "ORDERS"), kdb_duplicate_cursor);
    kdb_free_stmt(first);
    EXPECT_EQ(kdb_alloc_stmt(db.handle, &second, "ORDERS"), kdb_ok);
    kdb_free_stmt(second);
}

TEST_F(KdbCalls, DescribesAndMovesTypedValues) {
    given({"create table t (i int, d double, w datetime, s char(7))"});
    int32_t integer = -5;
    double real = 0.1;
    kdb_calendar_rec when{.second = 3, .minute = 2, .hour = 1, .day = 31, .month = 11, .year = 99};
    char text[4] = "abc";
    kdb_desc_item items[] = {{KdbType::integer, sizeof integer, &integer},
                             {KdbType::double_real, sizeof real, &real},
                             {KdbType::datetime, sizeof when, &when},
                             {KdbType::text, 3, text}};
    const kdb_desc_block values{4, 4, items};
    const KdbStatement insert(db.handle, "insert into t values (:I, :d, :w, :I)");
    ASSERT_EQ(kdb_execute(insert.handle(), &values), kdb_ok);
    EXPECT_EQ(kdb_row_count, 1);
    expect({{"select * from t", "-5,0.100000,1999/12/31 01:02:03,abc"}});

    kdb_desc_item described[4];
    kdb_desc_block description{4, 0, described};
    ASSERT_EQ(kdb_describe_params(insert.handle(), &description), kdb_ok);
    EXPECT_EQ(description.count, 4);
    EXPECT_STREQ(described[3].name, "I");

    KdbStatement select(db.handle, "select i * 2, d, w, s from t");
    ASSERT_EQ(kdb_describe(select.handle(), &description), kdb_ok);
    EXPECT_STREQ(described[0].name, "");
    EXPECT_EQ(described[0].type, KdbType::integer);
    EXPECT_STREQ(described[3].name, "s");
    EXPECT_EQ(described[3].length, 7);
    // A date and a number have no common type; what is then combined with it gives the type.
    const KdbStatement mixed(db.handle, "select (w + 1) * 2 from t");
    ASSERT_EQ(kdb_describe(mixed.handle(), &description), kdb_ok);
    EXPECT_EQ(described[0].type, KdbType::integer);

    real = 0;
    when = {};
    items[3].length = 2;
    ASSERT_EQ(select.execute(), kdb_ok);
    ASSERT_EQ(kdb_fetch(select.handle(), &values), kdb_ok);
    EXPECT_EQ(integer, -10);
    EXPECT_EQ(real, 0.1);
    EXPECT_EQ(when.month, 11);
    EXPECT_EQ(when.year, 99);
    EXPECT_STREQ(text, "ab");
    EXPECT_EQ(kdb_fetch(select.handle(), &values), kdb_no_more_rows);
    EXPECT_EQ(kdb_fetch(select.handle(), &values), kdb_no_more_rows);
}

TEST_F(KdbCalls, AStatementOutlivesItsTableAndItsDatabase) {
    given_numbers(3);
    KdbStatement select(db.handle, "select a from n");
    ASSERT_EQ(select.execute(), kdb_ok);
    expect({{"delete from n", ""}, {"drop table n", kdb_failure(kdb_table_in_use)}});
    EXPECT_EQ(select.remaining_rows(), "1;2;3");
    given({"drop table n"});
    EXPECT_EQ(select.execute(), kdb_unknown_table);

    KdbStatement open(db.handle, "select * from systabs");
    ASSERT_EQ(open.execute(), kdb_ok);
    db.close();
    EXPECT_EQ(open.remaining_rows(), kdb_failure(kdb_not_open));
    EXPECT_EQ(open.execute(), kdb_not_open);
}

TEST_F(KdbCalls, WithoutAJournalItOnlyReads) {
    given_numbers(2);
    db.close();
    for (const char* const journal : {"j0d.db", "j1d.db"}) {
        remove_file(journal);
        ScratchDirectory::write(std::string(journal) + "/in the way", "");
    }
    ASSERT_EQ(db.open("d.db"), kdb_ok);
    EXPECT_EQ(kdb_warning, kdb_read_only);
    for (const char* const sql : {"delete from n", "create table t (a int)", "drop table n"})
        EXPECT_EQ(db.run(sql), kdb_failure(kdb_read_only)) << sql;
    expect({{"select a from n", "1;2"}});
    EXPECT_EQ(kdb_commit(db.handle), kdb_ok);
}

TEST_F(KdbCalls, ASecondConnectionReadsWhatTheFirstCommits) {
    given_numbers(1);
    const KdbConnection second("./d.db");
    EXPECT_EQ(kdb_warning, kdb_read_only);
    EXPECT_EQ(second.run("delete from n"), kdb_failure(kdb_read_only));
    EXPECT_EQ(second.run("select a from n"), "1");
    given({"insert into n values (2, '')"});
    kdb_commit(db.handle);
    EXPECT_EQ(second.run("select a from n"), "1;2");
}

TEST_F(KdbCalls, ErrorTextsComeFromTheMessagesAndFitTheBuffer) {
    const int internal_message = message_number(MSG_CLASS_DM, 256 + kdb_internal);
    ASSERT_EQ(sm_msg_set(internal_message, "Internal error."), 0);
    char text[64] = "old";
    kdb_detail_code = 10;
    EXPECT_EQ(kdb_error_text(kdb_internal, text, sizeof text), kdb_ok);
    EXPECT_STREQ(text, "Internal error. 10");
    kdb_error_text(kdb_internal, text, 10);
    EXPECT_STREQ(text, "Internal ");  // no room for the detail
    kdb_detail_code = 0;
    kdb_error_text(kdb_internal, text, sizeof text);
    EXPECT_STREQ(text, "Internal error.");
    EXPECT_EQ(kdb_error_text(kdb_internal, nullptr, 10), kdb_ok);
    EXPECT_EQ(kdb_error_text(kdb_internal, text, 0), kdb_ok);
    sm_msg_set(internal_message, nullptr);
}

}  // namespace
}  // namespace kov::test
