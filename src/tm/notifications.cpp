// What the screen manager tells the transaction manager: changed fields, inserted, deleted and sorted occurrences,
// screens entered, exposed and left. Changes of fetched rows become before images here.
#include "tm/notifications.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <kov/events.h>
#include <kov/fields.h>
#include <kov/tm.h>

#include "dm/dialogs/database_menu.h"
#include "dm/kdb/driver.h"
#include "dm/odbc/driver.h"
#include "fields/field_info.h"
#include "fields/reference.h"
#include "fields/sync_groups.h"
#include "menus/arrays/sort.h"
#include "objects/field.h"
#include "objects/groups.h"
#include "objects/screen.h"
#include "runtime/scope_guard.h"
#include "screen/windows/extension_hooks.h"
#include "tm/before_images.h"
#include "tm/engine_models.h"
#include "tm/errors.h"
#include "tm/events.h"
#include "tm/properties.h"
#include "tm/state.h"
#include "tm/styles.h"
#include "tm/tree.h"

namespace kov {

int dm_set_ptocc(int field_number, char* data, int occurrence, int flags);

namespace {

struct Tracking {
    bool on = true;
    bool suspended = false;
    bool closed_by_screen_function = false;
};
Tracking tracking;

bool yes_or_absent_no(const std::optional<std::string_view>& text) {
    return text && !text->empty() && (*text)[0] != 'N' && (*text)[0] != 'n';
}

bool word_wrapped(const field_rec& field) {
    const std::optional<reference_rec> reference = ref_resolve(field.number());
    return reference && reference->is_word_wrapped();
}

// The record of the field's table view when a change of it is to be tracked; null otherwise.
tm_table_view_rec* tracked_record(const field_rec& field, bool own_transaction) {
    if (!field.table_view) return nullptr;
    tm_table_view_rec* const record = tv_record_of_object(*field.table_view);
    if (!record || !record->updatable || record->select_mode != SelectMode::update) return nullptr;
    if (!tm_item_text(field, DM_COLUMN)) return nullptr;
    const tm_context_rec* const transaction = own_transaction ? record->transaction : tm_current();
    if (!transaction || (transaction->mode != TM_NEW_MODE && transaction->mode != TM_UPDATE_MODE)) return nullptr;
    if (!yes_or_absent_no(tm_item_text(field, DM_ININSERT)) && !yes_or_absent_no(tm_item_text(field, DM_INUPDATE))) {
        return nullptr;
    }
    return record;
}

void field_changed(field_rec& field, int occurrence, bool own_transaction) {
    tm_table_view_rec* const record = tracked_record(field, own_transaction);
    if (!record) return;
    if (word_wrapped(field)) occurrence = 1;
    if (record->images.live(occurrence)) {
        bi_mark_changed(*record, occurrence);
        return;
    }
    // The old values are read in the record's own transaction.
    tm_context_rec* const previous = tm_current();
    if (own_transaction && record->transaction) tm_set_current(record->transaction);
    save_bi(*record, occurrence);
    bi_mark_changed(*record, occurrence);
    tm_set_current(previous);
}

// The occurrences of the record's child table views follow their parents' rows. A child of a deleted row names the
// deletion number that the row received, or none (0) when the row held none of the database's rows.
void shift_children(const tm_table_view_rec& record, int at, int count, const std::vector<std::int32_t>& numbers) {
    const int rows = count < 0 ? -count : count;
    for (tm_table_view_rec* const child : tv_child_records(record)) {
        int& parenting = child->parenting_occurrence;
        if (parenting < at) continue;
        if (count > 0 || parenting >= at + rows) {
            parenting += count;
        } else {
            parenting = -numbers[static_cast<std::size_t>(parenting - at)];
        }
    }
}

// Clears the word-wrapped arrays of the field's server view before rows are deleted from it.
void clear_wrapped_arrays(const field_rec& field) {
    if (!field.table_view) return;
    const tm_table_view_rec* const record = tv_record_of_object(*field.table_view);
    if (!record || !record->server_view) return;
    const int use = column_usage(field, record->updatable);
    if (use == 0 || use == 4) return;
    const tm_context_rec* const transaction = record->transaction;
    if (!transaction) return;
    for (const std::unique_ptr<tm_table_view_rec>& member : transaction->table_views) {
        if (member->server_view != record->server_view || !member->object) continue;
        for (field_rec* const widget : member->object->members) {
            const int widget_use = column_usage(*widget, member->updatable);
            if (word_wrapped(*widget) && widget_use != 0 && widget_use != 4) sm_clear_array(widget->number());
        }
    }
}

int rows_moved(int count, field_rec& field, int occurrence) {
    tracking.on = count == 0;
    if (count == 0) return 0;
    const int mode = current_mode();
    if (mode != TM_UPDATE_MODE && mode != TM_NEW_MODE) return 0;
    if (sm_tm_synchronization(-1) == 1 && count < 0 && !word_wrapped(field) && field.elements.size() == 1) {
        clear_wrapped_arrays(field);
    }
    std::vector<field_rec*> fields{&field};
    if (const sync_group_rec* const group = fld_sync_group_of(field)) {
        for (const std::unique_ptr<field_rec>& other : field.owner->fields) {
            if (other.get() != &field && fld_sync_group_of(*other) == group) fields.push_back(other.get());
        }
    }
    std::vector<const table_view_rec*> handled;
    for (field_rec* const moved : fields) {
        const table_view_rec* const view = moved->table_view;
        if (!view || std::find(handled.begin(), handled.end(), view) != handled.end()) continue;
        handled.push_back(view);
        if (tm_table_view_rec* const record = tv_record_of_object(*view)) tm_rows_moved(*record, occurrence, count);
    }
    return 0;
}

// After a sort: images and fetched ranges take the rows' new occurrences.
void rows_sorted(const sort_descriptor_rec& sort, bool ascending) {
    if (!sort.field) return;
    field_rec& field = const_cast<field_rec&>(*sort.field);
    tm_table_view_rec* const record = tracked_record(field, true);
    if (!record) return;
    // One sort of several synchronised arrays is handled once, for the first selected widget.
    const auto first = std::find_if(record->select_list.begin(), record->select_list.end(),
                                    [](const tv_column_rec& entry) { return entry.flags.has(ColumnFlag::widget); });
    if (first == record->select_list.end() || first->widget != tm_member_name(field)) return;
    const int count = static_cast<int>(sort.ascending.size());
    if (count < 2) return;
    std::vector<int> new_of(static_cast<std::size_t>(count) + 1, 0);
    for (int i = 0; i < count; ++i) {
        const int old = sort.ascending[static_cast<std::size_t>(i)] + 1;
        if (old >= 1 && old <= count) new_of[static_cast<std::size_t>(old)] = ascending ? i + 1 : count - i;
    }
    bi_rows_reordered(*record, new_of, count);
}

bool refused_commit_stands(const void* connection) {
    const auto* const record = static_cast<const connection_rec*>(connection);
    return dm_odb_refused_commit_stands(record) || dm_kdb_keeps_refused_transaction(record);
}

void transaction_ended(TransactionEnd how, const void* connection) {
    if (how == TransactionEnd::autocommit_on && writes_wait_for_commit()) return;
    // A commit refused with its transaction standing ends nothing: what saves of one table view wrote still waits for
    // the next commit, which may commit it, or a rollback. A save, though, is refused, and rolls back.
    if (how == TransactionEnd::commit_refused && !tm_command.saving && refused_commit_stands(connection)) return;
    hear_transaction_end_during_save(how, connection);
    bi_transaction_ended(connection, [&](const tm_context_rec&, std::string_view cursor) {
        return commits_saves_of(cursor, how, connection);
    });
    hear_images_given_back_during_save(connection);
}

const screen_rec* screen_of_data(DatabaseEvent event, const void* data) {
    if (!data) return current_screen;
    if (event == DatabaseEvent::rows_sorting) {
        const sort_descriptor_rec* const sort = static_cast<const sort_descriptor_rec*>(data);
        return sort->field ? sort->field->owner : current_screen;
    }
    if (event == DatabaseEvent::text_changing || event == DatabaseEvent::occurrences_moved ||
        event == DatabaseEvent::may_edit_rows) {
        const element_rec* const element = static_cast<const element_rec*>(data);
        return element->field ? element->field->owner : current_screen;
    }
    return current_screen;
}

int notice(DatabaseEvent event, int value, int field_number, int occurrence, const void* data) {
    switch (event) {
        case DatabaseEvent::connected: dm_update_connection_menu(ConnectionEvent::connected); return 0;
        case DatabaseEvent::disconnected:
            // A driver whose close rolled back, or whose commit at the close failed, has said so already; whatever
            // is left, the close committed.
            hear_transaction_end_during_save(TransactionEnd::committed, data);
            bi_transaction_ended(data, true);
            dm_update_connection_menu(ConnectionEvent::closed);
            return 0;
        case DatabaseEvent::transaction_ended: transaction_ended(static_cast<TransactionEnd>(value), data); return 0;
        case DatabaseEvent::rows_changed:
            hear_rows_changed_during_save(value, *static_cast<const ChangedRows*>(data));
            return 0;
        case DatabaseEvent::statement_run: hear_statement_run(data); return 0;
        case DatabaseEvent::is_only_listing: return dm_tm_listing_sql();
        case DatabaseEvent::register_java:
            return tm_java_natives_hook ? tm_java_natives_hook(const_cast<void*>(data)) : -1;
        case DatabaseEvent::rows_sorted: tracking.on = value != 0; return 0;
        default: break;
    }
    const bool previous_tracking = tracking.on;
    screen_rec* const screen = const_cast<screen_rec*>(screen_of_data(event, data));
    if (!screen || screen->table_views.empty()) {
        // A sort on a screen without table views still hands the switch back.
        if (event == DatabaseEvent::rows_sorting) {
            tracking.on = false;
            return previous_tracking ? 1 : 0;
        }
        return 0;
    }
    screen_rec* const saved_screen = current_screen;
    const ScreenHandle saved_handle = saved_screen ? saved_screen->handle : no_screen_handle;
    current_screen = screen;
    int result = 0;
    switch (event) {
        case DatabaseEvent::text_changing: {
            const element_rec* const element = static_cast<const element_rec*>(data);
            field_rec* const field = element && element->field ? element->field : screen->field(field_number);
            if (!tracking.on) break;
            tracking.on = false;
            if (field) field_changed(*field, occurrence, true);
            tracking.on = true;
            break;
        }
        case DatabaseEvent::typing:
            if (tracking.on && screen->current_element && screen->current_element->field) {
                const element_rec& element = *screen->current_element;
                tracking.on = false;
                field_changed(*element.field, fld_occurrence_of_element(element), false);
                tracking.on = previous_tracking;
            }
            break;
        case DatabaseEvent::count_cut:
            if (value == 0 && field_number == 0 && occurrence == 0) {
                tracking.suspended = !tracking.suspended;
            } else if (!tracking.suspended && tracking.on) {
                if (field_rec* const field = screen->field(field_number)) {
                    tracking.on = false;
                    for (int at = occurrence + 1; at <= occurrence + value; ++at) field_changed(*field, at, false);
                    tracking.on = previous_tracking;
                }
            }
            break;
        case DatabaseEvent::occurrences_moved: {
            const element_rec* const element = static_cast<const element_rec*>(data);
            field_rec* const field = element && element->field ? element->field : screen->field(field_number);
            if (value == 0) {
                tracking.on = true;
            } else if (field) {
                result = rows_moved(value, *field, occurrence);
            }
            break;
        }
        case DatabaseEvent::screen_event: sm_tm_scr_func(value); break;
        case DatabaseEvent::validate_field:
            if (const field_rec* const field = screen->field(field_number);
                field && field->widget_kind != WidgetKind::link && tm_field_validation_hook) {
                result = tm_field_validation_hook(field_number, occurrence, value);
            }
            break;
        case DatabaseEvent::may_edit_rows: result = current_mode() == TM_UPDATE_MODE ? 1 : 0; break;
        case DatabaseEvent::field_event: dm_set_ptocc(field_number, nullptr, occurrence, value); break;
        case DatabaseEvent::menu_bar_changed: result = tm_apply_menu_styles(); break;
        case DatabaseEvent::rows_sorting:
            result = previous_tracking ? 1 : 0;
            tracking.on = false;
            rows_sorted(*static_cast<const sort_descriptor_rec*>(data), field_number != 0);
            break;
        default: break;
    }
    if (tracking.closed_by_screen_function) {
        tracking.closed_by_screen_function = false;
    } else {
        current_screen = find_screen(saved_handle);
    }
    return result;
}

int run_command(const std::string& text) { return sm_tm_command(text.c_str()); }

}  // namespace

void tm_rows_moved(tm_table_view_rec& record, int at, int count) {
    if (!record.updatable || record.select_mode != SelectMode::update) return;
    if (count > 0) {
        bi_rows_inserted(record, at, count);
        shift_children(record, at, count, {});
    } else {
        shift_children(record, at, count, bi_rows_deleted(record, at, -count));
    }
}

void tm_rows_given_row_above(tm_table_view_rec& record) {
    int last = 0;
    for (const auto& [serial, image] : record.images) {
        (void)serial;
        if (image.status != BI_DELETED) last = std::max(last, image.occurrence);
    }
    for (const bi_range_rec& range : record.images.ranges) last = std::max(last, range.last);
    if (last > 0) tm_rows_moved(record, 1, -last);
    bi_follow_row_above(record);
}

void tm_hooks_install(bool install) {
    database_hook = install ? notice : nullptr;
    tracking = {};
}

bool tm_tracking() { return tracking.on; }

bool tm_set_tracking(bool on) { return std::exchange(tracking.on, on); }

}  // namespace kov

