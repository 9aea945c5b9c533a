#include "dm/statements/runner.h"

#include <algorithm>

#include "dm/cursor.h"
#include "dm/data/literals.h"
#include "dm/statement.h"
#include "dm/statements/interpreter.h"
#include "dm/status/diagnostics.h"
#include "dm/status/outcome.h"
#include "fields/colon_expansion.h"
#include "kpl/trace/trace_hook.h"
#include "runtime/boundary.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"

namespace kov {
namespace {

using Interpreter = int (*)(std::string_view text);

constexpr int statement_failed = -1;
constexpr int prefix_error_handled = 1;
constexpr int no_property_hook = -1;
constexpr int no_java_bridge = -1;
constexpr int unknown_request = -2;

// What DbiRequest::parse_prefix leaves for the run request that follows it.
struct Announcement {
    std::string prefix;
    std::optional<int> handled_error{};  // the statement is not to run, and answers this
};

std::optional<Announcement>& announcement() { return immortal<std::optional<Announcement>>(); }

// Runs `action` with the prefix's choice current, as far as it is valid, and changes nothing.
template <typename Action>
auto under_prefix(std::string_view text, Action action) {
    const Selection before = Selection::current();
    const StatementScope scope(text);
    const ScopeExit restore([&] { before.restore(); });
    return action(dm_with_prefix());
}

void trace_statement(StatementTrace event) {
    if (trace_hook) trace_database(event, dm_shown_statement().c_str());
}

int finish(int code) {
    if (code != 0) {
        trace_database(code == DM_NO_MORE_ROWS ? StatementTrace::warning : StatementTrace::error,
                       code > 0 ? sm_msg_get(code) : "");
    }
    const int result = dm_error_note(code);
    trace_statement(StatementTrace::end);
    return result;
}

int fail(std::string_view text, int code) {
    const StatementScope scope(text);
    trace_statement(StatementTrace::start);
    dm_status_reset();
    return finish(code);
}

// `modified` receives the text that replaces the statement's.
int offer_for_modification(std::string& modified) {
    Statement& statement = dm_statement();
    const Cursor* const cursor = dm_current_cursor();
    std::optional<std::string> replacement;
    const int result =
        dm_modify_statement(dm_current_engine->name, cursor ? cursor->name : "", statement.proper, replacement);
    if (result != 0 || !replacement) return result;

    const std::size_t prefix_length = statement.text.size() - statement.proper.size();
    modified = std::string(statement.text.substr(0, prefix_length)) + *replacement;
    statement.text = modified;
    statement.proper = statement.text.substr(prefix_length);
    return 0;
}

enum class PrefixUse { read, ignored };

int run(Interpreter interpret, const std::string& text, PrefixUse prefix = PrefixUse::read) {
    std::string modified;
    const StatementScope scope(text);
    trace_statement(StatementTrace::start);
    int code = !dm_current_engine ? DM_NODATABASE : prefix == PrefixUse::read ? dm_with_prefix() : 0;
    dm_status_reset();
    if (code == 0 && dm_modify_statement) code = offer_for_modification(modified);
    return finish(code != 0 ? code : interpret(dm_statement().proper));
}

int run_as_written(Interpreter interpret, const char* text) {
    announcement().reset();
    return dbi_hook ? run(interpret, std::string(text_view(text))) : SM_DBI_NOT_INST;
}

// Values are formatted for the prefix's engine, and the prefix may itself need expanding.
int run_expanded(Interpreter interpret, const char* text) {
    if (!dbi_hook) return SM_DBI_NOT_INST;
    announcement().reset();
    const std::string written(text_view(text));
    std::optional<std::string> expanded;
    int result = ref_colon_expand(expanded, written);
    if (result == COLON_NOTHING_TO_EXPAND) return run(interpret, written);
    if (result == COLON_EXPANDED) {
        const std::string unprefixed = std::move(*expanded);
        result = under_prefix(unprefixed, [&](int) { return ref_colon_expand(expanded, written); });
    }
    if (result == COLON_EXPANDED) return run(interpret, *expanded);
    // The statement never started, so it has no trace events: only the report tells of it.
    const StatementScope scope(written);
    dm_status_reset();  // so that the report holds nothing of an earlier statement
    return dm_error_note(result == COLON_NO_MEMORY ? SM_MALLOC : result);
}

int announce(const std::string& text) {
    // An announcement that no run request followed has had values formatted for its engine.
    const bool was_stale = std::exchange(announcement(), std::nullopt).has_value();
    const Engine* const before = dm_current_engine;
    bool engine_changes = was_stale;
    std::string prefix;
    const int error = under_prefix(text, [&](int result) {
        engine_changes |= dm_current_engine != before;
        prefix = text.substr(0, text.size() - dm_statement().proper.size());
        return result;
    });
    if (error == 0) {
        announcement() = Announcement{prefix};
        return engine_changes ? dbi_engine_changed : dbi_engine_unchanged;
    }

    const int result = fail(text, error);
    if (result == statement_failed) return dbi_prefix_failed;
    announcement() = Announcement{{}, result};
    return result != 0 ? prefix_error_handled : 0;
}

int run_announced(Interpreter interpret, const std::string& text) {
    const std::optional<Announcement> announced = std::exchange(announcement(), std::nullopt);
    if (announced && announced->handled_error) return *announced->handled_error;
    return run(interpret, text, announced ? PrefixUse::read : PrefixUse::ignored);
}

// The requests that only the development tools have an answer to.
// The record to format says nothing of a statement, so the report shows none.
int format_for_hook(SqlValueExpansion& expansion) {
    if (dm_current_engine) return dm_format_sql_value(expansion);
    const StatementScope scope("");
    return dm_error_note(DM_NODATABASE);
}

bool is_tool_request(int request) {
    constexpr int first = 7, last = 12, others[] = {18, 19, 24};
    return (request >= first && request <= last) || std::ranges::count(others, request) > 0;
}

// A statement that runs out of memory ends in the error routine with SM_MALLOC, whose report says so.
template <typename Body>
int within_boundary(std::string_view text, Body&& body) noexcept {
    return rt_boundary_with(body, [&] {
        const StatementScope scope(text);
        return dm_error_note(SM_MALLOC);
    });
}

int answer_request(DbiRequest request, void* data) {
    const auto text = [data] { return std::string(text_view(static_cast<const char*>(data))); };
    switch (request) {
        case DbiRequest::run_dbms: return run_announced(dm_dbms_interpret, text());
        case DbiRequest::run_sql: return run_announced(dm_sql_statement, text());
        case DbiRequest::expand_value: return format_for_hook(*static_cast<SqlValueExpansion*>(data));
        case DbiRequest::parse_prefix: return announce(text());
        case DbiRequest::shut_down:
            dm_set_conn_pool_size(0);
            dm_outcome_reset();
            return dm_reset(nullptr);
        case DbiRequest::get_property:
        case DbiRequest::set_property: return dm_property_hook ? dm_property_hook(request, data) : no_property_hook;
        case DbiRequest::java_natives: return dm_java_natives_hook ? dm_java_natives_hook(data) : no_java_bridge;
        default: return is_tool_request(static_cast<int>(request)) ? 0 : unknown_request;
    }
}

}  // namespace

int dm_format_sql_value(SqlValueExpansion& expansion) {
    if (!dm_current_engine) return DM_NODATABASE;
    if (!announcement()) return dm_expand_reference(expansion);
    const std::string prefix = announcement()->prefix;
    return under_prefix(prefix, [&](int) { return dm_expand_reference(expansion); });
}

int dm_dbi_hook(DbiRequest request, int /*number*/, void* data) {
    const bool is_statement =
        request == DbiRequest::run_dbms || request == DbiRequest::run_sql || request == DbiRequest::parse_prefix;
    const std::string_view text = is_statement ? text_view(static_cast<const char*>(data)) : "";
    return within_boundary(text, [&] { return answer_request(request, data); });
}

}  // namespace kov

using namespace kov;

int dm_dbms(const char* statement) try {
    return within_boundary(text_view(statement), [&] { return run_expanded(dm_dbms_interpret, statement); });
}
KOV_BOUNDARY(SM_MALLOC)
int dm_sql(const char* statement) try {
    return within_boundary(text_view(statement), [&] { return run_expanded(dm_sql_statement, statement); });
}
KOV_BOUNDARY(SM_MALLOC)
int dm_dbms_noexp(const char* statement) try {
    return within_boundary(text_view(statement), [&] { return run_as_written(dm_dbms_interpret, statement); });
}
KOV_BOUNDARY(SM_MALLOC)
int dm_sql_noexp(const char* statement) try {
    return within_boundary(text_view(statement), [&] { return run_as_written(dm_sql_statement, statement); });
}
KOV_BOUNDARY(SM_MALLOC)
