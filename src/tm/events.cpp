// The event dispatcher, the model-event stack and the checks that models share.
#include "tm/events.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <kov/dm.h>

#include "dm/statement.h"
#include "dm/status/variables.h"
#include "kpl/calls.h"
#include "kpl/functions/registry.h"
#include "kpl/trace/trace_hook.h"
#include "runtime/boundary.h"
#include "runtime/format.h"
#include "runtime/memory.h"
#include "runtime/messages.h"
#include "runtime/text.h"
#include "tm/engine_models.h"
#include "tm/errors.h"
#include "tm/properties.h"
#include "tm/state.h"

namespace kov {
namespace {

struct EventName {
    std::string_view name;
    int code;
};

constexpr auto sorted_events() {
    std::array events{
#define KOV_CONSTANT(name, value)
#define KOV_STATEMENT_KIND(name, value)
#define KOV_TM_EVENT(name, value) EventName{#name, value},
#include <kov/tm.def>
#undef KOV_TM_EVENT
#undef KOV_STATEMENT_KIND
#undef KOV_CONSTANT
    };
    std::sort(events.begin(), events.end(), [](const EventName& a, const EventName& b) { return a.name < b.name; });
    return events;
}

constexpr auto event_table = sorted_events();
static_assert(event_table.size() == 86);

struct ModelStack {
    std::array<int, tm_model_stack_size> slots{};
    int top = 0;
};
ModelStack model_stack;

constexpr const char* trans_model_caller = "tmsubs: sm_tm_trans_model";

int in_use(const tm_context_rec& transaction) { return transaction.in_use & tm_hook_in_use_bits; }

void set_in_use(HandlerKind kind) {
    if (tm_context_rec* const transaction = tm_current()) {
        transaction->in_use = (transaction->in_use & ~tm_hook_in_use_bits) | static_cast<int>(kind);
    }
}

std::string event_text(int event) {
    const std::optional<std::string_view> name = tm_event_name(event);
    return name ? std::string(*name) : format_text("%d", event);
}

const char* description_word(HandlerKind kind) {
    switch (kind) {
        case HandlerKind::model: return "transaction model";
        case HandlerKind::hook: return "hook function";
        default: return "common model";
    }
}

// The variables in which a handler finds its event's context. 0, or the failing variable's position.
int publish_context(const tm_context_rec& transaction) {
    const tm_table_view_rec* const record = transaction.current;
    const tm_table_view_rec* const server_view = record ? record->server_view : nullptr;
    int position = 0;
    const auto set_int = [&](DmVariable variable, int value) {
        ++position;
        return dm_var_set_int(variable, 1, value);
    };
    const auto set_text = [&](DmVariable variable, std::string_view value) {
        ++position;
        return dm_var_set_str(variable, 1, value);
    };
    const bool published =
        set_int(DmVariable::tm_occurrence, record ? record->occurrence : 0) &&
        set_int(DmVariable::tm_occurrence_type, transaction.occurrence_type) &&
        set_int(DmVariable::tm_parent_occurrence, record && record->parent ? record->parent->current_occurrence : 0) &&
        set_text(DmVariable::tm_select_cursor, server_view ? server_view->select_cursor : std::string()) &&
        set_text(DmVariable::tm_save_cursor, transaction.save_cursor);
    return published ? 0 : position;
}

std::optional<int> integer_of(const calc_value_rec& value) {
    if (value.type == CalcType::integer || value.type == CalcType::logical) return value.integer;
    if (value.type == CalcType::field_text && calc_is_number_text(value.text) == CalcType::integer) {
        return static_cast<int>(std::strtol(value.text.c_str(), nullptr, 10));
    }
    return std::nullopt;
}

std::optional<int> call_by_name(HandlerKind kind, int event, const std::string& name, const std::string& description) {
    const CallResult result = kpl_call_named_function(format_text("%s `%d` ", name, event), CallOption::quiet);
    if (!result) {
        set_in_use(HandlerKind::none);
        const bool missing = result.error == SM_NOFILE || result.error == SM_NOFUNC;
        if (result.error == SM_MALLOC) {
            sm_tm_command_emsgset(trans_model_caller, DM_TM_ERR_MALLOC);
        } else if (missing && (event == TM_START || event == TM_FINISH)) {
            const int message = kind == HandlerKind::hook ? DM_TM_NO_HOOK : DM_TM_NO_MODEL;
            // The description goes on from the blank before the handler's name.
            std::string text = std::string(sm_msg_get(message)) + ":" +
                               description.substr(std::string_view(description_word(kind)).size());
            if (text.size() > 253) text.resize(253);
            sm_tm_command_msgset(trans_model_caller, DM_TM_ERR_GENERAL, TM_EMSG, text.c_str());
        } else {
            sm_tm_msg_count_error(trans_model_caller, DM_TM_GENERAL, result.error);
            sm_tm_command_msgset(trans_model_caller, DM_TM_ERR_GENERAL, TM_EMSG, sm_msg_get(result.error));
        }
        return std::nullopt;
    }
    const std::optional<int> code = integer_of(result.value);
    if (!code) {
        sm_tm_msg_error(trans_model_caller, DM_TM_CALL_TYPE);
        sm_tm_command_errset(trans_model_caller, DM_TM_ERR_GENERAL);
        return std::nullopt;
    }
    sm_tm_checker(*code);
    return code;
}

}  // namespace

std::optional<std::string_view> tm_event_name(int event) {
    for (const EventName& entry : event_table) {
        if (entry.code == event) return entry.name;
    }
    return std::nullopt;
}

TmEventFunction tm_resolve_handler(std::string_view name) {
    return name.empty() ? nullptr : kpl_find_int_function(name);
}

std::optional<int> hook_call(HandlerKind kind, int event) {
    tm_context_rec* const transaction = tm_current();
    if (!transaction) return TM_PROCEED;
    set_in_use(kind);
    const std::string name = tm_text_item(TM_HOOK);
    if (name.empty() || (kind == HandlerKind::common && !dm_common_model_function)) {
        set_in_use(HandlerKind::none);
        return TM_PROCEED;
    }
    if (const int failed = publish_context(*transaction)) {
        sm_tm_msg_count_error("tmsubs: hook_call", DM_TM_INTERNAL, failed);
        sm_tm_command_errset("tmsubs: hook_call", DM_TM_ERR_GENERAL);
        return std::nullopt;
    }
    const tm_table_view_rec* const record = transaction->current;
    TmEventFunction direct = nullptr;
    if (kind == HandlerKind::model) {
        direct = record ? record->model_function : tm_resolve_handler(name);
    } else if (kind == HandlerKind::hook) {
        direct = record ? record->hook_function : nullptr;
    } else {
        direct = dm_common_model_function;
    }
    // Copied now: the handler may release the records, finish the transaction or close the screen. Only a trace or a
    // call by name reads it, and a save calls its handlers for every row.
    const bool traced = trace_hook != nullptr;
    const std::string description = traced || !direct
                                        ? format_text("%s %s event %s table view %s", description_word(kind), name,
                                                      event_text(event), record ? record->name : std::string())
                                        : std::string();
    if (traced) trace_transaction(StatementTrace::start, description.c_str());
    std::optional<int> answer;
    if (direct) {
        answer = direct(event);
        sm_tm_checker(*answer);
    } else {
        answer = call_by_name(kind, event, name, description);
    }
    if (traced && trace_hook) trace_transaction(StatementTrace::end, description.c_str());
    return answer;
}

void sm_tm_checker(int code) {
    switch (code) {
        case TM_OK: return;
        case TM_PROCEED: set_in_use(HandlerKind::none); return;
        case TM_FAILURE: sm_tm_push_model_event(TM_NOTE_FAILURE); return;
        case TM_CHECK: sm_tm_push_model_event(TM_TEST_ERROR); return;
        case TM_CHECK_ONE_ROW: sm_tm_push_model_event(TM_TEST_ONE_ROW); return;
        case TM_CHECK_SOME_ROWS: sm_tm_push_model_event(TM_TEST_SOME_ROWS); return;
        case TM_UNSUPPORTED: sm_tm_push_model_event(TM_NOTE_UNSUPPORTED); return;
        default:
            sm_tm_msg_count_error("tmsubs: sm_tm_checker", DM_BAD_ARGS, code);
            sm_tm_command_emsgset("tmsubs: sm_tm_checker", DM_TM_ERR_ARGS);
            sm_tm_push_model_event(TM_NOTE_FAILURE);
            return;
    }
}

int sm_tm_trans_model(int event) {
    tm_context_rec* transaction = tm_current();
    if (!transaction) return 0;
    transaction->current_request = event;
    transaction->in_use &= ~tm_previous_hook_in_use_bits;
    transaction->previous_event = 0;
    while (event != 0) {
        if (event == transaction->previous_event) {
            sm_tm_command_msgset(trans_model_caller, DM_TM_ERR_GENERAL, TM_EMSG, sm_msg_get(DM_TM_EVENT_LOOP));
        } else {
            const std::uint64_t hook_since = dm_statements_begun();
            const std::optional<int> hook_answer = hook_call(HandlerKind::hook, event);
            // A handler may have finished the transaction.
            if (!(transaction = tm_current())) break;
            const bool always = event == TM_START || event == TM_FINISH;
            // A row that a hook or a model writes in the common model's place is the save's row all the same.
            if (in_use(*transaction) != 0 && !always) note_row_taken(event, hook_answer, hook_since);
            {
                // A save's statements go to its own connection, whichever the hook made current.
                const OnSaveConnection on_own;
                if (in_use(*transaction) == 0 || always) {
                    const std::uint64_t model_since = dm_statements_begun();
                    const std::optional<int> model_answer = hook_call(HandlerKind::model, event);
                    if ((transaction = tm_current()) && in_use(*transaction) != 0 && !always) {
                        note_row_taken(event, model_answer, model_since);
                    }
                }
                if ((transaction = tm_current()) && (in_use(*transaction) == 0 || always)) {
                    hook_call(HandlerKind::common, event);
                }
            }
            if (!(transaction = tm_current())) break;
        }
        transaction->in_use = (transaction->in_use & ~tm_previous_hook_in_use_bits) |
                              ((in_use(*transaction) << 2) & tm_previous_hook_in_use_bits);
        transaction->previous_event = event;
        event = sm_tm_pop_model_event();
    }
    // What a handler left on the stack after the transaction ended has nothing left to run on.
    if (!transaction) {
        sm_tm_clear_model_events();
        return 0;
    }
    return transaction->status;
}

int tm_next_model_event() { return model_stack.slots[static_cast<std::size_t>(model_stack.top)]; }

}  // namespace kov

