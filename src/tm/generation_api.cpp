// The exported face of statement generation, over the current transaction's current table view.
#include <utility>
#include <vector>

#include <kov/dm.h>
#include <kov/fields.h>
#include <kov/messages.h>
#include <kov/tm.h>
#include <kov/tm_generation.h>

#include "dm/status/handlers.h"
#include "dm/status/variables.h"
#include "runtime/boundary.h"
#include "runtime/format.h"
#include "runtime/memory.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "tm/errors.h"
#include "tm/save_statements.h"
#include "tm/select_generation.h"
#include "tm/select_statements.h"
#include "tm/state.h"

namespace kov {
namespace {

constexpr const char* caller_exec = "gensql: dm_exec_sql";
constexpr const char* caller_build = "gensql: dm_gen_build_select";
constexpr const char* caller_suffix = "gensql: dm_gen_set_select_suffix";
constexpr std::size_t cursor_name_limit = 32;

// Built from an info and kept until it runs.
std::vector<std::string> built_statements;
// The cursor last built in occurrence mode, whose occurrence is reset when its info is freed.
std::string occurrence_cursor;

tm_table_view_rec* current_record() {
    tm_context_rec* const transaction = tm_current();
    return transaction ? transaction->current : nullptr;
}

int parent_occurrence(const tm_table_view_rec& record) { return record.parent ? record.parent->current_occurrence : 0; }

int bad_arguments(const char* caller) {
    sm_tm_msg_error(caller, DM_BAD_ARGS);
    return DM_TM_ERR_ARGS;
}

// The statements are kept only when they are all built: a run never sends some of them.
int build(const sql_info_rec* info, std::string_view cursor, gen_positions positions, std::string_view first) {
    built_statements.clear();
    if (!info || cursor.empty()) return bad_arguments(caller_build);
    std::vector<std::string> built;
    const int result = gen_build_select(*info, cursor, positions, built);
    if (result == -15) {
        sm_tm_command_msgset(
            caller_build, DM_TM_ERR_COL_NOT_FOUND, TM_EMSG,
            format_text("No select columns specified, first table view %s", std::string(first)).c_str());
        return result;
    }
    if (result != 0) return result;
    if (info->occurrence_mode) occurrence_cursor = std::string(cursor.substr(0, cursor_name_limit));
    built_statements = std::move(built);
    return 0;
}

int perform() {
    const std::vector<std::string> statements = std::exchange(built_statements, {});
    int result = 0;
    for (const std::string& statement : statements) {
        result = sm_tm_dbms(statement.c_str());
        if (result != 0) break;
    }
    return result;
}

int send(const std::string& statement) { return sm_tm_dbms(statement.c_str()); }

const SaveRowAccess& rows() {
    static const SaveRowAccess access = gen_default_row_access();
    return access;
}

int dispatch(int kind, std::string_view cursor, tm_table_view_rec& record) {
    const int po = parent_occurrence(record);
    switch (kind) {
        case BUILD_SELECT: return build(record.sql_info.get(), cursor, {po, record.occurrence}, record.name);
        case PERFORM_SELECT:
        case PERFORM_VALIDATE: return perform();
        case BUILD_VALIDATE: return build(gen_validation(), cursor, {po, po}, record.name);
        case DECLARE_INSERT: return gen_declare(record, SaveKind::insert_row, cursor, rows(), send);
        case DECLARE_UPDATE: return gen_declare(record, SaveKind::update_row, cursor, rows(), send);
        case DECLARE_DELETE_NBR:
        case DECLARE_DELETE_OCC: return gen_declare(record, SaveKind::delete_row, cursor, rows(), send);
        case EXEC_DELETE_NBR:
        case EXEC_DELETE_OCC: return gen_execute(record, SaveKind::delete_row, cursor, record.occurrence, rows(), send);
        case EXEC_INSERT: return gen_execute(record, SaveKind::insert_row, cursor, record.occurrence, rows(), send);
        case EXEC_UPDATE: return gen_execute(record, SaveKind::update_row, cursor, record.occurrence, rows(), send);
        default: return bad_arguments(caller_exec);
    }
}

// Frees an info, first putting back the occurrence of a cursor that was read into one occurrence.
void free_info(const sql_info_rec* info) {
    if (!tm_validation_select_running || !info || !info->occurrence_mode || occurrence_cursor.empty()) return;
    const int rows = dm_var_get_int(DmVariable::row_count);
    sm_tm_dbms(("with cursor " + occurrence_cursor + " occur ").c_str());
    dm_var_set_int(DmVariable::row_count, 1, rows);
}

sql_info_rec* current_info() {
    tm_table_view_rec* const record = current_record();
    return record ? record->sql_info.get() : nullptr;
}

int as_edit_result(int result) { return result == 0 || result == -2 ? result : -1; }

int change_text(std::deque<std::string> sql_info_rec::*list, const char* text, int mode) {
    sql_info_rec* const info = current_info();
    if (!info) return -1;
    return as_edit_result(sql_info_rec::add_text(info->*list, text_view(text), mode));
}

int set_flag(bool& setting, int on) { return std::exchange(setting, on != 0) ? 1 : 0; }

}  // namespace
}  // namespace kov

using namespace kov;

