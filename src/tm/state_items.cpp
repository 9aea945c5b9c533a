// The numbered state items through which hook functions and models read and set a transaction.
#include <cstring>
#include <list>

#include "runtime/boundary.h"
#include "runtime/format.h"
#include "runtime/memory.h"
#include "runtime/messages.h"
#include "runtime/text.h"
#include "tm/errors.h"
#include "tm/state.h"

namespace kov {
namespace {

// How an item may be reached: through the public getters and setters, or only through the model interface.
enum class Access : std::uint8_t { none, api, store_only, refused };

struct StateItem {
    int id;
    bool text;
    Access read;
    Access write;
    int refusal = 0;  // the message of a refused store
};

constexpr StateItem state_items[] = {
    {TM_TRAN_NAME, true, Access::api, Access::none},
    {TM_ROOT_NAME, true, Access::api, Access::refused, DM_TM_ROOT_NAME},
    {TM_BUFFER, true, Access::api, Access::api},
    {TM_USER_BUFFER, true, Access::api, Access::api},
    {TM_AT_OR_BELOW, false, Access::api, Access::store_only},
    {TM_HOOK_IN_USE, false, Access::api, Access::store_only},
    {TM_VALUE, false, Access::api, Access::api},
    {TM_VALUE2, false, Access::api, Access::api},
    {TM_USER_VALUE, false, Access::api, Access::api},
    {TM_STATUS, false, Access::api, Access::api},
    {TM_TV_NAME_CREATE, true, Access::store_only, Access::store_only},
    {TM_TV_NAME, true, Access::api, Access::store_only},
    {TM_SV_NAME_CREATE, true, Access::store_only, Access::store_only},
    {TM_SV_NAME, true, Access::api, Access::store_only},
    {TM_PARENT_NAME, true, Access::api, Access::refused, DM_TM_PARENT_NAME},
    {TM_OCC, false, Access::api, Access::api},
    {TM_OCC_COUNT, false, Access::api, Access::api},
    {TM_LINK, false, Access::api, Access::none},
    {TM_PARENT_OCC, false, Access::api, Access::store_only},
    {TM_PARENTING_OCC, false, Access::api, Access::store_only},
    {TM_HOOK, true, Access::store_only, Access::refused, DM_TM_HOOK_MODEL},
    {TM_CURRENT_OCC, false, Access::api, Access::store_only},
    {TM_CURRENT_MODE, false, Access::api, Access::store_only},
    {TM_CURRENT_REQUEST, false, Access::api, Access::store_only},
    {TM_PROPOSE_STATUS, false, Access::none, Access::api},
    {TM_SV_SELECT_CURSOR, true, Access::api, Access::api},
    {TM_SAVE_CURSOR, true, Access::api, Access::api},
    {TM_TRANS_MODEL_NAME, true, Access::api, Access::refused, DM_TM_HOOK_MODEL},
    {TM_OCC_TYPE, false, Access::api, Access::store_only},
    {TM_FULL, false, Access::api, Access::store_only},
    {TM_MSG, false, Access::api, Access::api},
    {TM_PROPOSE_MSG, false, Access::none, Access::api},
    {TM_MSG_TEXT, true, Access::api, Access::api},
    {TM_PROPOSE_MSG_TEXT, true, Access::none, Access::api},
    {TM_EMSG_USED, false, Access::api, Access::api},
    {TM_COMMAND_PARM, true, Access::api, Access::store_only},
    {TM_PREVIOUS_EVENT, false, Access::api, Access::store_only},
    {TM_PREVIOUS_HOOK, true, Access::api, Access::refused, DM_TM_HOOK_MODEL},
    {TM_PREVIOUS_HOOK_IN_USE, false, Access::api, Access::store_only},
    {TM_SV_SEL_REQUEST, false, Access::api, Access::api},
    {TM_CONTINUATION, false, Access::api, Access::none},
    {TM_QUERY_ACTION, false, Access::api, Access::api},
    {TM_SAVE_COUNT, false, Access::api, Access::store_only},
    {TM_SUPPRESS_MODE_CHANGE, false, Access::api, Access::api},
    {TM_SV_PARENT_NAME, true, Access::store_only, Access::none},
    {TM_SV_PARENT_OCC, false, Access::store_only, Access::none},
    {TM_CURRENT_COMMAND, false, Access::api, Access::store_only},
    {TM_COMMAND_ROOT, true, Access::api, Access::store_only},
    {TM_CANCEL_ON_DISCARD, false, Access::api, Access::api},
    {TM_XA_TRANSACTION_BEGUN, false, Access::api, Access::api},
    {TM_SV_SEL_COUNT, false, Access::api, Access::api},
};

const StateItem* item_of(int id) {
    for (const StateItem& item : state_items) {
        if (item.id == id) return &item;
    }
    return nullptr;
}

tm_table_view_rec* current_record() {
    tm_context_rec* const transaction = tm_current();
    return transaction ? transaction->current : nullptr;
}

tm_table_view_rec* current_server_view() {
    tm_table_view_rec* const record = current_record();
    return record ? record->server_view : nullptr;
}

// The handler named by in-use bits: 1 or 4 the model, 2 or 8 the hook function, 16 or 64 the common model.
std::string handler_name(int bits) {
    const tm_context_rec* const transaction = tm_current();
    const tm_table_view_rec* const record = current_record();
    if (bits & (TM_MODEL_IN_USE | TM_MODEL_PREV_IN_USE)) {
        if (record && !record->model_name.empty()) return record->model_name;
        return transaction ? transaction->model_name : std::string();
    }
    if (bits & (TM_UHOOK_IN_USE | TM_UHOOK_PREV_IN_USE)) return record ? record->hook_name : std::string();
    if (bits & (TM_COMMON_IN_USE | TM_COMMON_PREV_IN_USE)) return "dm_common_model";
    return {};
}

int flag_value(const tm_context_rec& transaction, TranFlag flag) { return transaction.flags.has(flag) ? 1 : 0; }

int integer_item(const tm_context_rec& transaction, int id) {
    const tm_table_view_rec* const record = transaction.current;
    const tm_table_view_rec* const server_view = record ? record->server_view : nullptr;
    switch (id) {
        case TM_AT_OR_BELOW: return transaction.scope;
        case TM_HOOK_IN_USE: return transaction.in_use & tm_hook_in_use_bits;
        case TM_VALUE: return transaction.value;
        case TM_VALUE2: return transaction.value2;
        case TM_USER_VALUE: return transaction.user_value;
        case TM_STATUS: return transaction.status;
        case TM_OCC: return record ? record->occurrence : 0;
        case TM_OCC_COUNT: return record ? record->occurrence_count : 0;
        case TM_LINK: return record ? record->server_link : 0;
        case TM_PARENT_OCC: return record && record->parent ? record->parent->current_occurrence : 0;
        case TM_PARENTING_OCC: return record ? record->parenting_occurrence : 0;
        case TM_CURRENT_OCC: return record ? record->current_occurrence : 0;
        case TM_CURRENT_MODE: return transaction.mode;
        case TM_CURRENT_REQUEST: return transaction.current_request;
        case TM_OCC_TYPE: return transaction.occurrence_type;
        case TM_FULL: return flag_value(transaction, TranFlag::full);
        case TM_MSG: return transaction.message;
        case TM_EMSG_USED: return flag_value(transaction, TranFlag::emsg_used);
        case TM_PREVIOUS_EVENT: return transaction.previous_event;
        case TM_PREVIOUS_HOOK_IN_USE: return transaction.in_use & tm_previous_hook_in_use_bits;
        case TM_SV_SEL_REQUEST: return record ? record->select_request : 0;
        case TM_CONTINUATION: return continuation_setting();
        case TM_QUERY_ACTION: return transaction.query_action;
        case TM_SAVE_COUNT: return transaction.save_count;
        case TM_SUPPRESS_MODE_CHANGE: return flag_value(transaction, TranFlag::suppress_mode_change);
        case TM_SV_PARENT_OCC: return server_view && server_view->parent ? server_view->parent->current_occurrence : 0;
        case TM_CURRENT_COMMAND: return transaction.current_command;
        case TM_CANCEL_ON_DISCARD: return tm_settings.cancel_on_discard;
        case TM_XA_TRANSACTION_BEGUN: return flag_value(transaction, TranFlag::xa_transaction_begun);
        case TM_SV_SEL_COUNT: return flag_value(transaction, TranFlag::server_view_sel_count);
        default: return 0;
    }
}

std::string text_of(const tm_context_rec& transaction, int id) {
    const tm_table_view_rec* const record = transaction.current;
    const tm_table_view_rec* const server_view = record ? record->server_view : nullptr;
    switch (id) {
        case TM_TRAN_NAME: return transaction.name;
        case TM_ROOT_NAME: return transaction.root_name;
        case TM_BUFFER: return transaction.buffer;
        case TM_USER_BUFFER: return transaction.user_buffer;
        case TM_TV_NAME_CREATE:
        case TM_TV_NAME: return record ? record->name : std::string();
        case TM_SV_NAME_CREATE: return transaction.server_view ? transaction.server_view->name : std::string();
        case TM_SV_NAME: return server_view ? server_view->name : std::string();
        case TM_PARENT_NAME: return record && record->parent ? record->parent->name : std::string();
        case TM_HOOK: return handler_name(transaction.in_use & tm_hook_in_use_bits);
        case TM_SV_SELECT_CURSOR: return server_view ? server_view->select_cursor : std::string();
        case TM_SAVE_CURSOR: return transaction.save_cursor;
        case TM_TRANS_MODEL_NAME: return handler_name(TM_MODEL_IN_USE);
        case TM_MSG_TEXT: return transaction.message_text;
        case TM_COMMAND_PARM: return transaction.command_text;
        case TM_PREVIOUS_HOOK: return handler_name(transaction.in_use & tm_previous_hook_in_use_bits);
        case TM_SV_PARENT_NAME: return server_view && server_view->parent ? server_view->parent->name : std::string();
        case TM_COMMAND_ROOT: return transaction.command_root;
        default: return {};
    }
}

void set_flag(tm_context_rec& transaction, TranFlag flag, int value) { transaction.flags.set(flag, value != 0); }

void store_integer(tm_context_rec& transaction, int id, int value) {
    tm_table_view_rec* const record = transaction.current;
    switch (id) {
        case TM_AT_OR_BELOW: transaction.scope = value; break;
        case TM_HOOK_IN_USE:
            transaction.in_use = (transaction.in_use & ~tm_hook_in_use_bits) | (value & tm_hook_in_use_bits);
            break;
        case TM_VALUE: transaction.value = value; break;
        case TM_VALUE2: transaction.value2 = value; break;
        case TM_USER_VALUE: transaction.user_value = value; break;
        case TM_STATUS: transaction.status = value; break;
        case TM_OCC:
            if (record) record->occurrence = value;
            break;
        case TM_OCC_COUNT:
            if (record) record->occurrence_count = value;
            break;
        case TM_PARENT_OCC:
            if (record && record->parent) record->parent->current_occurrence = value;
            break;
        case TM_PARENTING_OCC:
            if (record) record->parenting_occurrence = value;
            break;
        case TM_CURRENT_OCC:
            if (record) record->current_occurrence = value;
            break;
        case TM_CURRENT_MODE: sm_tm_set_mode(value); break;
        case TM_CURRENT_REQUEST: transaction.current_request = value; break;
        case TM_PROPOSE_STATUS:
            if (transaction.status == 0) transaction.status = value;
            break;
        case TM_OCC_TYPE: transaction.occurrence_type = value; break;
        case TM_FULL: set_flag(transaction, TranFlag::full, value); break;
        case TM_MSG: transaction.message = value; break;
        case TM_PROPOSE_MSG:
            if (transaction.message == 0) transaction.message = value;
            break;
        case TM_EMSG_USED: set_flag(transaction, TranFlag::emsg_used, value); break;
        case TM_PREVIOUS_EVENT: transaction.previous_event = value; break;
        case TM_PREVIOUS_HOOK_IN_USE:
            transaction.in_use =
                (transaction.in_use & ~tm_previous_hook_in_use_bits) | (value & tm_previous_hook_in_use_bits);
            break;
        case TM_SV_SEL_REQUEST:
            if (record) record->select_request = value;
            break;
        case TM_QUERY_ACTION: transaction.query_action = value; break;
        case TM_SAVE_COUNT: transaction.save_count = value; break;
        case TM_SUPPRESS_MODE_CHANGE: set_flag(transaction, TranFlag::suppress_mode_change, value); break;
        case TM_CURRENT_COMMAND: transaction.current_command = value; break;
        case TM_CANCEL_ON_DISCARD: tm_settings.cancel_on_discard = value; break;
        case TM_XA_TRANSACTION_BEGUN: set_flag(transaction, TranFlag::xa_transaction_begun, value); break;
        case TM_SV_SEL_COUNT: set_flag(transaction, TranFlag::server_view_sel_count, value); break;
        default: break;
    }
}

void store_text(tm_context_rec& transaction, int id, std::string_view text) {
    tm_table_view_rec* const server_view = current_server_view();
    switch (id) {
        case TM_BUFFER: transaction.buffer = text; break;
        case TM_USER_BUFFER: transaction.user_buffer = text; break;
        case TM_TV_NAME_CREATE: transaction.current = get_tv(text); break;
        case TM_TV_NAME: transaction.current = find_tv(text); break;
        case TM_SV_NAME_CREATE:
            // An empty name clears it, so that the next record made heads a server view of its own.
            transaction.server_view = text.empty() ? nullptr : get_tv(text);
            break;
        case TM_SV_NAME:
            if (transaction.current) transaction.current->server_view = find_tv(text);
            break;
        case TM_SV_SELECT_CURSOR:
            if (server_view) server_view->select_cursor = text;
            break;
        case TM_SAVE_CURSOR: transaction.save_cursor = text; break;
        case TM_MSG_TEXT: transaction.message_text = text; break;
        case TM_PROPOSE_MSG_TEXT:
            if (transaction.message_text.empty()) transaction.message_text = text;
            break;
        case TM_COMMAND_PARM: transaction.command_text = text; break;
        case TM_COMMAND_ROOT: transaction.command_root = text; break;
        default: break;
    }
}

// What a store of a proposing item is read back as.
int read_back_id(int id) {
    switch (id) {
        case TM_PROPOSE_STATUS: return TM_STATUS;
        case TM_PROPOSE_MSG: return TM_MSG;
        case TM_PROPOSE_MSG_TEXT: return TM_MSG_TEXT;
        default: return id;
    }
}

void set_reporter(int id) {
    sm_tm_error("tmsubs: set_reporter", format_text("%s %d", sm_msg_get(DM_TM_NOSET), id).c_str(), nullptr, TM_WARNING);
}

bool readable(const StateItem* item, bool text) { return item && item->text == text && item->read == Access::api; }

bool writable(const StateItem* item, bool text) { return item && item->text == text && item->write == Access::api; }

struct NamedValue {
    std::string name;
    int value;
};
std::list<NamedValue> named_values;

}  // namespace

std::string tm_text_item(int id) {
    const tm_context_rec* const transaction = tm_current();
    return transaction ? text_of(*transaction, id) : std::string();
}

void tm_note_refused(const char* caller, int id) {
    (void)id;
    sm_tm_command_msgset(caller, DM_TM_ERR_BAD_MEMBER, TM_EMSG, nullptr);
}

}  // namespace kov

