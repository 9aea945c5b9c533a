#pragma once

#include "dm/dm_test.h"
#include "dm/kdb/driver.h"
#include "dm/odbc/driver.h"

namespace kov::test {

inline const std::string sqlite_login = "with datasource='sqlite'";
inline const std::string postgres_login = "with datasource='postgres', user='tester', password='se;cret'";

// A session with the built-in engines, of which ODBC is current. The data sources are those of with-data-sources.sh.
class DriverTest : public DmSessionTest {
protected:
    DriverTest() {
        dm_init(odbc_engine_name, odb_support, DM_DEFAULT_CASE, "");
        dm_init(kdb_engine_name, kdbdrv_support, DM_DEFAULT_CASE, "");
        run("global id[3], name[3], answer");
    }

    // The first column of the first row.
    std::string ask(const std::string& query, const std::string& prefix = "") {
        sm_n_putfield("answer", "");
        dbms({prefix + " alias answer", prefix + " query " + query, prefix + " alias"});
        return values_of("answer");
    }

    static int row_count() { return dm_var_get_int(DmVariable::row_count); }
};

}  // namespace kov::test