using namespace kov;

int sm_tm_push_model_event(int event) try {
    constexpr const char* caller = "tmsubs: sm_tm_push_model_event";
    if (event == 0) {
        sm_tm_error(caller, sm_msg_get(DM_BAD_ARGS), nullptr, TM_WARNING);
        return -1;
    }
    model_stack.top = model_stack.top == 0 ? tm_model_stack_size - 1 : model_stack.top - 1;
    const int overwritten = std::exchange(model_stack.slots[static_cast<std::size_t>(model_stack.top)], event);
    if (overwritten == 0) return 0;
    sm_tm_error(caller, sm_msg_get(DM_MAX_DEPTH), nullptr, TM_WARNING);
    return overwritten;
}
KOV_BOUNDARY(-1)

int sm_tm_pop_model_event() try {
    const int event = std::exchange(model_stack.slots[static_cast<std::size_t>(model_stack.top)], 0);
    model_stack.top = (model_stack.top + 1) % tm_model_stack_size;
    return event;
}
KOV_BOUNDARY(-1)

int sm_tm_clear_model_events() try {
    model_stack = {};
    return 0;
}
KOV_BOUNDARY(-1)

int sm_tm_event(const char* name) try {
    const std::string wanted = to_upper(text_view(name));
    const auto found =
        std::lower_bound(event_table.begin(), event_table.end(), wanted,
                         [](const EventName& entry, const std::string& key) { return entry.name < key; });
    return found != event_table.end() && found->name == wanted ? found->code : 0;
}
KOV_BOUNDARY(-1)