using namespace kov;

int sm_tm_inquire(int id) try {
    const StateItem* const item = item_of(id);
    if (!readable(item, false)) {
        sm_tm_command_errset("tmsubs: sm_tm_inquire", DM_TM_ERR_BAD_MEMBER);
        return -1;
    }
    if (id == TM_CANCEL_ON_DISCARD) return tm_settings.cancel_on_discard;
    const tm_context_rec* const transaction = tm_current();
    return transaction ? integer_item(*transaction, id) : 0;
}
KOV_BOUNDARY(-1)

int sm_tm_iset(int id, int value) try {
    const StateItem* const item = item_of(id);
    if (!writable(item, false)) {
        tm_note_refused("tmsubs: sm_tm_iset", id);
        return -1;
    }
    if (id == TM_CANCEL_ON_DISCARD) {
        tm_settings.cancel_on_discard = value;
        return 0;
    }
    tm_context_rec* const transaction = tm_current();
    if (!transaction) {
        sm_tm_msg_emsg("tmsubs: sm_tm_iset", DM_TM_NO_TRANSACTION);
        return -2;
    }
    if ((id == TM_PROPOSE_STATUS && transaction->status != 0) || (id == TM_PROPOSE_MSG && transaction->message != 0)) {
        return 0;
    }
    store_integer(*transaction, id, value);
    if (integer_item(*transaction, read_back_id(id)) == value) return 0;
    set_reporter(id);
    return -2;
}
KOV_BOUNDARY(-1)

