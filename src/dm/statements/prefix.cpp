#include "dm/cursor.h"
#include "dm/statement.h"
#include "dm/statements/interpreter.h"
#include "dm/tokens.h"

namespace kov {
namespace {

struct PrefixWord {
    std::string_view name;
    Prefix prefix;
};
constexpr PrefixWord prefix_words[] = {
    {"CONNECTION", Prefix::connection}, {"CURSOR", Prefix::cursor}, {"ENGINE", Prefix::engine}};

void select(Engine& engine, connection_rec* connection) {
    dm_current_engine = &engine;
    engine.current_connection = connection;
    engine.current_cursor = connection ? connection->default_cursor : nullptr;
}

int select_named(Prefix prefix, std::string_view name) {
    if (prefix == Prefix::cursor) return !name.empty() && dm_cursor_select(name) ? 0 : DM_NO_CURSOR;
    if (prefix == Prefix::connection) {
        Connection* const connection = dm_connection_find(name);
        if (connection) select(connection->owner(), connection);
        return connection ? 0 : DM_BAD_ARGS;
    }
    Engine* const engine = dm_engine_find(name);
    if (engine) select(*engine, engine->default_connection);
    return engine ? 0 : DM_NODATABASE;
}

}  // namespace

int dm_with_prefix() {
    Statement& statement = dm_statement();
    std::string_view rest = statement.text;
    const bool announced = dm_token_is(rest, "WITH");
    const PrefixWord* const word = dm_token_row(rest, prefix_words);
    if (announced && !word) return DM_KEYWORD;

    const Prefix prefix = word ? word->prefix : Prefix::none;
    if (const int error = select_named(prefix, word ? dm_token_name(rest) : std::string_view())) return error;
    dm_current_engine->current_transaction = dm_current_engine->transaction_in_effect;
    statement.prefix = prefix;
    statement.proper = rest;
    return 0;
}

}  // namespace kov