const char* sm_tm_event_name(int event) try { return scratch_text(event_text(event)); }
KOV_BOUNDARY({})

namespace {
int last_return_code() {
    return static_cast<int>(std::strtol(dm_var_get_str(DmVariable::return_code).c_str(), nullptr, 10));
}
}  // namespace

bool kov::tm_last_statement_succeeded() {
    const int code = last_return_code();
    return code == 0 || code == DM_NO_MORE_ROWS || code == DM_END_OF_PROC;
}

int sm_tm_dbi_checker(int event) try {
    constexpr const char* caller = "tmsubs: sm_tm_dbi_checker";
    if (tm_last_statement_succeeded()) {
        if (event != TM_TEST_ONE_ROW && event != TM_TEST_SOME_ROWS) return 0;
        const std::string row_count = dm_var_get_str(DmVariable::row_count);
        const std::string_view rows = trim(row_count);
        // No row fails both checks of a statement that had to change exactly one: each is recorded.
        const bool none = rows == "0";
        const bool not_one = event == TM_TEST_ONE_ROW && rows != "1";
        if (none) sm_tm_command_errset(caller, DM_TM_ERR_SOME_ROWS);
        if (not_one) sm_tm_command_errset(caller, DM_TM_ERR_ONE_ROW);
        return none || not_one ? -1 : 0;
    }
    const int code = last_return_code();
    const std::string text =
        format_text("%s @dmretcode=%d, @dmretmsg=\"%s\", @dmengerrcode=%s, @dmengerrmsg=\"%s\"",
                    sm_msg_get(DM_TM_DBI_ERROR), code, dm_var_get_str(DmVariable::return_message),
                    trim(dm_var_get_str(DmVariable::engine_error_code)), dm_var_get_str(DmVariable::engine_error_text));
    sm_tm_error(caller, text.c_str(), nullptr, TM_ERROR);
    sm_tm_command_errset(caller, DM_TM_ERR_DBI);
    return -1;
}
KOV_BOUNDARY(-1)

