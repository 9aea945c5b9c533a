// KDB beside SQLite, without indexes, on rows of (int, int, char(20)). SQLite does not wait for the disk; KDB waits
// where a power failure could otherwise lose what it committed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "runtime/files.h"
#include "runtime/text.h"
#include "support/kdb_connection.h"
#include "support/scratch_directory.h"
#include "work_time.h"

namespace kov {
namespace {

constexpr const char* create_sql = "create table t (a int, b int, s char(20))";
constexpr const char* insert_sql = "insert into t values (:a, :b, :s)";

struct Row {
    int32_t a = 0, b = 0;
    char s[21] = "";
};

Row row_number(int index) {
    Row row{static_cast<int32_t>(static_cast<uint32_t>(index) * 2654435761u % 1'000'000), index % 100};
    copy_text(row.s, "customer " + std::to_string(row.a));
    return row;
}

// Opens the table that another connection made, as a second program does.
struct Reading {};
// Opens a table of that many rows, as `insert` makes it, as the first program to hold the file.
struct Rows {
    int count;
};

const char* table_of(Rows rows);

class Ours {
public:
    Ours() {
        db_.create("d.db");
        db_.run(create_sql);
    }
    // Read-only, and reads the file anew at each statement.
    explicit Ours(Reading) : db_("d.db") {}
    explicit Ours(Rows rows) : db_(table_of(rows)) {}

    // In one transaction, or each row in a transaction of its own.
    void insert(int rows, bool each_committed = false) {
        const test::KdbStatement statement(db_.handle, insert_sql);
        for (int i = 0; i < rows; ++i) {
            row_ = row_number(i);
            kdb_execute(statement.handle(), &block_);
            if (each_committed) kdb_commit(db_.handle);
        }
        kdb_commit(db_.handle);
    }

    void set_up(const std::vector<std::string>& statements) {
        for (const std::string& sql : statements) db_.run(sql);
        kdb_commit(db_.handle);
    }

    // Prepares the statement and frees it again.
    int prepare(const std::string& sql) const {
        kdb_statement* statement = nullptr;
        int code = kdb_alloc_stmt(db_.handle, &statement, "");
        if (code == kdb_ok) code = kdb_prepare(statement, sql);
        kdb_free_stmt(statement);
        return code;
    }

    int count_rows(const char* sql) {
        test::KdbStatement statement(db_.handle, sql);
        statement.execute();
        int rows = 0;
        while (kdb_fetch(statement.handle(), &block_) == kdb_ok) ++rows;
        return rows;
    }

private:
    test::KdbConnection db_;
    Row row_;
    kdb_desc_item items_[3] = {
        {KdbType::integer, 4, &row_.a}, {KdbType::integer, 4, &row_.b}, {KdbType::text, 20, row_.s}};
    kdb_desc_block block_{3, 3, items_};
};

class Peer {
public:
    Peer() {
        sqlite3_open("d.db", &db_);
        count_rows("pragma synchronous = off");
        count_rows(create_sql);
    }
    explicit Peer(Reading) { sqlite3_open("d.db", &db_); }
    explicit Peer(Rows rows) : Peer() { insert(rows.count); }
    ~Peer() { sqlite3_close(db_); }

    void insert(int rows) {
        count_rows("begin");
        sqlite3_stmt* const statement = prepare(insert_sql);
        for (int i = 0; i < rows; ++i) {
            const Row row = row_number(i);
            sqlite3_bind_int(statement, 1, row.a);
            sqlite3_bind_int(statement, 2, row.b);
            sqlite3_bind_text(statement, 3, row.s, -1, SQLITE_STATIC);
            sqlite3_step(statement);
            sqlite3_reset(statement);
        }
        sqlite3_finalize(statement);
        count_rows("commit");
    }

    void set_up(const std::vector<std::string>& statements) {
        count_rows("begin");
        for (const std::string& sql : statements) count_rows(sql.c_str());
        count_rows("commit");
    }

    int count_rows(const char* sql) {
        sqlite3_stmt* const statement = prepare(sql);
        int rows = 0;
        for (; sqlite3_step(statement) == SQLITE_ROW; ++rows) {
            benchmark::DoNotOptimize(sqlite3_column_int(statement, 0) + sqlite3_column_int(statement, 1));
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 2));
        }
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
        return statement;
    }

    sqlite3* db_ = nullptr;
};

