// The input damages a sound database: each three bytes give a position and the byte to put there.
#include "fuzz/input_scratch.h"
#include "support/kdb_connection.h"

namespace {

using namespace kov;

std::string sound_database() {
    test::KdbConnection db;
    db.create("d.db");
    db.run("create table t (a int not null primary key, f float, w datetime, s char(300))");
    db.run("create table gone (a int)");
    db.run("insert into gone values (1)");
    for (int i = 0; i < 5; ++i) db.run("insert into t values (1, 1.5, '2004/01/05 12:30:00', 'ab')");
    db.run("drop table gone");
    db.close();
    return read_file("d.db").value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const test::InputScratch directory;
    static const std::string sound = sound_database();
    std::string file = sound;
    for (size_t i = 0; i + 2 < size; i += 3)
        file[(data[i] << 8 | data[i + 1]) % file.size()] = static_cast<char>(data[i + 2]);
    test::ScratchDirectory::write("x.db", file);

    const test::KdbConnection db("x.db");
    for (const char* const sql : {"select * from t order by 2, 3", "select * from syskeys, systabs",
                                  "select s, max(w), avg(f) from t group by s", "insert into t select * from t",
                                  "update t set f = a, s = w", "delete from t where a = 1"}) {
        db.run(sql);
    }
    kdb_rollback(db.handle);
    db.run("create table k (a int not null unique)");
    db.run("drop table t");
    db.run("insert into k values (1)");
    return 0;
}