using namespace kov;

int sm_tm_scr_func(int flags) {
    constexpr const char* caller = "mkitso: sm_tm_scr_func";
    screen_rec* const screen = current_screen;
    if (!screen || screen->table_views.empty()) return 0;
    if (const std::optional<std::string> root = screen_prop_text(*screen, DM_ROOT); root && *root == "-none-") return 0;
    const ScreenHandle handle = screen->handle;
    const std::string name = tm_default_transaction_name(*screen);
    const auto report = [&](int code) {
        const std::string text = tm_error_text(code).value_or("");
        sm_tm_error(caller, text.c_str(), nullptr, 400);
    };
    switch (flags & (K_ENTRY | K_EXIT | K_EXPOSE)) {
        case K_ENTRY:
            if (tm_command.in_progress) {
                report(DM_TM_ERR_IN_PROGRESS);
            } else {
                run_command("start " + name);
            }
            break;
        case K_EXIT:
            for (;;) {
                tm_context_rec* found = sm_tm_find_transaction(name);
                if (!found) {
                    for (const auto& transaction : tm_transactions()) {
                        if (transaction->screen == handle) found = transaction.get();
                    }
                }
                if (!found) break;
                if (tm_command.in_progress) {
                    report(DM_TM_ERR_IN_PROGRESS);
                    break;
                }
                const std::string own = found->name;
                int changed = 0;
                if (tm_current() != found) changed = run_command("change " + own);
                if (changed == 0 || changed == DM_TM_ERR_NO_TRANSACTION) run_command("finish");
                if (sm_tm_find_transaction(own)) break;
            }
            break;
        case K_ENTRY | K_EXPOSE: {
            tm_context_rec* const found = sm_tm_find_transaction(name);
            if (!found || tm_current() == found) break;
            if (tm_command.in_progress) {
                report(DM_TM_ERR_IN_PROGRESS);
            } else if (run_command("change " + name) == 0) {
                tm_apply_menu_styles();
            }
            break;
        }
        default: break;
    }
    if (!find_screen(handle)) tracking.closed_by_screen_function = true;
    return 0;
}
