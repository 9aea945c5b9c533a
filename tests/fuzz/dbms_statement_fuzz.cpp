// Each line of the input is a DBMS statement, for an engine whose driver agrees to everything.
#include <cstdint>
#include <cstdlib>

#include "dm/engine.h"
#include "dm/install.h"
#include "dm/password_mask.h"
#include "runtime/text.h"
#include "support/session.h"

namespace {

using namespace kov;

int agreeable_driver(int operation) {
    Engine& engine = *dm_current_engine;
    if (operation == DM_OP_COLUMN_COUNT) engine.parameters.index = 0;
    if (operation != DM_OP_INIT) return 0;
    engine.flags = DM_ENGINE_IMMEDIATE | DM_ENGINE_MANY_CONNECTED | DM_ENGINE_MANY_DECLARED;
    engine.named_cursor_limit = 4;
    engine.option_mask = (1 << DM_OPTION_COUNT) - 1;
    // These would reach files, commands or the application's functions.
    for (const int statement : {DM_STMT_STORE, DM_STMT_CATQUERY, DM_STMT_REDIRECT, DM_STMT_PRINT, DM_STMT_ONENTRY,
                                DM_STMT_ONEXIT, DM_STMT_ONERROR}) {
        dm_cap_set(statement, 0);
    }
    return 0;
}

test::Session& start() {
    dm_dbi_init();
    test::Session& session = immortal<test::Session>();
    dm_dbi_init_2();
    dm_set_conn_pool_size(1);
    return session;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static test::Session& session = start();
    dm_init("e", agreeable_driver, 0, nullptr);
    for (const std::string_view line : split_lines({reinterpret_cast<const char*>(data), size})) {
        dm_dbms_noexp(std::string(line).c_str());
        if (dm_mask_passwords(line).size() != line.size()) std::abort();
    }
    dm_reset(nullptr);
    session.messages.clear();
    return 0;
}