// The tables that `Rows` opens, made once for each size and copied into the directory of each case that reads one:
// KDB waits for the disk at the end of every statement that writes, so that making them anew for every case would
// take minutes of the set-up.
class MadeTables {
public:
    MadeTables() = default;
    MadeTables(const MadeTables&) = delete;
    MadeTables& operator=(const MadeTables&) = delete;
    ~MadeTables();

    // Puts the table into the current directory as d.db.
    void copy_here(int rows) {
        const auto [made, is_new] = made_.try_emplace(rows);
        if (is_new) made->second = make(rows);
        std::filesystem::copy_file(made->second, "d.db");
    }

private:
    static std::string make(int rows) {
        const std::string path = create_temporary_file().value();
        const test::ScratchDirectory directory;
        Ours().insert(rows);
        // Removed first: a copy over a file that is there fails on Windows.
        std::filesystem::remove(path);
        std::filesystem::copy_file("d.db", path);
        return path;
    }

    std::map<int, std::string> made_;
};

MadeTables::~MadeTables() {
    for (const auto& [rows, path] : made_) remove_file(path);
}

const char* table_of(Rows rows) {
    static MadeTables tables;
    tables.copy_here(rows.count);
    return "d.db";
}

// The rows of the table are the benchmark's argument, so that the growth with their number shows.
int table_rows(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

template <typename Engine>
void inserts(benchmark::State& state) {
    for (auto _ : state) {
        const test::ScratchDirectory directory;
        Engine().insert(table_rows(state));
    }
}

// A commit waits for the disk.
void autocommit_inserts(benchmark::State& state) {
    for (auto _ : state) {
        const test::ScratchDirectory directory;
        Ours().insert(table_rows(state), true);
    }
}
BENCHMARK(autocommit_inserts)->Name("kdb_autocommit_inserts")->Arg(100)->Arg(1'000)->Unit(benchmark::kMillisecond);

template <typename Engine>
void query(benchmark::State& state, const char* sql, int rows) {
    const test::ScratchDirectory directory;
    Engine engine{Rows{table_rows(state)}};
    for (auto _ : state) {
        if (engine.count_rows(sql) != rows) state.SkipWithError("wrong number of rows");
    }
}

template <typename Engine>
void filtered_count(benchmark::State& state) {
    query<Engine>(state, "select count(*) from t where b < 50 and a > 1000", 1);
}

// The same count by a second connection, while the first, which made the table, stays open.
template <typename Engine>
void filtered_count_by_reader(benchmark::State& state) {
    const test::ScratchDirectory directory;
    Engine writer{Rows{table_rows(state)}};
    Engine reader{Reading{}};
    for (auto _ : state) {
        if (reader.count_rows("select count(*) from t where b < 50 and a > 1000") != 1)
            state.SkipWithError("wrong number of rows");
    }
}

template <typename Engine>
void group_by(benchmark::State& state) {
    query<Engine>(state, "select b, count(*), max(s) from t group by b", 100);
}

template <typename Engine>
void order_by(benchmark::State& state) {
    query<Engine>(state, "select a, b, s from t order by s", table_rows(state));
}

// Tables "<name><i>" of (a int, b int), with a from 0 and b the next row's a, round.
std::vector<std::string> numbered_tables(const std::string& name, int tables, int rows) {
    std::vector<std::string> statements;
    for (int table = 1; table <= tables; ++table) {
        const std::string table_name = name + std::to_string(table);
        statements.push_back("create table " + table_name + " (a int, b int)");
        for (int a = 0; a < rows; ++a) {
            statements.push_back("insert into " + table_name + " values (" + std::to_string(a) + ", " +
                                 std::to_string((a + 1) % rows) + ")");
        }
    }
    return statements;
}

template <typename Engine>
void joined_query(benchmark::State& state, const char* sql, std::vector<std::string> set_up, int rows) {
    const test::ScratchDirectory directory;
    Engine engine;
    engine.set_up(set_up);
    for (auto _ : state) {
        if (engine.count_rows(sql) != rows) state.SkipWithError("wrong number of rows");
    }
}

// Every condition names the last table.
template <typename Engine>
void join_7(benchmark::State& state) {
    joined_query<Engine>(state,
                         "select count(*) from t1, t2, t3, t4, t5, t6, t7 where t1.a = t7.a and t2.a = t7.a and "
                         "t3.a = t7.a and t4.a = t7.a and t5.a = t7.a and t6.a = t7.a",
                         numbered_tables("t", 7, 10), 1);
}

template <typename Engine>
void join_7_reversed(benchmark::State& state) {
    joined_query<Engine>(state,
                         "select count(*) from t7, t6, t5, t4, t3, t2, t1 where t1.a = t7.a and t2.a = t7.a and "
                         "t3.a = t7.a and t4.a = t7.a and t5.a = t7.a and t6.a = t7.a",
                         numbered_tables("t", 7, 10), 1);
}

// Each row of c1 begins one chain through the 15 tables.
template <typename Engine>
void chain_15(benchmark::State& state) {
    std::string sql = "select c1.a, c15.b from c1";
    for (int table = 2; table <= 15; ++table) sql += ", c" + std::to_string(table);
    for (int table = 2; table <= 15; ++table) {
        sql +=
            (table == 2 ? " where c" : " and c") + std::to_string(table - 1) + ".b = c" + std::to_string(table) + ".a";
    }
    joined_query<Engine>(state, sql.c_str(), numbered_tables("c", 15, table_rows(state)), table_rows(state));
}

template <typename Engine>
void nested_in(benchmark::State& state) {
    joined_query<Engine>(state,
                         "select count(*) from n1 where a in (select a from n1 where a in "
                         "(select a from n1 where a < 100))",
                         numbered_tables("n", 1, table_rows(state)), 1);
}

// No value is found, so each outer row is looked up among every row of the subquery.
template <typename Engine>
void in_finding_nothing(benchmark::State& state) {
    joined_query<Engine>(state, "select count(*) from n1 where a + 1000000 in (select b from n1)",
                         numbered_tables("n", 1, table_rows(state)), 1);
}

// Times the first connection to hold the file, each round after `restore` has put back the files that it changes.
template <typename Restore>
void time_first_holder(benchmark::State& state, Restore restore) {
    for (auto _ : state) {
        restore();
        bench::time_work(state, [] {
            test::KdbConnection holder("d.db");
            benchmark::DoNotOptimize(holder.handle);
        });
    }
}

// Keeps these files of the database as they are now, for time_openings_of_kept() to put back.
void keep(std::initializer_list<const char*> names) {
    namespace fs = std::filesystem;
    fs::create_directory("kept");
    for (const char* name : names) fs::copy_file(name, fs::path("kept") / name);
}

// Times the first connection to hold the file, each round on the database and journal that keep() kept.
void time_openings_of_kept(benchmark::State& state) {
    namespace fs = std::filesystem;
    time_first_holder(state, [] {
        for (const char* name : {"d.db", "j1d.db", "j0d.db"}) fs::remove(name);
        for (const char* name : {"d.db", "j1d.db"}) fs::copy_file(fs::path("kept") / name, name);
    });
}

// The first connection to hold the file after a session of n inserts, committed a thousand at a time, reads the
// session's journal for a transaction left open. Each round has the session's journal back, since an opening keeps its
// own in its place; the opening's renaming of it over the previous round's copy has the system free that copy, which
// takes time that grows with the journal.
void open_after_inserts(benchmark::State& state) {
    namespace fs = std::filesystem;
    const test::ScratchDirectory directory;
    {
        Ours session;
        for (int inserted = 0; inserted < table_rows(state); inserted += 1000) session.insert(1000);
    }
    const fs::path journal = "j1d.db", session_journal = "session.j1";
    fs::copy_file(journal, session_journal);
    time_first_holder(state, [&] {
        // Removed first: a copy over a file that is there fails on Windows, where every two files of a drive can be
        // taken for one.
        fs::remove(journal);
        fs::copy_file(session_journal, journal);
    });
}
const benchmark::internal::Benchmark* const open_after_inserts_declared =
    bench::timed_at_sizes("kdb_open_after_inserts", open_after_inserts, {100'000, 200'000});

// The first connection to hold the file after a program was killed within a transaction: `set_up` is committed over
// the n rows of t, `left_open` runs in the transaction that the kill leaves open, and each round has the files back as
// the kill left them for the opening to undo.
void open_after_a_kill_within(benchmark::State& state, const std::vector<std::string>& set_up, const char* left_open) {
    const test::ScratchDirectory directory;
    {
        Ours session;
        session.insert(table_rows(state));
        if (!set_up.empty()) session.set_up(set_up);
        session.count_rows(left_open);
        // What a kill leaves: the files as the open connection has written them.
        keep({"d.db", "j1d.db"});
    }
    time_openings_of_kept(state);
}

// Rows of a block each inserted: the opening undoes the rows and gives every block back to the free list.
void open_after_killed_inserts(benchmark::State& state) {
    open_after_a_kill_within(state, {"create table w (a int, s char(1000))"}, "insert into w select a, s from t");
}
const benchmark::internal::Benchmark* const open_after_killed_inserts_declared =
    bench::timed_at_sizes("kdb_open_after_killed_inserts", open_after_killed_inserts, {25'000, 100'000});

// Each of the n rows updated: the opening undoes the updates.
void open_after_a_kill(benchmark::State& state) { open_after_a_kill_within(state, {}, "update t set b = b + 1"); }
const benchmark::internal::Benchmark* const open_after_a_kill_declared =
    bench::timed_at_sizes("kdb_open_after_a_kill", open_after_a_kill, {100'000, 200'000});

// The first connection to hold the file after a power failure that kept a session's journal of n updates of one row,
// left open, and none of the database's writes since the row was committed: each update's undoing finds none of the
// row's versions in its place, and looks among those of the later updates.
void open_after_updates_of_one_row(benchmark::State& state) {
    const test::ScratchDirectory directory;
    {
        test::KdbConnection session;
        session.create("d.db");
        session.run(create_sql);
        session.run("insert into t values (1, 0, 'counter')");
        kdb_commit(session.handle);
        keep({"d.db"});
        test::KdbStatement update(session.handle, "update t set b = :b where a = 1");
        for (int b = 1; b <= table_rows(state); ++b) update.execute({std::to_string(b).c_str()});
        keep({"j1d.db"});
    }
    time_openings_of_kept(state);
}
const benchmark::internal::Benchmark* const open_after_updates_of_one_row_declared =
    bench::timed_at_sizes("kdb_open_after_updates_of_one_row", open_after_updates_of_one_row, {10'000, 20'000});

// Copies of one table, each of them named by the WHERE and by the ORDER BY: preparing costs what the text holds.
void prepare_wide_query(benchmark::State& state) {
    const test::ScratchDirectory directory;
    Ours engine;
    engine.set_up({"create table one (x int)"});
    std::string from = " from one a0", where = " where a0.x = 1", order = " order by a0.x";
    for (int64_t i = 1; i < state.range(0); ++i) {
        const std::string name = "a" + std::to_string(i);
        from += ", one " + name;
        where += " and " + name + ".x = a" + std::to_string(i - 1) + ".x";
        order += ", " + name + ".x";
    }
    const std::string sql = "select *" + from + where + order;
    for (auto _ : state) {
        if (engine.prepare(sql) != kdb_ok) state.SkipWithError("not prepared");
    }
}
BENCHMARK(prepare_wide_query)
    ->Name("kdb_prepare_wide_query")
    ->Arg(1'000)
    ->Arg(4'000)
    ->Arg(16'000)
    ->Unit(benchmark::kMillisecond);

#define BESIDE_PEER(name, ...)                                                                    \
    BENCHMARK(name<Ours>)->Name("kdb_" #name "/ours") __VA_ARGS__->Unit(benchmark::kMillisecond); \
    BENCHMARK(name<Peer>)->Name("kdb_" #name "/peer") __VA_ARGS__->Unit(benchmark::kMillisecond)

BESIDE_PEER(join_7);
BESIDE_PEER(join_7_reversed);
BESIDE_PEER(chain_15, ->Arg(100)->Arg(200));
BESIDE_PEER(nested_in, ->Arg(1'000)->Arg(10'000));
BESIDE_PEER(in_finding_nothing, ->Arg(10'000)->Arg(20'000)->Arg(40'000));

// 100,000 rows is the size by which KDB is measured against its peer.
#define SIDE_BY_SIDE(name)               \
    BENCHMARK(name<Ours>)                \
        ->Name("kdb_" #name "/ours")     \
        ->Arg(50'000)                    \
        ->Arg(100'000)                   \
        ->Arg(200'000)                   \
        ->Unit(benchmark::kMillisecond); \
    BENCHMARK(name<Peer>)                \
        ->Name("kdb_" #name "/peer")     \
        ->Arg(50'000)                    \
        ->Arg(100'000)                   \
        ->Arg(200'000)                   \
        ->Unit(benchmark::kMillisecond)

SIDE_BY_SIDE(inserts);
SIDE_BY_SIDE(filtered_count);
SIDE_BY_SIDE(filtered_count_by_reader);
SIDE_BY_SIDE(group_by);
SIDE_BY_SIDE(order_by);

}  // namespace
}  // namespace kov