int sm_tm_failure_message(int event, const char* caller, const char* text) try {
    tm_context_rec* const transaction = tm_current();
    if (!transaction) return 0;
    if (transaction->status == 0) transaction->status = -1;
    const int message = event == TM_NOTE_FAILURE ? DM_TM_HOOK_MODEL_ERROR : DM_TM_UNSUPPORTED;
    const int previous = transaction->in_use & tm_previous_hook_in_use_bits;
    const char* const part = previous == TM_MODEL_PREV_IN_USE   ? "transaction model"
                             : previous == TM_UHOOK_PREV_IN_USE ? "hook function"
                                                                : "common model";
    const std::string message_text = text && *text ? std::string(text) : std::string(sm_msg_get(message));
    const std::string previous_hook = tm_text_item(TM_PREVIOUS_HOOK);
    const std::string previous_event = event_text(transaction->previous_event);
    std::string buffer;
    if (caller && *caller) {
        buffer = std::string(text_view(caller).substr(0, 252));
        sm_tm_msg_error(caller, message);
    } else {
        sm_tm_msg_error(
            format_text("%s %s %s [%s])  ", "tmsubs: sm_tm_failure_message", part, previous_hook, previous_event)
                .c_str(),
            message);
        buffer = format_text("%s %s event %s: ", part, previous_hook, previous_event);
    }
    buffer += message_text;
    if (buffer.size() > 254) buffer.resize(254);
    if (transaction->message_text.empty()) transaction->message_text = buffer;
    return 0;
}
KOV_BOUNDARY(-1)

