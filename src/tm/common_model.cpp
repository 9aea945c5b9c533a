// The transaction model that every engine shares: the last handler of every event. It expands the requests into
// series of model events, and carries each out by generating statements and sending cursor statements.
#include "tm/common_model.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <kov/dialogs.h>
#include <kov/dm.h>
#include <kov/fields.h>
#include <kov/messages.h>
#include <kov/tm.h>
#include <kov/tm_generation.h>

#include "dm/cursor.h"
#include "dm/engine.h"
#include "dm/kdb/driver.h"
#include "dm/statement.h"
#include "runtime/boundary.h"
#include "runtime/format.h"
#include "runtime/text.h"
#include "tm/before_images.h"
#include "tm/engine_models.h"
#include "tm/errors.h"
#include "tm/events.h"
#include "tm/properties.h"
#include "tm/rows_below.h"
#include "tm/save_statements.h"
#include "tm/state.h"
#include "tm/table_view.h"
#include "tm/tree.h"

namespace kov {
namespace {

constexpr int name_limit = 31;
constexpr int tm_last_request_event = 54;
constexpr int cursor_numbers = 32767;
constexpr std::string_view default_cursor = dm_default_cursor_name;
// The handling of a request is asked for by the number of its function-name property.
constexpr int handling_select = DM_SEL_FUNC_NAME, handling_insert = DM_INS_FUNC_NAME;
constexpr int handling_update = DM_UPD_FUNC_NAME, handling_delete = DM_DEL_FUNC_NAME;
constexpr int handling_continue = DM_CONTINUE_FUNC_NAME, handling_save = DM_SAVE_FUNC_NAME;

struct ModelState {
    std::string select_cursor;
    std::string save_cursor;
    bool declared = false;
    int last_kind = 0;
    std::string last_table_view;
    bool saving = false;
    bool saved = false;
    bool written = false;  // what was saved was written to the database, not discarded
    // The command whose commit or discard set those two. They ask nothing of a later command's POST events, which a
    // form whose hook takes the PRE event would otherwise end as that save or discard.
    std::uint32_t saved_by = 0;
    bool default_cursor_taken = false;
    int name_counter = 0;
    // Rows below the current row that the database is said to see to in the row's statement: the table view of the
    // row, and how the statement changes it.
    std::vector<RowsLeftToDatabase> left_to_database;
    std::string left_by;
    RowChange left_change = RowChange::deleted;
    // Rows below the save's deleted rows that the database deleted with them, for the form to drop once the save is
    // kept.
    std::vector<RowsLeftToDatabase> deleted_below;