int dm_gen_sql_info(int kind, const char*) try {
    switch (kind) {
        case SELECT: return sm_tm_sqlgen_check(gen_select_info());
        case VALIDATE: {
            const int result = gen_validation_info();
            if (result != 0) gen_free_validation();
            return result == -1 || result == DM_TM_ERR_INCOMPLETE_KEY ? result : sm_tm_sqlgen_check(result);
        }
        case CHECK_PKEY: {
            const int result = gen_duplicate_key_info();
            if (result != 0 && current_record()) current_record()->sql_info.reset();
            return sm_tm_sqlgen_check(result);
        }
        default: return 0;
    }
}
KOV_BOUNDARY(-1)

int dm_exec_sql(int kind, const char* cursor) try {
    tm_table_view_rec* const record = current_record();
    if (!record) return bad_arguments(caller_exec);
    dm_handler_reset_last();
    const bool was_generated = std::exchange(tm_command.executing_generated, true);
    const ScopeExit restore([was_generated] { tm_command.executing_generated = was_generated; });
    const int result = dispatch(kind, text_view(cursor), *record);
    if (const std::optional<HandlerCall> handler = dm_handler_last(); handler && handler->result != 0)
        return handler->result;
    return sm_tm_sqlgen_check(result);
}
KOV_BOUNDARY(-1)

int dm_free_sql_info(int kind) try {
    if (kind == SELECT) {
        tm_table_view_rec* const record = current_record();
        if (!record) return 0;
        free_info(record->sql_info.get());
        record->sql_info.reset();
    } else if (kind == VALIDATE) {
        free_info(gen_validation());
        gen_free_validation();
    }
    return 0;
}
KOV_BOUNDARY(-1)

int dm_gen_set_select_suffix(const char* text) try {
    sql_info_rec* const info = current_info();
    if (!info) {
        sm_tm_msg_error(caller_suffix, DM_TM_INTERNAL);
        return DM_TM_INTERNAL;
    }
    info->suffix = std::string(text_view(text));
    return 0;
}
KOV_BOUNDARY(-1)

int dm_gen_change_select_list(const char*, const char* expression, const char* target, int mode) try {
    sql_info_rec* const info = current_info();
    if (!info || !expression) return -1;
    return as_edit_result(info->add_select(text_view(expression), text_view(target), mode));
}
KOV_BOUNDARY(-1)

int dm_gen_change_select_from(const char*, const char* table, const char* alias, int mode) try {
    sql_info_rec* const info = current_info();
    if (!info) return -1;
    if (!table) return 0;
    return as_edit_result(info->add_from(table, text_view(alias), mode));
}
KOV_BOUNDARY(-1)

int dm_gen_change_select_where(const char*, const char* text, int mode) try {
    return change_text(&sql_info_rec::where, text, mode);
}
KOV_BOUNDARY(-1)
int dm_gen_change_select_group_by(const char*, const char* text, int mode) try {
    return change_text(&sql_info_rec::group_by, text, mode);
}
KOV_BOUNDARY(-1)
int dm_gen_change_select_having(const char*, const char* text, int mode) try {
    return change_text(&sql_info_rec::having, text, mode);
}
KOV_BOUNDARY(-1)

int dm_gen_change_select_order_by(const char*, const char* name, int sort, int mode) try {
    sql_info_rec* const info = current_info();
    if (!info) return -1;
    return as_edit_result(info->change_order(text_view(name), sort, mode));
}
KOV_BOUNDARY(-1)

int dm_gen_change_execute_using(const char*, const char* name, const char* value, int occurrence, int relation,
                                int mode) try {
    sql_info_rec* const info = current_info();
    if (!info) return -1;
    if (relation < DM_GEN_ABSOLUTE_OCCUR || relation > DM_GEN_RELATIVE_TO_CHILD) return -2;
    const bool parent = relation == DM_GEN_RELATIVE_TO_PARENT;
    return as_edit_result(info->add_binding(parent, text_view(name), text_view(value), occurrence, relation, mode));
}
KOV_BOUNDARY(-1)

int dm_gen_change_select_suffix(const char*, const char* text) try {
    sql_info_rec* const info = current_info();
    if (!info) return -1;
    info->suffix = text ? std::optional<std::string>(text) : std::nullopt;
    return 0;
}
KOV_BOUNDARY(-1)

const char* dm_gen_get_tv_alias(const char* table_view) try {
    return lent_text(gen_table_view_alias(text_view(table_view)));
}
KOV_BOUNDARY({})

int dm_set_regenerate_sql(int on) try { return set_flag(gen_settings.regenerate, on); }
KOV_BOUNDARY(-1)
int dm_set_selective_insert(int on) try { return set_flag(gen_settings.selective_insert, on); }
KOV_BOUNDARY(-1)
int dm_set_selective_update(int on) try { return set_flag(gen_settings.selective_update, on); }
KOV_BOUNDARY(-1)
int dm_set_empty_is_null(int on) try { return set_flag(gen_settings.empty_is_null, on); }
KOV_BOUNDARY(-1)

int sm_tm_set_max_bind_name_len(int length) try {
    const int previous = gen_settings.max_bind_name_length;
    if (length >= 0) gen_settings.max_bind_name_length = length;
    return previous;
}
KOV_BOUNDARY(-1)

int dm_val_relative() try {
    const sql_info_rec* const info = gen_validation();
    if (!info) return 0;
    for (const gen_binding& binding : info->parent_bindings) {
        if (binding.relative == 0) continue;
        sm_i_bitop(binding.value.c_str(), binding.occurrence + info->parent_occurrence, BIT_SET, N_VALIDED);
    }
    return 0;
}
KOV_BOUNDARY(-1)
