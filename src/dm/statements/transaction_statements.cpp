#include "dm/cursor.h"
#include "dm/driver_calls.h"
#include "dm/statement.h"
#include "dm/statements/handlers.h"
#include "dm/tokens.h"
#include "dm/transactions.h"
#include "objects/application.h"
#include "screen/windows/extension_hooks.h"

namespace kov::dbms {
namespace {

Transaction* named_by(std::string_view text) { return dm_transaction_find(dm_token_name(text)); }

// What a transaction word came to: the result, and whether the driver was asked at all.
struct Outcome {
    int result = 0;
    bool sent = false;
};

// On the connection's own transaction: a word for the driver, and then a cursor, may follow the keyword.
Outcome send_unnamed(dm_operation_code operation, std::string_view text) {
    const std::string_view word = dm_token_name(text);
    if (!text.empty() && dm_prefix() != Prefix::cursor) {
        if (const int error = select_cursor_argument(text)) return {error, false};
    }
    return {dm_call_driver_with(operation, word), true};
}

int on_unnamed(dm_operation_code operation, std::string_view text) { return send_unnamed(operation, text).result; }

Outcome send_either(dm_operation_code named, dm_operation_code unnamed, std::string_view text) {
    return named_by(text) ? Outcome{dm_call_driver(named), true} : send_unnamed(unnamed, text);
}

int on_either(dm_operation_code named, dm_operation_code unnamed, std::string_view text) {
    return send_either(named, unnamed, text).result;
}

bool has_named_cursor_with_result(Engine& engine) {
    for (Connection& connection : dm_connections(engine)) {
        for (const Cursor& cursor : dm_cursors(connection)) {
            if (cursor.has(DM_CURSOR_HAS_RESULT)) return true;
        }
    }
    return false;
}

// The transaction manager keeps what its saves wrote until their transaction ends, and so hears of every end that
// reached the driver. One refused before (a cursor not found) leaves the transaction as it was.
int ended(Outcome outcome, TransactionEnd how) {
    if (outcome.sent) {
        call_database_hook(DatabaseEvent::transaction_ended, static_cast<int>(how), 0, 0,
                           dm_current_engine->current_connection);
    }
    return outcome.result;
}

}  // namespace

int begin(std::string_view text) {
    Transaction* const named = named_by(text);
    dm_current_engine->transaction_in_effect = named;
    return named ? dm_call_driver(DM_OP_BEGIN_NAMED) : on_unnamed(DM_OP_BEGIN, text);
}

int commit(std::string_view text) {
    const Transaction* const named = named_by(text);
    if (named && dm_current_engine->transaction_in_effect == named) dm_current_engine->transaction_in_effect = nullptr;
    const Outcome outcome =
        named ? Outcome{dm_call_driver(DM_OP_COMMIT_NAMED), true} : send_unnamed(DM_OP_COMMIT, text);
    return ended(outcome, outcome.result == 0 ? TransactionEnd::committed : TransactionEnd::commit_refused);
}

int prepare_commit(std::string_view text) { return on_either(DM_OP_PREPARE_COMMIT_NAMED, DM_OP_PREPARE_COMMIT, text); }
int save(std::string_view text) { return on_either(DM_OP_SAVE_NAMED, DM_OP_SAVE, text); }
int rollback(std::string_view text) {
    return ended(send_either(DM_OP_ROLLBACK_NAMED, DM_OP_ROLLBACK, text), TransactionEnd::rolled_back);
}

int transaction(std::string_view text) {
    Transaction* const named = named_by(text);
    if (!named) return DM_NO_TRANSACTION;
    dm_current_engine->transaction_in_effect = named;
    return 0;
}

int autocommit(std::string_view text) {
    const bool on = text.empty() || dm_token_is(text, "ON");
    if (!on && !dm_token_is(text, "OFF")) return DM_BAD_ARGS;

    Engine& engine = *dm_current_engine;
    if (!app_flag(AppFlag::always_allow_autocommit) && has_named_cursor_with_result(engine)) return DM_BAD_CMD;
    if (engine.has(DM_ENGINE_OWN_AUTOCOMMIT)) {
        const int result = dm_call_driver(on ? DM_OP_AUTOCOMMIT_ON : DM_OP_AUTOCOMMIT_OFF);
        return on && result == 0 ? ended({result, true}, TransactionEnd::autocommit_on) : result;
    }
    engine.autocommit = on;
    return 0;
}

}  // namespace kov::dbms
