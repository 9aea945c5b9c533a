#include "dm/engine.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "dm/cursor.h"
#include "dm/data/blobs.h"
#include "dm/driver_calls.h"
#include "dm/statement.h"
#include "dm/status/variables.h"
#include "dm/transactions.h"
#include "objects/options.h"
#include "runtime/boundary.h"
#include "runtime/messages.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr int default_occurrences = 10;
constexpr int case_bits = 0x0f;
constexpr int driver_bits = 0xf0;
constexpr std::size_t max_argument_bytes = 1024;  // of all together, each with its terminator
constexpr std::string_view argument_quotes = "'\"`";
constexpr int engine_not_allocated = -1;

engine_rec* newest_engine = nullptr;

// A quote ends an argument, but does not protect the commas and blanks in it.
std::vector<std::string> split_arguments(std::string_view text) {
    std::vector<std::string> arguments;
    std::size_t bytes = 0;
    for (text = rt_skip_blanks(text); !text.empty() && arguments.size() < DM_MAX_ARGUMENTS;) {
        const char quote = argument_quotes.find(text.front()) != std::string_view::npos ? text.front() : '\0';
        if (quote) text.remove_prefix(1);
        const std::string_view argument(
            text.begin(), std::ranges::find_if(text, [&](char c) { return c == quote || c == ',' || is_space(c); }));
        bytes += argument.size() + 1;
        if (bytes > max_argument_bytes) break;
        arguments.emplace_back(argument);
        text = rt_skip_blanks(text.substr(std::min(argument.size() + 1, text.size())));
    }
    return arguments;
}

int start_driver(Engine& engine, std::string_view argument_text) {
    const ScopedValue current(dm_current_engine, &engine);
    if (const int error = dm_call_driver_with_arguments(DM_OP_INIT, split_arguments(argument_text))) return error;
    if (engine.private_area_size <= 0) return 0;

    engine.own_private_area.reset(mem_alloc_zeroed(static_cast<std::size_t>(engine.private_area_size)));
    engine.private_area = engine.own_private_area.get();
    return engine.private_area ? dm_call_driver(DM_OP_INIT_PRIVATE_AREA) : SM_MALLOC;
}

int start_without_throwing(Engine& engine, std::string_view argument_text) try {
    return start_driver(engine, argument_text);
} catch (const std::exception&) {
    return engine_not_allocated;
}

int register_engine(std::string_view name, support_routine routine, int flags, std::string_view arguments) {
    const int case_handling = flags & case_bits;
    if (name.empty() || name.find_first_of(" \t") != std::string_view::npos) return DM_BAD_ARGS;
    if (!routine || case_handling > DM_FORCE_TO_UPPER_CASE) return DM_BAD_ARGS;
    for (const Engine& other : dm_engines()) {
        if (other.own_name == name || other.routine == routine) return DM_ALREADY_INIT;
    }

    Engine& engine = dm_engines().push_front(std::make_unique<Engine>(name, routine));
    if (flags & driver_bits) engine.registration_flags = flags;
    if (const int error = start_without_throwing(engine, arguments)) {
        dm_engines().take(engine);
        return error;
    }
    if (case_handling != DM_DEFAULT_CASE) engine.case_handling = case_handling;
    if (!dm_current_engine) dm_current_engine = &engine;
    dm_var_fit_engine(engine);
    return 0;
}

// Pending named transactions keep the connections from closing, and so from committing: they are only forgotten.
void remove_engine(Engine& engine) {
    {
        const ScopedValue current(dm_current_engine, &engine);
        dm_blob_release_all();
        dm_connection_close_all();
        dm_connection_release_pooled();
        dm_call_driver(DM_OP_CLOSE_ENGINE);
    }
    engine.closed = true;
    std::unique_ptr<Engine> removed = dm_engines().take(engine);
    if (!dm_current_engine || dm_current_engine == &engine) dm_current_engine = static_cast<Engine*>(newest_engine);
    dm_retire(std::move(removed));
}

}  // namespace

Engine::Engine(std::string_view engine_name, support_routine support) : engine_rec{}, own_name(engine_name) {
    name = own_name.c_str();
    routine = support;
    case_handling = DM_PRESERVE_CASE;
    error_occurrences = warning_occurrences = default_occurrences;
    error_sqlstate_occurrences = warning_sqlstate_occurrences = 1;
    error.detail = warning.detail = -1;
    copy_text(error.sqlstate, dm_no_sqlstate);
    copy_text(warning.sqlstate, dm_no_sqlstate);
    quote_character = '\'';
    quote_characters = "'\"";
    null_word = "NULL";
    is_null_text = " is NULL ";
    equals_text = " = ";
    bind_marker = ':';
    named_markers = 1;
}

Engine::~Engine() {
    dm_connections(*this).clear();
    dm_transactions(*this).clear();
}

Connection* Engine::connection() const { return static_cast<Connection*>(current_connection); }
Cursor* Engine::cursor() const { return static_cast<Cursor*>(current_cursor); }

Chain<Engine> dm_engines() { return Chain<Engine>(newest_engine); }

Engine* dm_engine_find(std::string_view name) { return name.empty() ? dm_current_engine : dm_engines().find(name); }

void dm_report_init_error(int error) {
    report(Report::error, format_text("%s %s", sm_msg_get(DM_INIT_ERROR), sm_msg_get(error)));
}

std::string_view dm_engine_model_prefix(std::string_view engine) {
    const Engine* const found = dm_engine_find(engine);
    return found ? text_view(found->model_prefix) : std::string_view();
}

std::string dm_engine_model_name(std::string_view engine) {
    const std::string_view prefix = dm_engine_model_prefix(engine);
    return prefix.empty() ? std::string() : format_text("dm_%s1", prefix);
}

bool dm_cap_test(int statement) {
    if (!dm_current_engine) return true;
    return statement >= 1 && statement <= DM_STMT_LAST_CODE &&
           !dm_current_engine->refused_statements[static_cast<std::size_t>(statement)];
}

void dm_cap_set(int statement, int accepted) {
    if (!dm_current_engine || statement < 1 || statement > DM_STMT_LAST_CODE) return;
    dm_current_engine->refused_statements[static_cast<std::size_t>(statement)] = !accepted;
}

bool dm_dbi4_compatible() { return option(DBI4COMPATIBLE) == DBI4ON; }

}  // namespace kov

using namespace kov;

int dm_init(const char* name, support_routine routine, int flags, const char* arguments) try {
    return register_engine(text_view(name), routine, flags, text_view(arguments));
} catch (const std::exception&) {
    return engine_not_allocated;
}

int dm_reset(const char* name) try {
    if (text_view(name).empty()) {
        while (!dm_engines().empty()) remove_engine(dm_engines().front());
        return 0;
    }
    Engine* const engine = dm_engine_find(name);
    if (!engine) return -1;
    remove_engine(*engine);
    return 0;
}
KOV_BOUNDARY(SM_MALLOC)

int dm_is_engine(const char* name) try { return dm_engine_find(text_view(name)) != nullptr; }
KOV_BOUNDARY(SM_MALLOC)
