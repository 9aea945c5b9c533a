#include "dm/statement.h"

#include <vector>

#include "dm/cursor.h"
#include "dm/password_mask.h"
#include "runtime/boundary.h"

namespace kov {
namespace {

Statement* innermost = nullptr;
std::uint64_t begun = 0;

std::vector<std::shared_ptr<void>>& retired() { return immortal<std::vector<std::shared_ptr<void>>, StatementScope>(); }

template <typename Record>
Record* unless_closed(Record* record) {
    return record && !record->closed ? record : nullptr;
}

void make_current(Engine* engine) {
    if (unless_closed(engine)) dm_current_engine = engine;
}

}  // namespace

std::uint64_t dm_statements_begun() { return begun; }

Selection Selection::current() { return {dm_current_engine, dm_current_connection(), dm_current_cursor()}; }

void Selection::restore() const {
    if (!unless_closed(engine)) return;
    dm_current_engine = engine;
    const bool usable = unless_closed(connection) && !connection->has(DM_CONNECTION_POOLED);
    engine->current_connection = usable ? connection : nullptr;
    engine->current_cursor = unless_closed(cursor);
}

StatementScope::StatementScope(std::string_view text)
    : outer_(std::exchange(innermost, &statement_)), selection_(Selection::current()) {
    ++begun;
    statement_.text = statement_.proper = text;
    statement_.engine_to_restore = dm_current_engine;
    statement_.delegated = outer_ && outer_->delegating;
    if (const Engine* const engine = dm_current_engine) {
        outcome_ = {engine->parameters, engine->error.code, engine->row_count, engine->serial};
    }
}

StatementScope::~StatementScope() {
    innermost = outer_;
    make_current(statement_.engine_to_restore);
    if (outer_) {
        resume_outer();
    } else {
        retired().clear();
    }
}

void StatementScope::resume_outer() {
    if (statement_.engine_to_restore != selection_.engine) outer_->engine_to_restore = statement_.engine_to_restore;
    // A delegated statement does the outer one's work, so its outcome stands.
    if (statement_.delegated || !selection_.engine) return;
    selection_.restore();
    Engine& engine = *selection_.engine;
    engine.parameters = outcome_.parameters;
    engine.error.code = outcome_.error_code;
    engine.row_count = outcome_.row_count;
    engine.serial = outcome_.serial;
}

Statement& dm_statement() {
    static Statement none;
    return innermost ? *innermost : none = {};
}

std::string dm_shown_statement() { return dm_mask_passwords(dm_statement().text); }

void dm_retire(std::shared_ptr<void> record) {
    if (innermost) retired().push_back(std::move(record));
}

}  // namespace kov

const char* dm_getdbitext() try { return kov::lent_text(kov::dm_shown_statement()); }
KOV_BOUNDARY({})
