#include "bench_session.h"

#include <algorithm>

#include <kov/dm.h>
#include <kov/tm.h>

#include "dm/install.h"
#include "dm/kdb/driver.h"
#include "dm/odbc/driver.h"
#include "support/scratch_directory.h"

namespace kov::bench {

test::Session& tm_bench_session() {
    static test::Session* const started = [] {
        static test::ScratchDirectory directory;
        dm_dbi_init();
        auto* made = new test::Session(test::Session::Display::notices);
        dm_dbi_init_2();
        dm_init(kdb_engine_name, kdbdrv_support, DM_DEFAULT_CASE, "");
        dm_init(odbc_engine_name, odb_support, DM_DEFAULT_CASE, "");
        dm_dbi6_init();
        return made;
    }();
    return *started;
}

bool kdb_database_made(const std::string& database, const std::string& connection) {
    tm_bench_session();
    const std::string steps[] = {"engine kdb",
                                 "declare s connection with database='@system'",
                                 "with connection s",
                                 "sql create database " + database,
                                 "close connection s",
                                 "declare " + connection + " connection with database='" + database + "'",
                                 "with connection " + connection};
    return std::ranges::all_of(steps, [](const std::string& step) { return dm_dbms(step.c_str()) == 0; });
}

}  // namespace kov::bench