    bool has_saved() const { return saved && saved_by == tm_command.number; }
    bool has_written() const { return has_saved() && written; }
    void note_saved(bool was_written) {
        saved = true;
        written = was_written;
        saved_by = tm_command.number;
    }
} model;

// A name kept in a state item; nothing when it cannot be read or is too long.
std::optional<std::string> name_item(int id) {
    std::array<char, 256> buffer{};
    if (sm_tm_pcopy(id, buffer.data(), name_limit) != 0) return std::nullopt;
    return std::string(buffer.data());
}

std::string text_item(int id) { return name_item(id).value_or(std::string()); }

int propose(int code) {
    sm_tm_iset(TM_PROPOSE_STATUS, code);
    return code;
}

int dbms(const std::string& statement) { return dm_dbms(statement.c_str()); }

int note(const char* caller, int message, std::optional<int> count = std::nullopt) {
    if (count) {
        sm_tm_msg_count_error(caller, message, *count);
    } else {
        sm_tm_msg_error(caller, message);
    }
    return TM_FAILURE;
}

// A cursor name that the database manager does not know; empty when all are taken.
std::string new_cursor_name() {
    if (!model.default_cursor_taken && !dm_is_cursor(std::string(default_cursor).c_str())) {
        model.default_cursor_taken = true;
        return std::string(default_cursor);
    }
    for (int i = 0; i < cursor_numbers; ++i) {
        const int n = (i + model.name_counter) % cursor_numbers;
        std::string name = format_text("%s_%d", "dm_common", n);
        if (dm_is_cursor(name.c_str())) continue;
        model.name_counter = n + 1;
        return name;
    }
    return {};
}

int close_cursor(std::string& name) {
    const std::string closing = std::exchange(name, {});
    if (closing.empty()) return 0;
    if (closing == default_cursor) model.default_cursor_taken = false;
    if (!dm_is_cursor(closing.c_str())) return 0;
    propose(dbms("with cursor " + closing + " close cursor"));
    return TM_CHECK;
}

bool is_first_of_server_view() {
    const std::string name = text_item(TM_TV_NAME);
    return !name.empty() && name == text_item(TM_SV_NAME);
}

tm_table_view_rec* server_view_record() {
    tm_context_rec* const transaction = tm_current();
    tm_table_view_rec* const record = transaction ? transaction->current : nullptr;
    return record ? (record->server_view ? record->server_view : record) : nullptr;
}

int server_view_property(int number) {
    const tm_table_view_rec* const record = server_view_record();
    return record && record->object ? tm_prop_int(*record->object, number) : 0;
}

// Pushes the series so that it runs in the order written.
void run_series(std::initializer_list<int> events) {
    for (auto event = std::rbegin(events); event != std::rend(events); ++event) sm_tm_push_model_event(*event);
}

int select_request(int event) {
    sm_tm_iset(TM_OCC_COUNT, 0);
    sm_tm_iset(TM_SV_SEL_COUNT, 0);
    if (!is_first_of_server_view()) return 0;
    if (const int handled = sm_tm_handling(handling_select); handled != TM_PROCEED) return handled;
    sm_tm_iset(TM_SV_SEL_REQUEST, event);
    if (sm_tm_inquire(TM_CONTINUATION) == PV_CONT_NONE) sm_tm_push_model_event(TM_GIVE_UP_SEL_CURSOR);
    run_series({TM_SEL_GEN, TM_SEL_BUILD_PERFORM, TM_SEL_CHECK});
    if (server_view_property(DM_COUNT_SELECT) == 1) {
        run_series(
            {TM_SET_SEL_COUNT_FLAG, TM_SEL_GEN, TM_SEL_BUILD_PERFORM, TM_SEL_COUNT_CHECK, TM_CLEAR_SEL_COUNT_FLAG});
    }
    run_series({TM_GET_SEL_CURSOR, TM_PREPARE_CONTINUE});
    return 0;
}

constexpr std::string_view direction_suffix(int event) {
    switch (event) {
        case TM_CONTINUE_BOTTOM: return "_bottom";
        case TM_CONTINUE_DOWN: return "_down";
        case TM_CONTINUE_TOP: return "_top";
        case TM_CONTINUE_UP: return "_up";
        default: return "";
    }
}

int continue_cursor(int event, int maximum) {
    if (model.select_cursor.empty()) return 0;
    const std::string_view suffix = direction_suffix(event);
    if (!suffix.empty() && sm_tm_continuation_validity(1) != 0) return -1;
    const int first = std::max(sm_tm_inquire(TM_OCC), 1);
    const std::string& cursor = model.select_cursor;
    const std::string occur = maximum != 0 ? format_text("with cursor %s occur %d max %d", cursor, first, maximum)
                                           : format_text("with cursor %s occur %d", cursor, first);
    int result = dbms(occur);
    if (result == 0) result = dbms(format_text("with cursor %s continue%s", cursor, std::string(suffix)));
    sm_tm_push_model_event(TM_SEL_CHECK);
    propose(result);
    return TM_CHECK;
}

int fetch_request(int event) {
    const int maximum = sm_tm_inquire(TM_OCC_COUNT);
    sm_tm_iset(TM_OCC_COUNT, 0);
    if (!is_first_of_server_view()) return 0;
    const int handled = sm_tm_handling(handling_continue);
    return handled == TM_PROCEED ? continue_cursor(event, maximum) : handled;
}

// How the current row's save changes it for the rows below it: nothing where it neither deletes the row nor changes a
// value that they may name it by.
std::optional<RowChange> change_below(int comparison) {
    switch (comparison) {
        case BI_DELETED:
        case BI_KEY_NULLED: return RowChange::deleted;
        case BI_KEY_CHANGED: return RowChange::renamed;
        case BI_UPDATED: return RowChange::updated;
        default: return std::nullopt;
    }
}

void refuse_for_rows_below(const std::string& table_view, RowChange change, const std::string& child,
                           const RowsBelowRefusal& why = {}) {
    const int message = why.unsaved                    ? DM_TM_UNSAVED_ROWS_LEAVE
                        : why.changed_under_defaults   ? DM_TM_DEFAULT_ROWS_BELOW
                        : why.moved_away               ? DM_TM_MOVED_ROWS_BELOW
                        : change == RowChange::deleted ? DM_TM_ROWS_BELOW
                        : change == RowChange::renamed ? DM_TM_KEY_ROWS_BELOW
                                                       : DM_TM_LINK_ROWS_BELOW;
    const std::string text = format_text(sm_msg_get(save_refusal_message(message)), table_view, child);
    const char* const caller = change == RowChange::deleted ? "tmcommon: delete" : "tmcommon: update";
    sm_tm_command_msgset(caller, DM_TM_ERR_GENERAL, TM_ERROR, text.c_str());
}

// Refuses the current row's INSERT or UPDATE (`request`) with `message`, which names the row's table view and what
// `named` finds of the row (a table view, a column); a row that no such statement saves, or of which `named` finds
// nothing, is not refused. The save is refused whole, and the form keeps every change.
template <typename Finding>
bool refuses_statement(int request, int message, Finding named) {
    tm_table_view_rec* const record = tv_current_record();
    if (!record || save_statement_of(request) == 0) return false;
    const std::optional<std::string> found = named(*record, sm_tm_inquire(TM_OCC), gen_default_row_access());
    if (!found) return false;
    const std::string text = format_text(sm_msg_get(save_refusal_message(message)), record->name, *found);
    const char* const caller = request == TM_INSERT ? "tmcommon: insert" : "tmcommon: update";
    sm_tm_command_msgset(caller, DM_TM_ERR_GENERAL, TM_ERROR, text.c_str());
    return true;
}

// A row typed below a row that has no key yet is not inserted: it would belong to no row, and go on so once that row
// is given its key; the user gives the row above its key. Asked `ahead` of the save, a row above whose table view has
// a hook is left to the row's own INSERT, after that row's statement: the hook may give it its key there.
bool refuses_row_without_row_above(bool ahead = false) {
    const tm_table_view_rec* const record = tv_current_record();
    if (ahead && record && record->parent && !record->parent->hook_name.empty()) return false;
    return refuses_statement(TM_INSERT, DM_TM_NO_ROW_ABOVE, gen_row_above_without_key);
}

// A row that the database does not hold yet is not inserted under other values than those by which rows below it,
// which the database does hold, name it (a save of their table view alone wrote them under the key that it had then):
// they would name a row that is not there, and the form shows them as its own. The save is refused whole; the user
// puts the key back, or clears those rows. Asked `ahead` of the save, a row whose table view has a hook is left to its
// own INSERT: the hook may give it its key there.
bool refuses_new_row_above_rows_held_otherwise(bool ahead = false) {
    tm_table_view_rec* const record = tv_current_record();
    if (!record || (ahead && !record->hook_name.empty())) return false;
    if (save_statement_of(TM_INSERT) == 0 || sm_bi_compare() != BI_INSERTED) return false;
    const std::optional<std::string> child = tv_held_rows_below_naming_another(*record, record->occurrence);
    if (!child) return false;
    refuse_for_rows_below(record->name, RowChange::renamed, *child);
    return true;
}

// A row is not written under a key with an empty column of its own, neither inserted so (a line typed without its
// number) nor given such a key by its UPDATE (where keys are updated, a key changed and partly emptied): the form's
// later statements look for the row by that key, and none would find it again, to change or delete it; the user gives
// the row its key. It is asked as the row's statement (`request`) runs, once the table view's hook has heard of it and
// may have given the row its key; `ahead` of the save, a row whose table view has a hook is left to its own statement.
bool refuses_row_without_own_key(int request, bool ahead = false) {
    const tm_table_view_rec* const record = tv_current_record();
    if (ahead && record && !record->hook_name.empty()) return false;
    if (request == TM_UPDATE && sm_bi_compare() != BI_KEY_CHANGED) return false;
    const SaveKind kind = request == TM_UPDATE ? SaveKind::update_row : SaveKind::insert_row;
    return refuses_statement(request, DM_TM_KEY_EMPTY,
                             [kind](tm_table_view_rec& row_record, int occurrence, const SaveRowAccess& rows) {
                                 return gen_key_column_left_empty(row_record, occurrence, rows, kind);
                             });
}

// A row deleted from the form or emptied by a clear is not deleted while rows below it stay on the form: they would
// name a row no longer there. Nor is a row's key changed, by its DELETE and INSERT or by its UPDATE, while rows below
// it stay that name it by the old key; nor another value of it that its UPDATE writes and that they name it by. The
// save is refused whole, and the form keeps every change for the user to complete. Rows below that the database is
// said to see to in the row's own statement (a DELETE, or an UPDATE of the key) are added to `left_to_database`
// instead, where it is given: a key changed by a DELETE and an INSERT would lose them to a deleting rule.
bool refuses_orphaning(std::vector<RowsLeftToDatabase>* left_to_database) {
    const int comparison = sm_bi_compare();
    const std::optional<RowChange> change = change_below(comparison);
    tm_table_view_rec* const record = tv_current_record();
    if (!change || !record) return false;
    if (*change == RowChange::renamed && sm_tm_update_pkey() != 1) left_to_database = nullptr;
    const std::optional<RowsBelowRefusal> refused =
        tv_child_left_below(*record, record->occurrence, *change, left_to_database);
    if (!refused) return false;
    refuse_for_rows_below(record->name, *change, refused->child, *refused);
    return true;
}

// Whether the model writes the current row's statement for the handling property (DM_DELETE_HANDLING ...), rather than
// a function of the table view, or nothing.
bool model_writes(int handling_property) {
    const tm_table_view_rec* const record = tv_current_record();
    if (!record || !record->object) return false;
    const int handling = tm_prop_int(*record->object, handling_property);
    return handling != PV_HANDLING_FUNC && handling != PV_HANDLING_NOTHING;
}

// The database gave a key column of a row that a save inserted a value of its own (a serial, a default: the INSERT
// does not write the column), which the form does not know. The row's UPDATE or DELETE would look for it by the key
// that the form shows and change another row that holds that key, or none; it is refused instead, before the row is
// written, where the model writes it. Selected again, the row shows its key.
bool refuses_row_of_unknown_key() {
    tm_table_view_rec* const record = tv_current_record();
    if (!record) return false;
    const bool deletes = save_statement_of(TM_DELETE) != 0 && model_writes(DM_DELETE_HANDLING);
    const bool updates = save_statement_of(TM_UPDATE) == EXEC_UPDATE && model_writes(DM_UPDATE_HANDLING);
    if (!deletes && !updates) return false;
    const std::optional<std::string> column = bi_key_given_by_database(*record, record->occurrence);
    if (!column) return false;
    const std::string text = format_text(sm_msg_get(save_refusal_message(DM_TM_KEY_UNKNOWN)), record->name, *column);
    sm_tm_command_msgset(deletes ? "tmcommon: delete" : "tmcommon: update", DM_TM_ERR_GENERAL, TM_ERROR, text.c_str());
    return true;
}

// The current row's INSERT ran: where it left a key column of the row's own to the database, the row's image says so
// from now on. The built-in database, which has no defaults, leaves such a column empty: the key of an empty field.
void note_key_given_by_database() {
    tm_table_view_rec* const record = tv_current_record();
    if (!record) return;
    bool left_out_is_null = false;
    {
        const OnSaveConnection on_save;
        left_out_is_null = dm_kdb_is_current();
    }
    const std::optional<std::string> column =
        gen_key_column_given_by_database(*record, record->occurrence, gen_default_row_access(), left_out_is_null);
    bi_note_key_given_by_database(*record, record->occurrence, column.value_or(std::string()));
}

// A row that gives up its key by its DELETE, which comes before the save's INSERTs (deleted, its key emptied, or
// changed): its occurrence (a deleted row's negative number) and its comparison.
struct KeyGivenUp {
    int row = 0;
    int comparison = 0;
};

// What the looks of the running command's save know of a table view's keys, gathered once, at its first row asked: the
// keys that its INSERTs write, with the number of rows given each; the rows that give up keys, by those keys; and, for
// each row looked at, whether the key that its INSERT writes is free by then. Each row's key is asked of the table
// once in the save, however many rows wait for it.
struct SaveKeys {
    std::map<KeyTexts, int> inserted;
    std::map<KeyTexts, int> added;  // of those, by new rows alone
    std::map<KeyTexts, std::vector<KeyGivenUp>> given_up;
    std::map<int, bool> free;
};
// By table view, for the running command alone.
std::map<std::string, SaveKeys, std::less<>> keys_of_the_save;

SaveKeys& save_keys_of(tm_table_view_rec& record) {
    tm_drop_at_command_end([] { keys_of_the_save.clear(); });
    const auto [entry, added] = keys_of_the_save.try_emplace(record.name);
    SaveKeys& keys = entry->second;
    if (!added) return keys;
    std::vector<KeyGivenUp> rows;
    for (const auto& [serial, image] : record.images) {
        const bool deleted = image.status == BI_DELETED;
        rows.push_back({deleted ? -image.occurrence : image.occurrence, deleted ? BI_DELETED : BI_UNDETERMINED});
    }
    for (KeyGivenUp& row : rows) {
        if (row.comparison != BI_DELETED) row.comparison = bi_status(record, row.row);
        if (row.row > 0 && bi_saved_by_insert(row.comparison)) {
            if (std::optional<KeyTexts> key = new_key_texts(record, row.row)) {
                if (row.comparison == BI_INSERTED) ++keys.added[*key];
                ++keys.inserted[std::move(*key)];
            }
        }
        if (bi_saved_by_delete(row.comparison)) {
            if (std::optional<KeyTexts> key = old_key_texts(record, row.row))
                keys.given_up[std::move(*key)].push_back(row);
        }
    }
    return keys;
}

// The rows that give up the key that the INSERT of the row at the occurrence writes.
std::span<const KeyGivenUp> rows_giving_up_new_key(tm_table_view_rec& record, SaveKeys& keys, int occurrence) {
    const std::optional<KeyTexts> key = new_key_texts(record, occurrence);
    const auto found = key ? keys.given_up.find(*key) : keys.given_up.end();
    return found != keys.given_up.end() ? std::span<const KeyGivenUp>(found->second) : std::span<const KeyGivenUp>();
}

// A row on the walk of new_key_is_free: the rows that give up the key it is given, and the next of them to follow.
struct KeyLook {
    int row = 0;
    std::span<const KeyGivenUp> holders;
    std::size_t next = 0;
};

// Whether the key that the row at the occurrence is given by its INSERT is free by then: no row of the table holds it,
// or the save frees it first. So also where the table cannot be asked. The save frees it where another row of the
// record holds it and gives it up by its DELETE: the row is deleted, or its key emptied, or changed to one that is free
// by then in turn. A row on the walk that holds it closes a ring of rows that pass their keys on (two rows that swap
// keys): each of their DELETEs comes before the INSERTs. The walk follows the rows that wait for each other's keys one
// after the other, however long their chain.
bool new_key_is_free(tm_table_view_rec& record, int occurrence) {
    SaveKeys& keys = save_keys_of(record);
    std::vector<KeyLook> walk;
    std::set<int> on_walk;
    // The answer for the row where it needs no other row's: known, or its key not held. Else the row joins the walk.
    const auto look_at = [&](int row) -> std::optional<bool> {
        if (const auto known = keys.free.find(row); known != keys.free.end()) return known->second;
        const std::optional<bool> held = table_holds_new_key(record, row, EXEC_INSERT);
        if (!held || !*held) return keys.free[row] = true;
        walk.push_back({row, rows_giving_up_new_key(record, keys, row)});
        on_walk.insert(row);
        return std::nullopt;
    };
    std::optional<bool> answer = look_at(occurrence);
    while (!walk.empty()) {
        KeyLook& look = walk.back();
        // The row is settled once a holder frees its key, or none is left to follow.
        if (answer.value_or(false) || look.next == look.holders.size()) {
            answer = keys.free[look.row] = answer.value_or(false);
            on_walk.erase(look.row);
            walk.pop_back();
            continue;
        }
        const KeyGivenUp holder = look.holders[look.next++];
        if (holder.row == look.row) {
            answer = false;
        } else if (holder.comparison != BI_KEY_CHANGED || on_walk.contains(holder.row)) {
            answer = true;
        } else {
            answer = look_at(holder.row);
        }
    }
    return answer.value_or(true);
}

// Whether another row of the save is written under the key that the INSERT of the row at the occurrence writes: a new
// row, or another whose key was changed to it; or, where `added`, another new row.
bool new_key_inserted_twice(tm_table_view_rec& record, int occurrence, bool added = false) {
    const std::optional<KeyTexts> key = new_key_texts(record, occurrence);
    if (!key) return false;
    const SaveKeys& keys = save_keys_of(record);
    const std::map<KeyTexts, int>& written = added ? keys.added : keys.inserted;
    const auto found = written.find(*key);
    return found != written.end() && found->second > 1;
}

// Where each statement commits as it runs, a key changed to one that another row of the table holds is saved as a
// DELETE, which is kept, and an INSERT, which the table refuses: the row would be gone from the database while the
// form holds it as new. The new key is looked for before the DELETE instead, and a row holding it refuses the save
// there, the old row left as it was; not where the save frees that key before the INSERTs. So is a key that another
// row of the save is also written under: one of the two INSERTs would be refused.
bool refuses_taken_key() {
    if (sm_bi_compare() != BI_KEY_CHANGED || sm_tm_update_pkey() == 1 || save_writes_wait_for_commit()) return false;
    if (!model_writes(DM_INSERT_HANDLING)) return false;
    tm_table_view_rec* const record = tv_current_record();
    if (!record) return false;
    if (!new_key_inserted_twice(*record, record->occurrence) && new_key_is_free(*record, record->occurrence))
        return false;
    const std::string text = format_text(sm_msg_get(save_refusal_message(DM_TM_KEY_TAKEN)), record->name);
    sm_tm_command_msgset("tmcommon: delete", DM_TM_ERR_GENERAL, TM_ERROR, text.c_str());
    return true;
}

// Where each statement commits as it runs, of two new rows that the save gives one key the first INSERT would be kept
// and the second refused by the table, and the refusal would not tell that the rows before it stay saved. Asked
// before the save writes its first row, the save is refused whole instead (a changed key that a new row also takes is
// refused at its own DELETE, refuses_taken_key). A row whose table view has a hook, which may give it another key at
// its INSERT, is left to the table.
bool refuses_key_added_twice() {
    tm_table_view_rec* const record = tv_current_record();
    if (!record || !record->hook_name.empty() || save_statement_of(TM_INSERT) == 0 || sm_bi_compare() != BI_INSERTED)
        return false;
    if (!new_key_inserted_twice(*record, record->occurrence, true)) return false;
    const std::string text = format_text(sm_msg_get(DM_TM_KEY_TWICE), record->name);
    sm_tm_command_msgset("tmcommon: insert", DM_TM_ERR_GENERAL, TM_ERROR, text.c_str());
    return true;
}

// A row that the save updates (a changed key, where keys are updated, or another value) is refused for the rows below
// it at its DELETE request, before the save's DELETEs, as a row that it deletes is: a refusal that came only at its
// UPDATE would come after them. What the database is said to see to waits for the row's UPDATE, and so does a row
// whose update the table view hands to a function of its own.
bool refuses_orphaning_before_update() {
    if (save_statement_of(TM_UPDATE) != EXEC_UPDATE || !model_writes(DM_UPDATE_HANDLING)) return false;
    std::vector<RowsLeftToDatabase> left_to_update;
    return refuses_orphaning(&left_to_update);
}

// Rows below that the database is said to see to are looked for once the row's statement ran, where a refusal can
// still take it back. Where that statement is committed as it runs, the save is refused before it, unless the
// connection enforces the keys: the database then sees to those rows in the statement itself, as their rules say, and
// the question after it only confirms that.
bool refuses_what_commits_as_it_runs(bool waits) {
    if (model.left_to_database.empty() || waits || tv_save_connection_enforces_keys()) return false;
    const std::string child = std::exchange(model.left_to_database, {}).front().child;
    refuse_for_rows_below(model.left_by, model.left_change, child);
    return true;
}
bool refuses_what_commits_as_it_runs() { return refuses_what_commits_as_it_runs(save_writes_wait_for_commit()); }

// The row's own refusal for the rows below it, where rows that the database is said to see to are kept to be looked
// for once its statement ran, by the model or by a hook that takes the statement's event: TM_FAILURE, or 0 where
// there is none. A hook's statement is committed as it runs where the save would begin no transaction for it. A
// transaction that failed to begin fails the save for that (TM_CHECK), as the model's own start does.
int refusal_of_orphaning_left_to_database() {
    if (refuses_orphaning(&model.left_to_database)) return TM_FAILURE;
    const tm_table_view_rec* const record = tv_current_record();
    if (model.left_to_database.empty() || !record) return 0;
    model.left_by = record->name;
    model.left_change = change_below(sm_bi_compare()).value_or(RowChange::deleted);
    const std::optional<bool> waits = save_statement_waits_for_commit();
    if (!waits) {
        model.left_to_database.clear();
        return TM_CHECK;
    }
    return refuses_what_commits_as_it_runs(*waits) ? TM_FAILURE : 0;
}

// The cursor through which a hook ran the row's statement in the model's place, where the check after it may ask its
// question there: the one of the application's last statement that wrote the row's table, where the manager's own
// statements use it too (the save cursor, or the connection's default cursor, which runs statements sent without
// one). A cursor that the application declared for itself is left to it.
std::string cursor_of_hooks_statement() {
    const std::string& cursor = tm_command.row_change_cursor;
    return cursor == model.save_cursor || cursor == default_cursor ? cursor : std::string();
}

// The rows below that the database saw to in the row's statement, which `ran` ran, follow it: those of a deleted row
// leave the form with the save, as do those that a rename gives their columns' defaults, which show them until then.
// Where the statement was kept as it ran, they leave it however the save ends.
void follow_rows_seen_to(std::vector<RowsLeftToDatabase> left, const std::string& ran, bool kept) {
    std::vector<RowsLeftToDatabase> leaving;
    if (model.left_change == RowChange::deleted) {
        leaving = std::move(left);
    } else {
        tv_rename_rows_below(left, ran);
        leaving = tv_rows_leaving_form(left, ran);
    }
    for (RowsLeftToDatabase& below : leaving) {
        below.ran = ran;
        below.kept_as_it_ran = kept;
    }
    std::ranges::move(leaving, std::back_inserter(model.deleted_below));
}

// Once the row's own statement ran: the save is refused where rows below it that the database was said to see to are
// still there, and the save's rollback then takes the statement back. Where a hook ran the statement in the model's
// place, they are looked for at the next row, or at the end of the save. `seeing` ran the statement; where the check
// asks its question through it, and it is the save cursor, the row's statement is declared again before it next runs.
// Rows below that the database renamed show their new values from here on, so that their own statements later in the
// save write those; the save's rollback gives them their old ones back.
bool refuses_rows_still_below(const std::string& seeing) {
    if (model.left_to_database.empty()) return false;
    std::vector<RowsLeftToDatabase> left = std::exchange(model.left_to_database, {});
    if (sm_tm_inquire(TM_STATUS) != 0) return false;
    const std::optional<std::string> child = tv_child_still_below(left, seeing);
    if (!seeing.empty() && seeing == model.save_cursor) {
        model.last_kind = 0;
        model.last_table_view.clear();
    }
    // A statement kept as it ran cannot be taken back: the rows below follow it whatever was found, and the save stops
    // with it written, which cannot say that nothing was saved.
    const bool kept = !save_writes_wait_for_commit();
    if (!child || kept)
        follow_rows_seen_to(std::move(left), seeing.empty() ? tm_command.row_change_cursor : seeing, kept);
    if (!child) return false;
    if (kept) {
        const std::string text = format_text(sm_msg_get(DM_TM_ROWS_BELOW_KEPT), model.left_by, *child);
        sm_tm_command_msgset("tmcommon: rows below", DM_TM_ERR_GENERAL, TM_ERROR, text.c_str());
        return true;
    }
    refuse_for_rows_below(model.left_by, model.left_change, *child);
    return true;
}

// With key updates on, a changed key is saved by the row's UPDATE. The one that this model executes writes only the
// columns of the update list: a changed key column that the list does not write would stay as it was while the save
// says it is done. The save is refused whole instead, and the form keeps the change. A hook that executes the row's
// UPDATE itself writes what it chooses, and is not refused.
bool refuses_unwritten_key() {
    if (sm_bi_compare() != BI_KEY_CHANGED) return false;
    tm_table_view_rec* const record = tv_current_record();
    if (!record) return false;
    const tv_column_rec* const key = bi_changed_key_left_out(*record, record->occurrence, record->update_list);
    if (!key) return false;
    const std::string text =
        format_text(sm_msg_get(save_refusal_message(DM_TM_KEY_NOT_UPDATED)), record->name, key->column);
    sm_tm_command_msgset("tmcommon: update", DM_TM_ERR_GENERAL, TM_ERROR, text.c_str());
    return true;
}

// A row below a row that the save deletes, which the database deleted with that row earlier in the save (a deleting
// foreign key, where the deleted row came first): its own DELETE, or its UPDATE, would find no row, and nothing of it
// is left to write. The question may take the save cursor, where only it sees what the save changed; its statement is
// then declared again.
bool went_with_row_above() {
    tm_table_view_rec* const record = tv_current_record();
    if (!record || !tv_row_above_goes(*record)) return false;
    const bool went = tv_row_went_with_row_above(*record, record->occurrence, model.save_cursor);
    model.last_kind = 0;
    model.last_table_view.clear();
    return went;
}

// DELETE, UPDATE and INSERT act on the rows whose comparison asks for them. A save that application code refused in
// the middle of the row (by ending its transaction) writes no more rows, and no hook hears of this one again.
int save_request(int request, int handling, int declare, int execute) {
    if (refuses_rows_still_below(cursor_of_hooks_statement())) return TM_FAILURE;
    if (sm_tm_inquire(TM_STATUS) != 0) return 0;
    if (request == TM_DELETE && refuses_orphaning_before_update()) return TM_FAILURE;
    if (request != TM_INSERT && refuses_row_of_unknown_key()) return TM_FAILURE;
    if (save_statement_of(request) == 0) {
        // A changed row whose UPDATE would write no column stays as the database holds it.
        if (request == TM_UPDATE && bi_saved_by_update(sm_bi_compare())) tm_command.row_sends_nothing = true;
        return 0;
    }
    const std::uint64_t since = dm_statements_begun();
    if (const int handled = sm_tm_handling(handling); handled != TM_PROCEED) {
        // A function that the handling names wrote the row, or the handling writes none: either way it is done. A
        // function that failed may still have written it.
        note_row_taken(request, handled == 0 ? TM_OK : TM_FAILURE, since);
        return handled;
    }
    if (request == TM_INSERT && (refuses_row_without_row_above() || refuses_new_row_above_rows_held_otherwise()))
        return TM_FAILURE;
    if (request == TM_DELETE && refuses_taken_key()) return TM_FAILURE;
    if (request != TM_INSERT) {
        if (went_with_row_above()) return 0;
        if (const int refusal = refusal_of_orphaning_left_to_database()) return refusal;
    }
    if (!model.declared) model.last_kind = 0;
    model.declared = false;
    run_series({TM_GET_SAVE_CURSOR, declare, execute});
    return 0;
}

int ask_user() {
    const int message = sm_tm_inquire(TM_FULL) ? DM_TM_DISCARD_ALL : DM_TM_DISCARD_LATEST;
    // One blank: the question's box is given no title.
    constexpr int style = SM_MB_OKCANCEL | SM_MB_ICONQUESTION | SM_MB_DEFBUTTON2;
    switch (sm_message_box(sm_msg_get(message), " ", style, nullptr)) {
        case SM_IDOK:
        case SM_IDYES: sm_tm_iset(TM_QUERY_ACTION, TM_DISCARD_ACTION); return 0;
        case SM_IDNO: sm_tm_iset(TM_QUERY_ACTION, TM_SAVE_ACTION); return 0;
        case SM_IDCANCEL: sm_tm_iset(TM_QUERY_ACTION, TM_EXIT_ACTION); return 0;
        default: return note("tmcommon: discard_query", DM_TM_MODEL_INTERNAL);
    }
}

int request_event(int event) {
    switch (event) {
        case TM_SELECT:
        case TM_VIEW: return select_request(event);
        case TM_FETCH:
        case TM_CONTINUE:
        case TM_CONTINUE_BOTTOM:
        case TM_CONTINUE_DOWN:
        case TM_CONTINUE_TOP:
        case TM_CONTINUE_UP: return fetch_request(event);
        case TM_PRE_SAVE:
        case TM_PRE_CLOSE:
            model.saving = true;
            model.saved = false;
            model.written = false;
            model.declared = false;
            model.left_to_database.clear();
            model.deleted_below.clear();
            return 0;
        case TM_POST_SAVE:
        case TM_POST_CLOSE:
            if (event == TM_POST_CLOSE && tm_command.abandon && sm_tm_inquire(TM_STATUS) == 0) {
                // A close that the user or a hook left ends nothing: the form goes on as it is, its changes still to
                // be saved, and what a save of one table view wrote before still waits for the application's commit.
                model.saving = false;
                return 0;
            }
            if (model.saving) {
                model.saving = false;
                sm_tm_push_model_event(TM_POST_SAVE1);
            } else if (model.has_saved()) {
                sm_tm_push_model_event(TM_POST_SAVE2);
            }
            return 0;
        case TM_QUERY: return ask_user();
        case TM_DISCARD: model.note_saved(false); return 0;
        case TM_SAVE_ENDING: {
            if (refuses_rows_still_below(cursor_of_hooks_statement())) return TM_FAILURE;
            const int handled = sm_tm_handling(handling_save);
            return handled == TM_PROCEED ? 0 : handled;
        }
        case TM_DELETE: return save_request(event, handling_delete, TM_DELETE_DECLARE, TM_DELETE_EXEC);
        case TM_UPDATE: return save_request(event, handling_update, TM_UPDATE_DECLARE, TM_UPDATE_EXEC);
        case TM_INSERT: return save_request(event, handling_insert, TM_INSERT_DECLARE, TM_INSERT_EXEC);
        case TM_VAL_LINK:
            run_series({TM_GET_SAVE_CURSOR, TM_VAL_GEN, TM_VAL_BUILD_PERFORM, TM_VAL_CHECK, TM_GIVE_UP_SAVE_CURSOR});
            return 0;
        case TM_FINISH: run_series({TM_GIVE_UP_SEL_CURSOR, TM_GIVE_UP_SAVE_CURSOR}); return 0;
        case TM_RELEASE: sm_tm_push_model_event(TM_GIVE_UP_SEL_CURSOR); return 0;
        case TM_CHANGE:
        case TM_REFRESH:
        case TM_FORCE_CLOSE: return TM_UNSUPPORTED;
        default: return 0;
    }
}

int declare(int kind) {
    const std::string table_view = text_item(TM_TV_NAME);
    if (table_view.empty() || model.save_cursor.empty()) return note("tmcommon: nsel_declare", DM_TM_MODEL_INTERNAL);
    if (kind == DECLARE_UPDATE && update_writes_no_column()) return 0;
    model.declared = true;
    const auto same_kind = [](int a, int b) {
        const auto family = [](int k) { return k == DECLARE_DELETE_NBR ? DECLARE_DELETE_OCC : k; };
        return family(a) == family(b);
    };
    if (table_view == model.last_table_view && same_kind(kind, model.last_kind)) return 0;
    model.last_table_view = table_view;
    model.last_kind = kind;
    if (dm_exec_sql(kind, model.save_cursor.c_str()) == 0) return TM_CHECK;
    model.declared = false;
    return TM_FAILURE;
}

int execute(int kind) {
    if (sm_tm_inquire(TM_STATUS) != 0) return 0;
    if (model.save_cursor.empty()) return note("tmcommon: nsel_exec", DM_TM_MODEL_INTERNAL);
    if (kind == EXEC_UPDATE && refuses_unwritten_key()) return TM_FAILURE;
    if (kind == EXEC_UPDATE && refuses_row_without_own_key(TM_UPDATE)) return TM_FAILURE;
    if (kind == EXEC_INSERT && refuses_row_without_own_key(TM_INSERT)) return TM_FAILURE;
    if (kind == EXEC_UPDATE && update_writes_no_column()) {
        tm_command.row_sends_nothing = true;
        return 0;
    }
    if (refuses_what_commits_as_it_runs()) return TM_FAILURE;
    if (finds_rows_beside_the_row(kind)) {
        // As its check would refuse it once it ran, before it writes them all.
        sm_tm_command_errset("tmcommon: nsel_exec", DM_TM_ERR_ONE_ROW);
        return TM_FAILURE;
    }
    const int result = dm_exec_sql(kind, model.save_cursor.c_str());
    if (result == 0) {
        // A statement that wrote no row is refused for that by its check. One that was kept as it ran wrote its row,
        // whatever is found below it.
        if (sm_n_intval("@dmrowcount") == 1 && refuses_rows_still_below(model.save_cursor)) {
            if (!save_writes_wait_for_commit()) note_row_written(kind);
            return TM_FAILURE;
        }
        model.left_to_database.clear();
        if (kind == EXEC_INSERT) note_key_given_by_database();
        note_row_written(kind);
        return TM_CHECK_ONE_ROW;
    }
    model.left_to_database.clear();
    note("tmcommon: nsel_exec", DM_TM_CANNOT_EXEC_SQL, result);
    sm_tm_command_errset("tmcommon: nsel_exec", -1);
    return TM_FAILURE;
}

int select_gen() {
    if (model.select_cursor.empty()) return 0;
    const char* const cursor = model.select_cursor.c_str();
    int result = dm_gen_sql_info(SELECT, cursor);
    if (result == 0 && sm_tm_inquire(TM_SV_SEL_COUNT)) {
        // The SELECT becomes a count, which lands in the server view's count_result.
        result = dm_gen_change_select_order_by(cursor, "", DM_GEN_UNSORTED, DM_GEN_REPLACE_ALL);
        const std::string target = format_text("%s->count_result", text_item(TM_SV_NAME));
        if (result == 0) result = dm_gen_change_select_list(cursor, "count(*)", target.c_str(), DM_GEN_REPLACE_ALL);
    }
    if (result == 0) return 0;
    note("tmcommon: select_gen", DM_TM_CANNOT_GEN_SQL, result);
    sm_tm_push_model_event(TM_GIVE_UP_SEL_CURSOR);
    return TM_FAILURE;
}

int select_build_perform() {
    if (model.select_cursor.empty()) return 0;
    const char* const cursor = model.select_cursor.c_str();
    int result = dm_exec_sql(BUILD_SELECT, cursor);
    if (result == 0) result = dm_exec_sql(PERFORM_SELECT, cursor);
    dm_free_sql_info(SELECT);
    if (result == 0) return TM_CHECK;
    note("tmcommon: select_build_perform", DM_TM_CANNOT_EXEC_SQL, result);
    return TM_FAILURE;
}

// After a SELECT: the rows it found. An empty one succeeds.
int select_check() {
    if (sm_tm_inquire(TM_STATUS) != 0) {
        // A select without continuation gives its cursor up next all the same. Pushed again, the give-up would come
        // twice in a row, which the dispatch refuses as a loop and reports, after the failure itself.
        if (tm_next_model_event() != TM_GIVE_UP_SEL_CURSOR) sm_tm_push_model_event(TM_GIVE_UP_SEL_CURSOR);
        return 0;
    }
    if (model.select_cursor.empty()) return 0;
    const int rows = sm_n_intval("@dmrowcount");
    sm_tm_iset(TM_OCC_COUNT, rows);
    if (rows == 0 && sm_tm_continuation_validity(0) != 0) {
        sm_tm_push_model_event(TM_GIVE_UP_SEL_CURSOR);
        return TM_CHECK;
    }
    return 0;
}

int prepare_continue() {
    if (model.select_cursor.empty()) return 0;
    const std::string& cursor = model.select_cursor;
    if (!dm_is_cursor(cursor.c_str())) {
        if (const int result = dbms("declare cursor " + cursor)) {
            propose(result);
            sm_tm_push_model_event(TM_GIVE_UP_SEL_CURSOR);
            return TM_CHECK;
        }
    }
    const bool continues = sm_tm_continuation_validity(0) == 0;
    if (const int result = dbms(format_text("with cursor %s store %s", cursor, continues ? "file" : ""))) {
        propose(result);
        sm_tm_push_model_event(TM_GIVE_UP_SEL_CURSOR);
    }
    return TM_CHECK;
}

int count_check() {
    const tm_table_view_rec* const record = server_view_record();
    if (!record || !record->object) return 0;
    const std::optional<std::string> counted = tv_prop_text(*record->object, DM_COUNT_RESULT);
    if (!counted || trim(*counted).empty()) return 0;
    const int n = leading_integer(*counted);
    if (server_view_property(DM_COUNT_WARNING) == 1 && n > server_view_property(DM_COUNT_THRESHOLD)) {
        const std::string text = format_text(sm_msg_get(DM_THRESHOLD_EXCEEDED_MSG), n);
        if (sm_message_box(text.c_str(), sm_msg_get(DM_THRESHOLD_EXCEEDED_TITLE), 0x104, "SM_MB_ICONWARNING") ==
            SM_IDNO) {
            sm_tm_push_model_event(TM_GIVE_UP_SEL_CURSOR);
        }
    }
    if (n == 0) sm_tm_push_model_event(TM_GIVE_UP_SEL_CURSOR);
    return 0;
}

// A save of one table view leaves the commit to the application, yet what it wrote is saved all the same: its
// before images are made again, so that no later save writes those rows a second time.
int save_commit() {
    // Application code that ended the save's transaction here, before its commit, refused the save: what it wrote is
    // not committed, nor counted as saved.
    if (tm_command.save_rolled_back || refuse_save_given_back()) {
        sm_tm_push_model_event(TM_SAVE_ROLLBACK);
        return TM_FAILURE;
    }
    int result = 0;
    if (sm_tm_inquire(TM_FULL)) {
        if (propose(dbms_ending_save("commit")) != 0) {
            sm_tm_push_model_event(TM_SAVE_ROLLBACK);
            result = TM_FAILURE;
        } else {
            tm_command.save_is_kept = true;
            sm_tm_push_model_event(TM_SAVE_SET_MODE);
            result = TM_CHECK;
        }
    }
    if (result != TM_FAILURE) {
        tv_drop_rows_deleted_below(std::exchange(model.deleted_below, {}), !sm_tm_inquire(TM_FULL));
        // Every row is written: what happens to the form's other connections from here on refuses nothing.
        tm_command.save_is_written = true;
        sm_tm_push_model_event(TM_POST_SAVE2);
        model.note_saved(true);
    }
    if (result == TM_CHECK) sm_tm_push_model_event(TM_GIVE_UP_SAVE_CURSOR);
    return result;
}

int save_rollback() {
    sm_tm_push_model_event(TM_SAVE_SET_MODE);
    propose(dbms_ending_save("rollback"));
    sm_tm_push_model_event(TM_GIVE_UP_SAVE_CURSOR);
    return TM_CHECK;
}

// A save of one table view leaves its commit to the application: until the transaction ends, a rollback would undo
// rows that the images, made again, count as saved. The images they replace are kept, to be given back then. A save
// that commits what it wrote takes those rows from the images kept for other connections' rollbacks.
void keep_uncommitted_images() {
    if (!model.has_written()) return;
    tm_context_rec* const transaction = tm_current();
    if (!transaction || !transaction->current) return;
    if (sm_tm_inquire(TM_FULL) || !save_writes_wait_for_commit()) {
        bi_take_over_saved_rows(*transaction->current, save_connection());
    } else {
        bi_keep_uncommitted(*transaction->current, save_connection(), save_cursor_key(model.save_cursor),
                            tm_command.rows_written);
    }
}

// The rows a save wrote count as fetched from then on, in the new mode too, where they stay on the form: a row saved
// there and changed again is updated, not inserted a second time. Rows that were discarded are simply forgotten.
int post_save2() {
    // A save that application code rolled back just before this point wrote rows that its rollback undid. A save
    // refused otherwise after its commit, as when the save cursor fails to close, wrote rows that are in the database.
    if (!model.has_saved() || (model.has_written() && tm_command.save_rolled_back)) return 0;
    const tm_context_rec* const transaction = tm_current();
    if (model.has_written() && transaction && transaction->current &&
        images_given_back_during_save(transaction->current)) {
        count_on_images_given_back(*transaction->current);
        tm_command.save_is_kept = true;
        return 0;
    }
    const int mode = current_mode();
    const bool keeps_rows = mode == TM_UPDATE_MODE || (mode == TM_NEW_MODE && model.has_written());
    keep_uncommitted_images();
    tm_command.save_is_kept = true;
    const int result = keeps_rows ? sm_bi_reinitialize() : mode == TM_NEW_MODE ? sm_bi_initialize() : -1;
    if (result == 0) return 0;
    return note("tmcommon: post_save2", DM_TM_INTERNAL, result);
}

int model_event(int event) {
    switch (event) {
        case TM_GET_SEL_CURSOR: {
            int result = 0;
            if (!model.select_cursor.empty() && !dm_cursor_consistent(model.select_cursor.c_str()))
                result = close_cursor(model.select_cursor);
            if (model.select_cursor.empty()) {
                model.select_cursor = new_cursor_name();
                if (model.select_cursor.empty()) {
                    sm_tm_msg_emsg("tmcommon: get_sel_cursor", DM_MANY_CURSORS);
                    return TM_FAILURE;
                }
            }
            return result;
        }
        case TM_GIVE_UP_SEL_CURSOR: return close_cursor(model.select_cursor);
        case TM_GET_SAVE_CURSOR: {
            // A save cursor that a save left open on another connection (the form's connection changed since) is
            // given up, as a select cursor is: the save's statements are declared on its own connection.
            int result = 0;
            const char* const held = model.save_cursor.c_str();
            if (!model.save_cursor.empty() && dm_is_cursor(held) && !dm_cursor_consistent(held)) {
                model.declared = false;
                model.last_kind = 0;
                result = close_cursor(model.save_cursor);
            }
            if (model.save_cursor.empty()) {
                model.save_cursor = new_cursor_name();
                if (model.save_cursor.empty()) {
                    sm_tm_msg_emsg("tmcommon: get_save_cursor", DM_MANY_CURSORS);
                    return TM_FAILURE;
                }
                if (model.saving) sm_tm_push_model_event(TM_SAVE_BEGIN);
            }
            return result;
        }
        case TM_GIVE_UP_SAVE_CURSOR: model.declared = false; return close_cursor(model.save_cursor);
        case TM_DELETE_DECLARE: return declare(sm_tm_inquire(TM_OCC) < 0 ? DECLARE_DELETE_NBR : DECLARE_DELETE_OCC);
        case TM_INSERT_DECLARE: return declare(DECLARE_INSERT);
        case TM_UPDATE_DECLARE: return declare(DECLARE_UPDATE);
        case TM_DELETE_EXEC: return execute(sm_tm_inquire(TM_OCC) < 0 ? EXEC_DELETE_NBR : EXEC_DELETE_OCC);
        case TM_INSERT_EXEC: return execute(EXEC_INSERT);
        case TM_UPDATE_EXEC: return execute(EXEC_UPDATE);
        case TM_SEL_GEN: return select_gen();
        case TM_SEL_CHECK: return select_check();
        case TM_VAL_GEN: {
            if (model.save_cursor.empty()) return note("tmcommon: val_gen", DM_TM_MODEL_INTERNAL);
            const int result = dm_gen_sql_info(VALIDATE, model.save_cursor.c_str());
            if (result == 0) return 0;
            propose(result);
            note("tmcommon: val_gen", DM_TM_CANNOT_GEN_SQL, result);
            sm_tm_push_model_event(TM_GIVE_UP_SAVE_CURSOR);
            return TM_FAILURE;
        }
        case TM_VAL_CHECK:
            if (sm_tm_inquire(TM_STATUS) == 0) dm_val_relative();
            if (!model.save_cursor.empty()) dm_free_sql_info(VALIDATE);
            return 0;
        case TM_POST_SAVE1:
            if (!model.save_cursor.empty()) {
                sm_tm_push_model_event(sm_tm_inquire(TM_STATUS) != 0 ? TM_SAVE_ROLLBACK : TM_SAVE_COMMIT);
            } else if (sm_tm_inquire(TM_STATUS) != 0 && application_wrote_on_save_connection()) {
                // A save refused before it wrote a row of its own takes no save cursor, yet a hook may have written
                // in its transaction before the refusal: that is taken back with the save, as its own rows would be.
                sm_tm_push_model_event(TM_SAVE_ROLLBACK);
            } else if (model.has_saved()) {
                sm_tm_push_model_event(TM_POST_SAVE2);
            }
            return 0;
        case TM_POST_SAVE2: return post_save2();
        case TM_SEL_BUILD_PERFORM: return select_build_perform();
        case TM_VAL_BUILD_PERFORM: {
            if (model.save_cursor.empty()) return 0;
            int result = dm_exec_sql(BUILD_VALIDATE, model.save_cursor.c_str());
            if (result == 0) result = dm_exec_sql(PERFORM_VALIDATE, model.save_cursor.c_str());
            if (result == 0) return TM_CHECK_ONE_ROW;
            note("tmcommon: val_build_perform", DM_TM_CANNOT_EXEC_SQL, result);
            return TM_FAILURE;
        }
        case TM_PREPARE_CONTINUE: return prepare_continue();
        case TM_SAVE_BEGIN:
        case TM_SAVE_SET_MODE: return 0;
        case TM_SAVE_COMMIT: return save_commit();
        case TM_SAVE_ROLLBACK: return save_rollback();
        case TM_SET_SEL_COUNT_FLAG: sm_tm_iset(TM_SV_SEL_COUNT, 1); return 0;
        case TM_SEL_COUNT_CHECK: return count_check();
        case TM_CLEAR_SEL_COUNT_FLAG: sm_tm_iset(TM_SV_SEL_COUNT, 0); return 0;
        default: return TM_UNSUPPORTED;
    }
}

// The events that only check and report an outcome; they use no cursor.
bool is_report(int event) {
    return event == TM_TEST_ERROR || event == TM_TEST_ONE_ROW || event == TM_TEST_SOME_ROWS ||
           event == TM_NOTE_FAILURE || event == TM_NOTE_UNSUPPORTED;
}

int report(int event) {
    if (event == TM_NOTE_FAILURE || event == TM_NOTE_UNSUPPORTED) return sm_tm_failure_message(event, "", "");
    return sm_tm_dbi_checker(event);
}

int handle(int event) {
    if (event >= TM_SELECT && event <= tm_last_request_event) return request_event(event);
    return model_event(event);
}

}  // namespace

void tm_follow_rows_seen_to_at_save_end(bool kept) {
    // The first table view at which the save ends takes them: the model raised the save's end there, or a hook took it
    // whole, which the model does not hear of.
    std::vector<RowsLeftToDatabase> deleted = std::exchange(model.deleted_below, {});
    // Rows that still wait for a commit (a hook took it, or the whole end, and left it to the application, or to a
    // later table view's end) are kept for a rollback, as at the model's own commit of a save of one table view.
    const bool waits = !tm_command.rows_written.empty();
    // Those of a statement that the database kept as it ran are gone from it whatever the save's end.
    if (!kept) std::erase_if(deleted, [](const RowsLeftToDatabase& below) { return !below.kept_as_it_ran; });
    tv_drop_rows_deleted_below(deleted, waits);
}

bool tm_refuses_for_rows_below_ahead() {
    if (model_writes(DM_INSERT_HANDLING) && refuses_row_without_row_above(true)) return true;
    if (model_writes(DM_INSERT_HANDLING) && refuses_row_without_own_key(TM_INSERT, true)) return true;
    if (model_writes(DM_INSERT_HANDLING) && refuses_key_added_twice()) return true;
    if (model_writes(DM_INSERT_HANDLING) && refuses_new_row_above_rows_held_otherwise(true)) return true;
    if (refuses_row_of_unknown_key()) return true;
    const bool deletes = save_statement_of(TM_DELETE) != 0 && model_writes(DM_DELETE_HANDLING);
    if (deletes && refuses_taken_key()) return true;
    const bool updates = save_statement_of(TM_UPDATE) == EXEC_UPDATE && model_writes(DM_UPDATE_HANDLING);
    if (!deletes && !updates) return false;
    // A changed key that the model's own UPDATE would not write, or would write with an empty column, is refused here
    // too. A row with a hook, which may write the key itself, reaches here only where other rows are written before it.
    if (updates && (refuses_unwritten_key() || refuses_row_without_own_key(TM_UPDATE, true))) return true;
    std::vector<RowsLeftToDatabase> left;
    if (refuses_orphaning(&left)) return true;
    if (left.empty()) return false;
    // Where the connection enforces the keys, the question after the row's statement only confirms what they did; it
    // must be one that can be asked, which is made sure of here, before anything is written.
    std::optional<std::string> child = left.front().child;
    if (tv_save_connection_enforces_keys()) child = tv_child_not_to_be_asked(left);
    if (!child) return false;
    refuse_for_rows_below(tv_current_record()->name, change_below(sm_bi_compare()).value_or(RowChange::deleted),
                          *child);
    return true;
}

}  // namespace kov

using namespace kov;

int dm_common_model(int event) try {
    // A failure to read the cursor names is itself reported through these.
    if (is_report(event)) return report(event);
    std::optional<std::string> select_cursor = name_item(TM_SV_SELECT_CURSOR);
    std::optional<std::string> save_cursor = name_item(TM_SAVE_CURSOR);
    if (!select_cursor || !save_cursor) return note("tmcommon: dm_common_model", DM_TM_MODEL_INTERNAL);
    model.select_cursor = std::move(*select_cursor);
    model.save_cursor = std::move(*save_cursor);
    if (model.save_cursor.empty()) {
        model.declared = false;
        model.last_kind = 0;
    }
    const int result = handle(event);
    sm_tm_pset(TM_SV_SELECT_CURSOR, model.select_cursor.c_str());
    sm_tm_pset(TM_SAVE_CURSOR, model.save_cursor.c_str());
    return result;
}
KOV_BOUNDARY(-1)