int sm_tm_handling(int request) try {
    constexpr const char* caller = "tmsubs: sm_tm_handling";
    tm_context_rec* const transaction = tm_current();
    const tm_table_view_rec* const record = transaction ? transaction->current : nullptr;
    const table_view_rec* const view = record ? record->object : nullptr;
    const auto handling_of = [&](int number) { return view ? tm_prop_int(*view, number) : PV_HANDLING_SQL; };

    int handling = PV_HANDLING_SQL;
    switch (request) {
        case DM_SEL_FUNC_NAME:
        case DM_CONTINUE_FUNC_NAME: handling = handling_of(DM_SELECT_HANDLING); break;
        case DM_INS_FUNC_NAME: handling = handling_of(DM_INSERT_HANDLING); break;
        case DM_UPD_FUNC_NAME: handling = handling_of(DM_UPDATE_HANDLING); break;
        case DM_DEL_FUNC_NAME: handling = handling_of(DM_DELETE_HANDLING); break;
        case DM_SAVE_FUNC_NAME: {
            constexpr std::array saving_handlings{DM_INSERT_HANDLING, DM_UPDATE_HANDLING, DM_DELETE_HANDLING};
            const bool invoked = std::any_of(saving_handlings.begin(), saving_handlings.end(),
                                             [&](int number) { return handling_of(number) == PV_HANDLING_FUNC; });
            if (!invoked) return 0;
            handling = PV_HANDLING_FUNC;
            break;
        }
        default: break;
    }
    if (handling == PV_HANDLING_NOTHING) return 0;
    if (handling != PV_HANDLING_FUNC) return TM_PROCEED;

    const std::string function = view ? tv_prop_text(*view, request).value_or("") : std::string();
    int error = 0;
    int code = 0;
    if (function.empty()) {
        if (request == DM_CONTINUE_FUNC_NAME || request == DM_SAVE_FUNC_NAME) return 0;
        error = code = DM_NO_NAME;
    } else {
        // Copied: the function may release the records or close the screen.
        const std::string table_view = record->name;
        const CallResult result = kpl_call_named_function(function, CallOption::quiet);
        if (!result) {
            error = result.error == SM_MALLOC                                ? SM_MALLOC
                    : result.error == SM_NOFILE || result.error == SM_NOFUNC ? SM_NOFUNC
                                                                             : DM_TM_INTERNAL;
            code = error == DM_TM_INTERNAL ? result.error : error;
        } else if (const std::optional<int> value = integer_of(result.value); !value) {
            error = code = DM_TM_CALL_TYPE2;
        } else if (*value == 0) {
            return 0;
        } else {
            error = DM_TM_INVOKE_ERROR;
            code = *value;
            if (tm_context_rec* const now = tm_current(); now && now->status == 0) now->status = *value;
        }
    }
    const char* const custom = sm_msgfind(DM_TM_INVOKED_MSG);
    const std::string text = format_text(
        custom ? custom : "Invoked function %s %s %0d for request %s, table view %s", function, sm_msg_get(error), code,
        event_text(transaction ? transaction->current_request : 0), tm_text_item(TM_TV_NAME));
    sm_tm_command_msgset(caller, DM_TM_ERR_GENERAL, TM_EMSG, text.c_str());
    return -1;
}
KOV_BOUNDARY(-1)

int sm_tm_dbms(const char* statement) try { return dm_dbms(statement); }
KOV_BOUNDARY(-1)

int dm_tm_listing_sql() try { return 0; }
KOV_BOUNDARY(-1)
