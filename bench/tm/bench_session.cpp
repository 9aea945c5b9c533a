#include "bench_session.h"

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

}  // namespace kov::bench
