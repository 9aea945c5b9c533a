#pragma once

#include <kov/fields.h>

#include "dm/fake_driver.h"
#include "dm/install.h"
#include "dm/status/variables.h"
#include "kpl/kpl_test.h"
#include "objects/options.h"

namespace kov::test {

struct DatabaseManagerStart {
    DatabaseManagerStart() { dm_dbi_init(); }
};

// A KPL session with the database manager, without engines.
class DmSessionTest : private DatabaseManagerStart, public KplTest {
protected:
    DmSessionTest() { dm_dbi_init_2(); }
    ~DmSessionTest() override { options[DBI4COMPATIBLE] = saved_compatibility_; }

    // Runs a statement and answers its @dmretcode.
    static int code_of(const std::string& statement) {
        dm_dbms(statement.c_str());
        return dm_var_get_int(DmVariable::return_code);
    }

    // Runs statements that must succeed; running out of rows counts as success.
    void dbms(std::initializer_list<std::string> statements) {
        for (const std::string& statement : statements) EXPECT_EQ(dm_dbms(statement.c_str()), 0) << last_message();
    }

    // Expects each statement's @dmretcode in turn.
    static void expect_codes(std::initializer_list<std::pair<std::string, int>> cases) {
        for (const auto& [statement, code] : cases) EXPECT_EQ(code_of(statement), code) << statement;
    }

    // The occurrences of a field or variable that hold data, separated by commas.
    static std::string values_of(const char* name) {
        std::string values;
        for (int occurrence = 1; occurrence <= sm_n_num_occurs(name); ++occurrence) {
            values += (occurrence > 1 ? "," : "") + std::string(sm_i_fptr(name, occurrence));
        }
        return values;
    }

    static void enter_compatibility_mode() { options[DBI4COMPATIBLE] = DBI4ON; }

private:
    const int saved_compatibility_ = options[DBI4COMPATIBLE];
};

// The same with the current engine "one", which has no connection yet.
class DmTest : public DmSessionTest {
protected:
    FakeDriver one{"one"};
};

// The same with the connection "c".
class ConnectedDmTest : public DmTest {
protected:
    ConnectedDmTest() {
        dbms({"declare c connection"});
        one.calls.clear();
    }
};

}  // namespace kov::test
