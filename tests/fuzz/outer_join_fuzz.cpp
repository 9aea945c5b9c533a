// The input is a statement, rewritten in both styles for a data source that has every kind of outer join.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dm/engine.h"
#include "dm/install.h"
#include "dm/outer_joins.h"
#include "support/session.h"

namespace {

using namespace kov;

constexpr outer_join_syntax_rec left{"{oj ", "left outer join", "on ", "}", " = ", "", ""};
constexpr outer_join_syntax_rec right{"{oj ", "right outer join", "on ", "}", " = ", "", ""};
// Marks the optional side in the WHERE clause too, so that those conditions are merged.
constexpr outer_join_syntax_rec full{"{oj ", "full outer join", "on ", "}", " = ", " *= ", ""};

int agreeable_driver(int operation) {
    Engine& engine = *dm_current_engine;
    if (operation != DM_OP_INIT) return 0;
    engine.flags = DM_ENGINE_IMMEDIATE | DM_ENGINE_MANY_CONNECTED | DM_ENGINE_MANY_DECLARED;
    engine.outer_joins[DM_JOIN_LEFT] = &left;
    engine.outer_joins[DM_JOIN_RIGHT] = &right;
    engine.outer_joins[DM_JOIN_FULL] = &full;
    return 0;
}

test::Session& start() {
    dm_dbi_init();
    test::Session& session = immortal<test::Session>();
    dm_dbi_init_2();
    dm_init("e", agreeable_driver, 0, nullptr);
    dm_dbms_noexp("declare c connection");
    dm_current_engine->current_connection->flags |=
        DM_CONNECTION_LEFT_JOINS | DM_CONNECTION_RIGHT_JOINS | DM_CONNECTION_FULL_JOINS;
    return session;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static test::Session& session = start();
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (const OuterJoinStyle style : {OuterJoinStyle::escapes, OuterJoinStyle::ansi_joins}) {
        std::string statement = input;
        // A refused statement stays as it was.
        if (dm_outer_join_rewrite(statement, style) != 0 && statement != input) std::abort();
    }
    session.messages.clear();
    return 0;
}
