// Rewriting outer-join escapes in long statements: 1,000 escapes make one of a megabyte.
#include <benchmark/benchmark.h>

#include <kov/dm.h>

#include "dm/engine.h"
#include "dm/install.h"
#include "dm/outer_joins.h"
#include "support/session.h"

namespace kov {
namespace {

constexpr outer_join_syntax_rec left_joins{"{oj ", "left outer join", "on ", "}", " = ", "", ""};

int agreeable_driver(int operation) {
    if (operation == DM_OP_INIT) dm_current_engine->outer_joins[DM_JOIN_LEFT] = &left_joins;
    return 0;
}

void open_engine() {
    static const bool started = [] {
        dm_dbi_init();
        static test::Session session;
        dm_dbi_init_2();
        dm_init("e", agreeable_driver, 0, nullptr);
        dm_dbms_noexp("declare c connection");
        dm_current_engine->current_connection->flags |= DM_CONNECTION_LEFT_JOINS;
        return true;
    }();
    benchmark::DoNotOptimize(started);
}

std::string statement_of(int escapes) {
    std::string statement = "select * from t";
    for (int i = 0; i < escapes; ++i) {
        const std::string table = "t" + std::to_string(i);
        statement += " , :{outerjoin " + table + " a left outer join u b on a.k = b.k and a.j = b.j}";
        statement.append(940, ' ');
    }
    return statement;
}

void rewrite(benchmark::State& state, OuterJoinStyle style) {
    open_engine();
    const std::string original = statement_of(static_cast<int>(state.range()));
    for (auto _ : state) {
        std::string statement = original;
        if (dm_outer_join_rewrite(statement, style) != 0) state.SkipWithError("refused");
        benchmark::DoNotOptimize(statement);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * original.size()));
}

void escapes(benchmark::State& state) { rewrite(state, OuterJoinStyle::escapes); }
void joins(benchmark::State& state) { rewrite(state, OuterJoinStyle::ansi_joins); }

BENCHMARK(escapes)->Name("outer_joins_escapes")->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(joins)->Name("outer_joins_ansi")->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace kov