const char* sm_tm_pinquire(int id) try {
    if (!readable(item_of(id), true)) {
        tm_note_refused("tmsubs: sm_tm_pinquire", id);
        return scratch_text("");
    }
    const std::string text = tm_text_item(id);
    return scratch_text(text.size() >= scratch_buffer_size ? std::string_view() : std::string_view(text));
}
KOV_BOUNDARY({})

int sm_tm_pcopy(int id, char* buffer, int maximum) try {
    constexpr const char* caller = "tmsubs: sm_tm_pcopy";
    const tm_context_rec* const transaction = tm_current();
    if (!transaction) {
        sm_tm_command_emsgset(caller, DM_TM_ERR_NO_TRANSACTION);
        return DM_TM_ERR_NO_TRANSACTION;
    }
    if (!buffer) {
        sm_tm_command_emsgset(caller, DM_TM_ERR_ARGS);
        return DM_TM_ERR_ARGS;
    }
    if (!readable(item_of(id), true)) {
        tm_note_refused(caller, id);
        return DM_TM_ERR_BAD_MEMBER;
    }
    const std::string text = text_of(*transaction, id);
    if (text.size() >= scratch_buffer_size || (maximum >= 0 && static_cast<std::size_t>(maximum) < text.size())) {
        return -1;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
}
KOV_BOUNDARY(-1)

int sm_tm_pset(int id, const char* text) try {
    constexpr const char* caller = "tmsubs: sm_tm_pset";
    if (!text) {
        sm_tm_command_emsgset(caller, DM_TM_ERR_ARGS);
        return -1;
    }
    if (!writable(item_of(id), true)) {
        tm_note_refused(caller, id);
        return -1;
    }
    tm_context_rec* const transaction = tm_current();
    if (!transaction) {
        sm_tm_msg_emsg(caller, DM_TM_NO_TRANSACTION);
        return -2;
    }
    if (id == TM_PROPOSE_MSG_TEXT && !transaction->message_text.empty()) return 0;
    store_text(*transaction, id, text);
    if (text_of(*transaction, read_back_id(id)) == text) return 0;
    set_reporter(id);
    return -2;
}
KOV_BOUNDARY(-1)

void sm_tm_curinfo_get(int id, char* buffer, int* value) try {
    if (buffer) *buffer = '\0';
    if (value) *value = 0;
    const StateItem* const item = item_of(id);
    if (!item || item->read == Access::none || id == TM_CURRENT_MODE || id == TM_CONTINUATION) {
        sm_tm_command_errset("tmsubs: sm_tm_curinfo_get", DM_TM_ERR_BAD_MEMBER);
        return;
    }
    const tm_context_rec* const transaction = tm_current();
    if (!transaction) return;
    if (item->text) {
        const std::string text = text_of(*transaction, id);
        // The caller's buffer has no stated size: a text goes no further than the other getters give one.
        if (text.size() >= scratch_buffer_size) return;
        if (buffer) std::memcpy(buffer, text.c_str(), text.size() + 1);
        if (value) *value = static_cast<int>(text.size());
    } else if (value) {
        *value = integer_item(*transaction, id);
    }
}
KOV_BOUNDARY_VOID

int sm_tm_curinfo_store(int id, const char* text, int value) try {
    constexpr const char* caller = "tmsubs: sm_tm_curinfo_store";
    const StateItem* const item = item_of(id);
    if (!item || item->write == Access::none) {
        sm_tm_command_errset(caller, DM_TM_ERR_BAD_MEMBER);
        return -1;
    }
    if (item->write == Access::refused) {
        sm_tm_msg_error(caller, item->refusal);
        sm_tm_command_errset(caller, DM_TM_ERR_GENERAL);
        return -1;
    }
    tm_context_rec* const transaction = tm_current();
    if (!transaction) {
        sm_tm_command_errset(caller, DM_TM_ERR_NO_TRANSACTION);
        return -1;
    }
    if (item->text) {
        store_text(*transaction, id, text_view(text));
    } else {
        store_integer(*transaction, id, value);
    }
    return 0;
}
KOV_BOUNDARY(-1)

int tm_named_value_get(const char* name) try {
    for (const NamedValue& entry : named_values) {
        if (entry.name == text_view(name)) return entry.value;
    }
    return 0;
}
KOV_BOUNDARY(-1)

int tm_named_value_set(int value, const char* name) try {
    for (NamedValue& entry : named_values) {
        if (entry.name == text_view(name)) {
            entry.value = value;
            return 0;
        }
    }
    named_values.push_front({std::string(text_view(name)), value});
    return 0;
}
KOV_BOUNDARY(-1)
