#include "fuzz/input_scratch.h"
#include "kdb/failure.h"
#include "kdb/sql/parser.h"
#include "support/kdb_connection.h"

namespace {

using namespace kov;

// Joins take time in their own right, and a database could be made or dropped anywhere.
bool is_safe_to_run(std::string_view sql) {
    try {
        const auto tree = kdb::parse_statement(sql);
        size_t sources = 0;
        for (const kdb::QueryBlock& block : tree->blocks) sources += block.tables.size();
        return sources <= 4 && tree->kind != kdb::StatementKind::create_database &&
               tree->kind != kdb::StatementKind::drop_database;
    } catch (const kdb::Failure&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view sql(reinterpret_cast<const char*>(data), size);
    if (!is_safe_to_run(sql)) return 0;

    const test::InputScratch directory;
    test::KdbConnection db;
    db.create("d.db");
    db.run("create table t (a int not null, f float, d double, w datetime, s char(5))");
    db.run("insert into t values (2147483647, 1.5, -1e300, '2004/01/05 12:30:00', 'ab')");
    db.run("insert into t (a, s) values (0, '12')");
    db.run("create table u (a int, s char(20))");
    db.run("insert into u select a, w from t");
    kdb_commit(db.handle);
    const std::string before = db.run("select * from u");

    test::KdbStatement statement(db.handle, sql);
    kdb_desc_block parameters;
    kdb_describe_params(statement.handle(), &parameters);
    for (const char* const value : {"1", static_cast<const char*>(nullptr)})
        statement.run(test::KdbParameters(static_cast<size_t>(parameters.count), value));

    kdb_rollback(db.handle);
    const std::string after = db.run("select * from u");
    if (after != before && after != test::kdb_failure(kdb_unknown_table)) __builtin_trap();
    return 0;
}
