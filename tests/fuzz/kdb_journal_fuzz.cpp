// The input is the journal that the next opening finds beside a database whose program died within a transaction.
// An input whose first byte is odd damages that program's own journal, each three bytes after it giving a position
// and the byte to put there, and its length cut short by the input's last byte; any other input is the journal's
// records after its header, as they stand.
#include "fuzz/input_scratch.h"
#include "support/kdb_connection.h"

namespace {

using namespace kov;

constexpr std::string_view journal_header("KDBJ\0\1\0\1", 8);

struct LeftByAKill {
    std::string database;
    std::string journal;
};

// The files as a program left them that died with a transaction of every kind of change open.
LeftByAKill left_by_a_kill() {
    test::KdbConnection db;
    db.create("d.db");
    db.run("create table t (a int not null primary key, s char(300))");
    for (int i = 0; i < 40; ++i) db.run("insert into t values (" + std::to_string(i) + ", 'old')");
    kdb_commit(db.handle);
    db.run("update t set s = 'new' where a < 20");
    db.run("delete from t where a > 30");
    db.run("insert into t select a + 100, s from t");
    db.run("create table u (b int)");
    db.run("insert into u values (1)");
    LeftByAKill files{read_file("d.db").value(), read_file("j1d.db").value()};
    kdb_rollback(db.handle);
    return files;
}

std::string journal_from(const uint8_t* data, size_t size, const std::string& own) {
    if (size == 0 || (data[0] & 1) == 0) {
        return std::string(journal_header).append(reinterpret_cast<const char*>(data), size).substr(size == 0 ? 0 : 1);
    }
    std::string journal = own;
    for (size_t i = 1; i + 2 < size; i += 3)
        journal[(data[i] << 8 | data[i + 1]) % journal.size()] = static_cast<char>(data[i + 2]);
    journal.resize(journal.size() - data[size - 1] % journal.size());
    return journal;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const test::InputScratch directory;
    static const LeftByAKill left = [] {
        const test::InputScratch making;
        return left_by_a_kill();
    }();
    test::ScratchDirectory::write("x.db", left.database);
    test::ScratchDirectory::write("j1x.db", journal_from(data, size, left.journal));

    for (int opening = 0; opening < 2; ++opening) {
        const test::KdbConnection db("x.db");
        for (const char* const sql :
             {"select * from t order by 1", "select * from systabs, syscols", "insert into t values (1000, 'after')",
              "update t set s = 'later' where a = 1", "delete from t where a = 2", "select count(*), sum(a) from u"}) {
            db.run(sql);
        }
        kdb_commit(db.handle);
    }
    return 0;
}
