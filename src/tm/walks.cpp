// The request walk and the steps that the transaction commands are made of.
#include "tm/walks.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <kov/dm.h>
#include <kov/fields.h>
#include <kov/tm.h>

#include "dm/statement.h"
#include "fields/field_info.h"
#include "fields/reference.h"
#include "fields/sync_groups.h"
#include "menus/arrays/scroll_rec.h"
#include "objects/application.h"
#include "objects/field.h"
#include "objects/groups.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/messages.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "tm/before_images.h"
#include "tm/common_model.h"
#include "tm/engine_models.h"
#include "tm/errors.h"
#include "tm/events.h"
#include "tm/notifications.h"
#include "tm/properties.h"
#include "tm/state.h"
#include "tm/styles.h"
#include "tm/tree.h"

namespace kov {
namespace {

// What the walks share while a command runs.
struct WalkState {
    std::string saved_server_view;  // whose members an inner walk visits
    int synchronisation = 0;        // arrays grouped for the current server view; -1 once grouping failed
    int skip_depth = -1;            // server views deeper than this had an empty parent and are cleared
    int depth = 0;                  // of the server view last stepped into
    int last_select_count = 0;
    bool single_field_seen = false;
    bool array_seen = false;
    bool pending_fast_clear = false;
    bool clear_no_select = true;
    // The table views whose rows the running save's DELETE, UPDATE and INSERT walks act on; empty outside a save.
    std::vector<const tm_table_view_rec*> saved_views;
    // While the refusals for the rows below are asked ahead of a save (refuse_for_rows_below_ahead): the rows that the
    // save writes, and whether a row visited so far has a DELETE of its own.
    struct {
        int rows_written = 0;
        bool written_before = false;
    } ahead;
};
WalkState walk;

tm_table_view_rec* record() {
    tm_context_rec* const transaction = tm_current();
    return transaction ? transaction->current : nullptr;
}

int status() {
    const tm_context_rec* const transaction = tm_current();
    return transaction ? transaction->status : 0;
}

std::string record_name() {
    const tm_table_view_rec* const current = record();
    return current ? current->name : std::string();
}

bool is_yes(const table_view_rec* view, int number) { return view && tm_is_yes(tv_prop_text(*view, number)); }

int traverse_init(TvWalkList& list, WalkKind kind, const char* caller) {
    const tm_table_view_rec* const start = record();
    if (!start) return 0;
    int error = 0;
    switch (kind) {
        case WalkKind::server_views: error = tv_walk_server_views(list, start->name, start->link); break;
        case WalkKind::server_view_members: error = tv_walk_server_view_members(list, start->name, start->link); break;
        case WalkKind::delete_order:
            error = tv_walk_by_order(list, start->name, start->link, WalkOrder::delete_order);
            break;
        case WalkKind::update_order:
            error = tv_walk_by_order(list, start->name, start->link, WalkOrder::update_order);
            break;
        case WalkKind::insert_order:
            error = tv_walk_by_order(list, start->name, start->link, WalkOrder::insert_order);
            break;
        default:
            sm_tm_msg_error("tm: do_traverse_init", DM_TM_INTERNAL);
            sm_tm_command_errset(caller, -1);
            return -1;
    }
    if (error == 0) return 0;
    const int code = sm_tm_sqlgen_check(error);
    sm_tm_command_errset(caller, code);
    return code;
}

// Makes the next node current; false at the end of the list, where no table view is current.
bool traverse_next(TvWalkList& list, WalkKind kind, int& value) {
    tm_context_rec* const transaction = tm_current();
    if (!transaction) return false;
    const tv_walk_node* const node = list.step();
    if (!node) {
        transaction->current = nullptr;
        return false;
    }
    if (kind == WalkKind::server_views) transaction->server_view = nullptr;
    transaction->current = get_tv(node->name);
    if (!transaction->current) return false;
    sm_tm_set_cur_link(node->link);
    if (kind == WalkKind::server_views) {
        transaction->server_view = transaction->current;
        walk.depth = node->depth;
    }
    value = kind == WalkKind::server_views ? node->depth : kind == WalkKind::server_view_members ? walk.depth : 0;
    return true;
}

bool selects(int scope, bool is_start) {
    switch (scope) {
        case TM_TV_ONLY:
        case TM_SV_ONLY: return is_start;
        case TM_BELOW_TV: return !is_start;
        default: return true;
    }
}

void set_server_view(WalkKind kind, const std::string& node) {
    tm_table_view_rec* const current = record();
    if (!current) return;
    if (kind == WalkKind::server_views) current->server_view = find_tv(node);
    if (kind == WalkKind::server_view_members) current->server_view = find_tv(walk.saved_server_view);
}

// Keeps the position of a walk and puts it back on every way out.
class WalkPosition {
public:
    WalkPosition() : saved_(save_position()) {}
    WalkPosition(const WalkPosition&) = delete;
    WalkPosition& operator=(const WalkPosition&) = delete;
    ~WalkPosition() { restore_position(saved_); }
    const TmPosition& saved() const { return saved_; }

private:
    TmPosition saved_;
};

// The inner walk over the rest of a server view, with the scope BELOW_TV meanwhile.
template <typename Inner>
int over_server_view(const std::string& node, Inner inner) {
    tm_context_rec* const transaction = tm_current();
    if (!transaction) return 0;
    walk.saved_server_view = node;
    const int scope = transaction->scope;
    transaction->scope = TM_BELOW_TV;
    const int result = inner();
    if (tm_context_rec* const now = tm_current()) now->scope = scope;
    return result;
}

// The text that refuses to bring a server view in line with the table view named.
void note_server_view_out_of_line(std::string_view name) {
    const std::string message = sm_msg_get(DM_TM_SYNCH_SV);
    if (message.size() >= 240) return;
    std::string text = message + ": " + std::string(name);
    if (text.size() > 252) text.resize(252);
    sm_tm_command_msgset("tm: sync_array", -1, TM_EMSG, text.c_str());
}

// Whether `lower` hangs below `upper` through links of which one at least is sequential: in another server view.
bool below_across_server_views(const std::unordered_map<std::string, field_rec*>& link_above, std::string_view upper,
                               std::string_view lower) {
    bool sequential = false;
    std::string at(lower);
    for (int depth = 0; depth <= tm_max_walk_depth; ++depth) {
        const auto found = link_above.find(at);
        if (found == link_above.end()) return false;
        const std::optional<std::string> type = link_prop_text(*found->second, DM_LTYPE);
        sequential = sequential || (type && rt_compare_caseless(*type, "seq") == 0);
        at = link_prop_text(*found->second, DM_PTABLE).value_or(std::string());
        if (at == upper) return sequential;
    }
    return false;
}

int sync_array(const tm_table_view_rec* node, bool report) {
    if (!node) {
        walk.single_field_seen = false;
        walk.array_seen = false;
        ldb_copy_all(1);
        return 0;
    }
    const table_view_rec* const view = node->object;
    if (!view) return 0;
    const bool updatable = is_yes(view, DM_UPDATABLE);
    int count = 0;
    int result = 0;
    int last_use = 0;
    for (field_rec* const member : view->members) {
        // A word-wrapped text holds one value in all its occurrences.
        const std::optional<reference_rec> reference = ref_from_field(*member, 1);
        const bool single = fld_max_occurrences(*member) <= 1 || (reference && reference->is_word_wrapped());
        if (single) {
            walk.single_field_seen = true;
            if (walk.array_seen) {
                result = -2;
                break;
            }
            continue;
        }
        last_use = column_usage(*member, updatable);
        if (last_use == 0 || last_use == 4) continue;
        walk.array_seen = true;
        if (walk.single_field_seen) {
            result = -2;
            break;
        }
        if ((result = sync_group_add(*member)) != 0) break;
        ++count;
    }
    if (result == 0) return count;
    if (result == -1) {
        sm_tm_command_msgset("tm: sync_array", -1, TM_EMSG, sm_msg_get(SM_MALLOC));
        return -1;
    }
    if (report && !(last_use == 1 && !updatable)) note_server_view_out_of_line(node->name);
    return -1;
}

// Ties the arrays grouped for one server view together, or drops them after a failure.
void end_sync_group(int result) {
    const int tied = walk.synchronisation > 0 ? ldb_copy_all(result == 0 ? 0 : 1) : ldb_copy_all(1);
    if (tied != 0) {
        sm_tm_command_msgset("tm: do_request", -1, TM_EMSG, sm_msg_get(tied == -1 ? SM_MALLOC : DM_TM_SYNCH_SV));
    }
    walk.synchronisation = 0;
}

// At the end of a save or a close, the table view's images go, but for those of rows whose key the database gave, which
// the form still does not know. Images that a rollback elsewhere gave back stay, with
// the save's rows counted on them. Where the common model did not make the images again (a hook took the save's end,
// or wrote every row itself), rows that wait for the application's commit keep them for its rollback first.
void drop_images(tm_table_view_rec& record) {
    if (images_given_back_during_save(&record)) {
        count_on_images_given_back(record);
        return;
    }
    if (!tm_command.save_is_kept) keep_images_of_waiting_rows(record);
    bi_clear_after_save(record);
}

int walk_over(int event, WalkKind kind, WalkStep step) {
    tm_context_rec* transaction = tm_current();
    if (!transaction || !transaction->current) return 0;
    const char* const caller = step ? "tm: do_general" : "tm: do_request";
    const WalkPosition position;
    const std::string start = position.saved().table_view;
    const int scope = transaction->scope;
    TvWalkList list;
    if (const int error = traverse_init(list, kind, caller)) return error;

    int result = 0;
    int value = 0;
    while (result == 0 && traverse_next(list, kind, value)) {
        const std::string node = record_name();
        const bool is_start = node == start;
        const bool grouping = step && tm_command.synchronising != 0;
        if (selects(scope, is_start)) {
            if (grouping && kind == WalkKind::server_views) sync_array(nullptr, false);
            set_server_view(kind, node);
            if (grouping && walk.synchronisation != -1 &&
                (kind == WalkKind::server_views || kind == WalkKind::server_view_members)) {
                const bool report = tm_command.synchronising != TM_VIEW && tm_command.synchronising != TM_COPY_FOR_VIEW;
                const int grouped = sync_array(record(), report);
                walk.synchronisation = grouped == -1 ? -1 : walk.synchronisation + grouped;
            }
            if (step) {
                result = status();
                if (result == 0) result = step(event, kind, value);
            } else {
                if (event == TM_PRE_SELECT || event == TM_PRE_VIEW || event == TM_POST_SELECT ||
                    event == TM_POST_VIEW) {
                    const bool pre = event == TM_PRE_SELECT || event == TM_PRE_VIEW;
                    if (tv_mode_save(pre ? -1 : -2) != 0) {
                        result = sm_tm_command_errset(caller, -1);
                        break;
                    }
                }
                const bool ends_save = event == TM_POST_SAVE || event == TM_POST_CLOSE;
                if (ends_save && tm_command.saving) tm_command.save_is_ending = true;
                const int dispatched = sm_tm_trans_model(event);
                // Where a hook took the save's end, its transaction is ended here, before the images go: a commit
                // that the server refuses leaves the changes pending, to be saved again. The rows below that the
                // database saw to follow the form first.
                const int ended = ends_save ? end_transaction_of_save(dispatched == 0) : 0;
                if (ends_save) tm_follow_rows_seen_to_at_save_end(dispatched == 0 && ended == 0 && !tm_command.abandon);
                tm_table_view_rec* const now = find_tv(node);
                if (ends_save && dispatched == 0 && ended == 0 && !tm_command.abandon && now) drop_images(*now);
                if (event == TM_POST_CLOSE && now && now->object && !tm_command.table_view.empty() &&
                    current_mode() == TM_UPDATE_MODE) {
                    if (const int styled =
                            sm_tm_modalities_check(tm_apply_tv_styles(TM_UPDATE_MODE, now->object, 0, 0))) {
                        result = sm_tm_command_errset(caller, styled);
                        break;
                    }
                }
            }
        }
        // The rest of this server view; under BELOW_TV the starting table view's whole server view stays out.
        if (result == 0 && kind == WalkKind::server_views && scope != TM_TV_ONLY &&
            !(scope == TM_BELOW_TV && is_start) && find_tv(node)) {
            if ((transaction = tm_current())) transaction->current = find_tv(node);
            result = over_server_view(node, [&] { return walk_over(event, WalkKind::server_view_members, step); });
        }
        if (grouping && kind == WalkKind::server_views && selects(scope, is_start)) end_sync_group(result);
        if ((scope == TM_TV_ONLY || scope == TM_SV_ONLY) && is_start) break;
        if (!(transaction = tm_current())) break;
    }
    return step ? result : (result < 0 ? result : 0);
}

void apply_tv_update_styles(const tm_table_view_rec& view, int& last_widget, int& first_range) {
    if (!view.object) return;
    last_widget = tm_apply_tv_styles(TM_UPDATE_MODE, view.object, 0, 0);
    for (const bi_range_rec& range : view.images.ranges) {
        const int styled =
            tm_apply_tv_styles(TM_UPDATE_OLD_OCC_MODE, view.object, range.first, range.last - range.first + 1);
        if (styled != 0 && first_range == 0) first_range = styled;
    }
}

int copy_images_protect(int first, int count) {
    tm_table_view_rec* const current = record();
    if (!current || current_mode() != TM_UPDATE_MODE) return 0;
    current->occurrence = first;
    current->occurrence_count = count;
    if (const int copied = sm_bi_copy()) return copied;
    if (!current->object) return 0;
    tm_apply_tv_styles(TM_UPDATE_MODE, current->object, 0, 0);
    return sm_tm_modalities_check(tm_apply_tv_styles(TM_UPDATE_OLD_OCC_MODE, current->object, first, count));
}

int close_step(int event, WalkKind, int) {
    const tm_context_rec* const transaction = tm_current();
    if (!transaction || transaction->value != 0) return status();
    sm_tm_trans_model(event);
    return status();
}

int do_decide2(int event, WalkKind, int) {
    constexpr const char* caller = "tm: do_decide2";
    tm_context_rec* const transaction = tm_current();
    if (!transaction || transaction->value != 0 || transaction->query_action != 0) return status();
    tm_table_view_rec* const current = record();
    const std::optional<std::string> walk_name = bi_delta_open();
    if (!walk_name || !current) return sm_tm_command_errset(caller, -1);
    bool changed = false;
    for (int occurrence = bi_delta_next(*walk_name); occurrence > 0; occurrence = bi_delta_next(*walk_name)) {
        current->occurrence = occurrence;
        const int comparison = sm_bi_compare();
        if (comparison == -1) {
            bi_delta_close(*walk_name);
            return sm_tm_command_errset(caller, -1);
        }
        if (comparison != 0) {
            changed = true;
            break;
        }
    }
    bi_delta_close(*walk_name);
    if (!changed) {
        const int deleted = bi_deleted_count();
        if (deleted < 0) return sm_tm_command_errset(caller, deleted);
        changed = deleted > 0;
    }
    if (changed) sm_tm_trans_model(event);
    return status();
}

int do_updates(int event, WalkKind, int) {
    constexpr const char* caller = "tm: do_updates";
    const std::string name = record_name();
    const std::optional<std::string> walk_name = bi_delta_open();
    if (!walk_name) return sm_tm_command_errset(caller, -1);
    int result = 0;
    int count = 0;
    for (int occurrence = bi_delta_next(*walk_name); result == 0 && occurrence > 0;
         occurrence = bi_delta_next(*walk_name)) {
        tm_context_rec* const transaction = tm_current();
        tm_table_view_rec* const current = find_tv(name);
        if (!transaction || !current) break;
        transaction->current = current;
        current->occurrence = occurrence;
        const int comparison = sm_bi_compare();
        if (comparison == -1) {
            result = sm_tm_command_errset(caller, -1);
            break;
        }
        if (comparison == 0) continue;
        transaction->occurrence_type = comparison;
        tm_command.row_sends_nothing = false;
        const std::uint64_t since = dm_statements_begun();
        result = sm_tm_trans_model(event);
        // A row is saved by what is sent for it: a row that the model had nothing to write for is not, unless a hook
        // wrote its table meanwhile. A changed key counts once, in the UPDATE walk, whether it is saved as an UPDATE
        // or a DELETE and an INSERT.
        const bool sent = !tm_command.row_sends_nothing || tm_command.row_change_statement > since;
        if (result == 0 && sent &&
            ((event == TM_UPDATE && comparison != BI_INSERTED && comparison != BI_DELETED) ||
             (event == TM_INSERT && comparison == BI_INSERTED))) {
            ++count;
        }
    }
    bi_delta_close(*walk_name);
    if (tm_context_rec* const transaction = tm_current(); transaction && event != TM_DELETE) {
        transaction->save_count += count;
    }
    return result;
}

int do_deletes(int event, WalkKind kind, int depth) {
    const int deleted = bi_deleted_count();
    int result = 0;
    int visited = 0;
    const std::string name = record_name();
    for (int k = deleted; k >= 1 && result == 0; --k) {
        tm_context_rec* const transaction = tm_current();
        tm_table_view_rec* const current = find_tv(name);
        if (!transaction || !current) break;
        transaction->current = current;
        current->occurrence = -k;
        transaction->occurrence_type = sm_bi_compare();
        ++visited;
        result = sm_tm_trans_model(event);
    }
    if (tm_context_rec* const transaction = tm_current()) transaction->save_count += visited;
    if (result != 0) return result;
    return do_updates(event, kind, depth);
}

// The rows that the save's DELETE walk visits at the current table view, deleted ones first, in the order in which
// do_deletes and do_updates visit them: each made current, with its comparison, and handed to `visit` where the save
// writes something of it, until `visit` answers true. Whether one did; a walk of the images that cannot be opened is
// recorded as do_updates records it, and counts as one.
bool any_row_to_save(const std::function<bool()>& visit) {
    const std::string name = record_name();
    const auto visited = [&](int occurrence) {
        tm_context_rec* const transaction = tm_current();
        tm_table_view_rec* const current = find_tv(name);
        if (!transaction || !current) return false;
        transaction->current = current;
        current->occurrence = occurrence;
        transaction->occurrence_type = sm_bi_compare();
        return transaction->occurrence_type > 0 && visit();
    };
    for (int k = bi_deleted_count(); k >= 1; --k) {
        if (visited(-k)) return true;
    }
    const std::optional<std::string> walk_name = bi_delta_open();
    if (!walk_name) {
        sm_tm_command_errset("tm: do_updates", -1);
        return true;
    }
    bool found = false;
    for (int occurrence = bi_delta_next(*walk_name); !found && occurrence > 0; occurrence = bi_delta_next(*walk_name))
        found = visited(occurrence);
    bi_delta_close(*walk_name);
    return found;
}

// Whether the save writes the current row: by its DELETE, its UPDATE or its INSERT.
bool save_writes_row() {
    return save_statement_of(TM_DELETE) != 0 || save_statement_of(TM_UPDATE) != 0 || save_statement_of(TM_INSERT) != 0;
}

int count_rows_to_write(int, WalkKind, int) {
    if (any_row_to_save([] {
            if (save_writes_row()) ++walk.ahead.rows_written;
            return false;
        })) {
        return TM_FAILURE;
    }
    return status();
}

// Where each statement of the save commits as it runs: whether a row that the save's DELETE walk visits at the current
// table view is refused for the rows below it (the refusal recorded). A row of a table view with a hook, which may take
// the row's request over, is left to it where nothing is written before the request at which the manager would refuse
// the row: no row before it in the walk has a DELETE of its own, and, for a row that its UPDATE saves (refused at its
// DELETE request, or at its UPDATE where the hook took that), no other row of the save is written at all. Where the
// hook passes the request on, the row is refused there, before anything is written; elsewhere it is refused here, so
// that a refused save writes nothing.
int refusal_for_rows_below_ahead(int, WalkKind, int) {
    const bool refused = any_row_to_save([] {
        const tm_table_view_rec* const current = record();
        const bool deletes = save_statement_of(TM_DELETE) != 0;
        const bool nothing_written_before = !walk.ahead.written_before && (deletes || walk.ahead.rows_written <= 1);
        const bool left_to_hook = current && !current->hook_name.empty() && nothing_written_before;
        walk.ahead.written_before |= deletes;
        return !left_to_hook && tm_refuses_for_rows_below_ahead();
    });
    return refused ? TM_FAILURE : status();
}

// Asks every row's refusal for the rows below it before the save's first write.
int refuse_for_rows_below_ahead() {
    walk.ahead = {};
    const ScopeExit forget([] { walk.ahead = {}; });
    const int counted = do_general(TM_DELETE, WalkKind::delete_order, count_rows_to_write);
    return counted != 0 ? counted : do_general(TM_DELETE, WalkKind::delete_order, refusal_for_rows_below_ahead);
}

}  // namespace

void walks_reset() {
    walk.skip_depth = -1;
    walk.synchronisation = 0;
}

int last_select_count() { return walk.last_select_count; }

int do_request(int event, WalkKind kind) { return walk_over(event, kind, nullptr); }

int do_general(int event, WalkKind kind, WalkStep step) { return walk_over(event, kind, step); }

int walk_plain(int event, WalkKind, int) { return event == 0 ? 0 : sm_tm_trans_model(event); }

int do_images(int event, WalkKind kind, int depth) {
    constexpr const char* caller = "tm: do_images";
    tm_context_rec* const transaction = tm_current();
    tm_table_view_rec* current = record();
    if (!transaction || !current) return 0;
    const bool server_walk = kind == WalkKind::server_views;
    int requested = event;
    if (walk.skip_depth != -1) {
        const bool selecting = event == TM_SELECT || event == TM_VIEW;
        if (selecting && !tm_command.counting_select && (!server_walk || depth > walk.skip_depth)) {
            if (depth > walk.skip_depth) event = TM_CLEAR;
        } else {
            walk.skip_depth = -1;
        }
    }
    const int parenting_before = current->parenting_occurrence;
    current->parenting_occurrence = current->parent ? current->parent->current_occurrence : 0;
    bi_parent_found(*current);
    current->occurrence = 1;
    current->occurrence_count = 0;
    if (event == TM_SELECT || event == TM_VIEW) {
        const tm_table_view_rec* const server_view = current->server_view;
        const tm_table_view_rec* const parent = server_view ? server_view->parent : nullptr;
        if (parent) {
            const int flags = tv_n_occurrence_flags(parent->name, parent->current_occurrence);
            if (flags >= 0 && (flags & PV_BI_EMPTY) && !(flags & PV_BI_FETCHED)) event = TM_CLEAR;
        }
    }
    const std::string name = current->name;
    if (const int dispatched = sm_tm_trans_model(event)) return dispatched;
    current = find_tv(name);
    if (!tm_current() || !current) return status();
    tm_current()->current = current;

    const int count = current->occurrence_count;
    if (tm_command.first_server_view) {
        tm_command.first_server_view = false;
        tm_command.rows = count;
    }
    tm_command.counting_select = false;

    int result = 0;
    if ((event == TM_SELECT || event == TM_VIEW) && server_walk) {
        walk.last_select_count = count;
        if (count == 0 && depth >= 0) {
            walk.skip_depth = depth;
            if (walk.clear_no_select) result = tm_clear_select_members(-1);
        }
    }
    if (result == 0) {
        switch (event) {
            case TM_VIEW:
            case TM_COPY_FOR_VIEW:
                result = bi_enter_view();
                if (result == 0) result = bi_rebuild_view();
                break;
            case TM_CLEAR:
                if (requested == TM_SELECT) {
                    result = sm_bi_initialize();
                    if (result == 0) result = sm_tm_clear(1);
                } else if (requested == TM_VIEW) {
                    result = bi_enter_view();
                    if (result == 0) result = bi_rebuild_view();
                    if (result == 0) result = sm_tm_clear(1);
                } else {
                    if (server_walk) walk.pending_fast_clear = false;
                    result = sm_tm_clear(dm_set_tm_clear_fast(-1) == 1 ? -1 : 0);
                    // A clear that failed emptied no row: the rows still hang under the row they were under.
                    if (current->parenting_occurrence != parenting_before) {
                        if (result == 0) {
                            tm_rows_given_row_above(*current);
                        } else {
                            current->parenting_occurrence = parenting_before;
                        }
                    }
                }
                break;
            case TM_NEW:
                result = sm_bi_initialize();
                if (result == 0) result = sm_tm_clear(1);
                break;
            case TM_COPY: result = bi_copy_all(); break;
            case TM_SELECT:
            case TM_COPY_FOR_UPDATE: {
                int first = 1;
                const tm_table_view_rec* const server_view = current->server_view;
                if (tm_command.validate && server_view && server_view->name == tm_command.table_view) {
                    first = current->parent ? current->parent->current_occurrence : 0;
                } else {
                    result = sm_bi_initialize();
                }
                if (result == 0) {
                    const int rows = event == TM_SELECT ? walk.last_select_count : bi_copy_extent(*current);
                    result = copy_images_protect(first, rows);
                }
                break;
            }
            default: break;
        }
    }
    if (result != 0) sm_tm_command_errset(caller, result);
    return status();
}

int do_continue(int event, WalkKind, int) {
    tm_table_view_rec* current = record();
    if (!current) return 0;
    const std::string name = current->name;
    current->occurrence = 1;
    current->occurrence_count = 0;
    if (const int dispatched = sm_tm_trans_model(event)) return dispatched;
    if (!(current = find_tv(name)) || !tm_current()) return status();
    tm_current()->current = current;
    const int count = current->occurrence_count;
    if (tm_command.first_server_view) {
        tm_command.first_server_view = false;
        tm_command.rows = count;
    }
    if (tm_command.rows == 0) return status();
    int result = 0;
    if (current_mode() == TM_UPDATE_MODE) {
        result = sm_bi_initialize();
        if (result == 0) result = copy_images_protect(1, tm_command.rows);
    } else {
        result = bi_rebuild_view();
    }
    if (result != 0) sm_tm_command_errset("tm: do_continue", result);
    return status();
}

int do_close(int command) {
    constexpr const char* caller = "tm: do_close";
    tm_context_rec* transaction = tm_current();
    tm_command.abandon = false;
    if (!transaction) return 0;
    transaction->value = -1;
    const int mode = transaction->mode;
    if (mode != TM_NEW_MODE && mode != TM_UPDATE_MODE) return 0;

    if (const int failed = do_request(TM_PRE_CLOSE, WalkKind::server_views)) {
        sm_tm_command_errset(caller, failed);
        return status();
    }
    bool failure = false;
    int action = TM_NO_ACTION;
    if (!(transaction = tm_current())) return 0;
    if (transaction->status != 0) {
        action = TM_EXIT_ACTION;
        failure = true;
    } else if (command == TM_FORCE_CLOSE) {
        action = TM_NO_ACTION;
    } else {
        transaction->value = 0;
        if (do_general(TM_CLOSE, WalkKind::server_views, close_step) != 0) {
            action = TM_EXIT_ACTION;
            failure = true;
        } else if ((transaction = tm_current())) {
            action = transaction->value;
        }
        if (!failure && action == TM_NO_ACTION && (transaction = tm_current())) {
            transaction->query_action = 0;
            if (prop_app_in_web()) {
                transaction->query_action = TM_DISCARD_ACTION;
            } else if (do_general(TM_QUERY, WalkKind::server_views, do_decide2) != 0) {
                action = TM_EXIT_ACTION;
                failure = true;
            }
            if (!failure && (transaction = tm_current())) {
                action = transaction->query_action;
                if (action == 0) {
                    action = transaction->value;
                    transaction->query_action = action;
                } else {
                    transaction->value = action;
                }
            }
        }
    }
    switch (action) {
        case TM_NO_ACTION:
        case TM_DISCARD_ACTION:
            if (!failure && command != TM_COPY) do_general(TM_DISCARD, WalkKind::server_views, walk_plain);
            break;
        case TM_SAVE_ACTION:
            if (!failure) {
                start_save();
                do_save();
            }
            break;
        case TM_EXIT_ACTION: tm_command.abandon = true; break;
        default: sm_tm_command_msgset(caller, DM_TM_BAD_CLOSE_ACTION, TM_ERROR, nullptr); break;
    }
    if (!(transaction = tm_current())) {
        end_transaction_of_save(false);
        end_save();
        return 0;
    }
    transaction->value = -1;
    int closing = do_request(TM_POST_CLOSE, WalkKind::server_views);
    end_transaction_of_save(status() == 0);
    end_save();
    if (closing == 0 && !tm_command.abandon && tm_command.table_view.empty() && current_mode() == TM_UPDATE_MODE) {
        closing = sm_tm_modalities_check(tm_apply_mode_styles(TM_UPDATE_MODE));
    }
    if (closing != 0) sm_tm_command_errset(caller, closing);
    if ((transaction = tm_current()) && transaction->status != 0) transaction->save_count = 0;
    return status();
}

// The table views that the ordered walks of a save from the current table view act on, by the scope.
std::vector<const tm_table_view_rec*> views_saved() {
    const tm_table_view_rec* const start = record();
    const tm_context_rec* const transaction = tm_current();
    std::vector<const tm_table_view_rec*> views;
    TvWalkList list;
    if (!start || !transaction || tv_walk_by_order(list, start->name, start->link, WalkOrder::update_order) != 0)
        return views;
    for (const tv_walk_node& node : list.nodes()) {
        if (!selects(transaction->scope, node.name == start->name)) continue;
        if (const tm_table_view_rec* const view = find_tv(node.name)) views.push_back(view);
    }
    return views;
}

int do_save() {
    tm_context_rec* transaction = tm_current();
    if (!transaction) return 0;
    transaction->save_count = 0;
    walk.saved_views = views_saved();
    const ScopeExit forget([] { walk.saved_views.clear(); });
    int result = do_general(TM_SAVE, WalkKind::server_views, walk_plain);
    // A refusal at a row that the walks come to late would leave written what the rows before it wrote, where each
    // statement commits as it runs: every row's refusal for the rows below it is asked before the first is written.
    if (result == 0 && save_commits_as_it_runs()) result = refuse_for_rows_below_ahead();
    if (result == 0) result = do_general(TM_DELETE, WalkKind::delete_order, do_deletes);
    if (result == 0) result = do_general(TM_UPDATE, WalkKind::update_order, do_updates);
    if (result == 0) result = do_general(TM_INSERT, WalkKind::insert_order, do_updates);
    const int ending = do_request(TM_SAVE_ENDING, WalkKind::server_views);
    if (result == 0) result = ending != 0 ? ending : status();
    if ((transaction = tm_current())) {
        if (result != 0) transaction->save_count = 0;
        transaction->value = -1;
    }
    return result;
}

int tm_refuse_rings_across_server_views() {
    const tm_context_rec* const transaction = tm_current();
    const screen_rec* const screen = transaction ? find_screen(transaction->screen) : nullptr;
    if (!screen) return 0;
    std::unordered_map<std::string, field_rec*> link_above;
    for (field_rec* const link : screen_links(*screen)) {
        if (const std::optional<std::string> child = link_prop_text(*link, DM_CHTABLE))
            link_above.emplace(*child, link);
    }
    // The head of a table view's server view: up through its server links.
    const auto head_of = [&](std::string_view name) {
        std::string head(name);
        for (int depth = 0; depth <= tm_max_walk_depth; ++depth) {
            const auto found = link_above.find(head);
            if (found == link_above.end()) break;
            const std::optional<std::string> type = link_prop_text(*found->second, DM_LTYPE);
            if (type && rt_compare_caseless(*type, "seq") == 0) break;
            head = link_prop_text(*found->second, DM_PTABLE).value_or(std::string());
        }
        return head;
    };
    for (const std::unique_ptr<table_view_rec>& view : screen->table_views) {
        for (const field_rec* const member : view->members) {
            if (!member->scroll) continue;
            for (const scroll_rec* const in_ring : scrl_ring(*member->scroll)) {
                const table_view_rec* const other = in_ring->field ? in_ring->field->table_view : nullptr;
                if (!other || other == view.get()) continue;
                const std::string head = head_of(view->object_name());
                const std::string other_head = head_of(other->object_name());
                const std::string_view other_name = other->object_name();
                if (below_across_server_views(link_above, head, other_head) ||
                    below_across_server_views(link_above, other_head, head)) {
                    note_server_view_out_of_line(other_name);
                    return -1;
                }
            }
        }
    }
    return 0;
}

bool tm_save_writes(const tm_table_view_rec& view) {
    return std::ranges::find(walk.saved_views, &view) != walk.saved_views.end();
}

int fetcher(int scope) {
    tm_table_view_rec* current = record();
    if (!current) return 0;
    const std::string name = current->name;
    int first = current->occurrence;
    if (scope == TM_FETCH_SIMPLE) {
        first = 1;
        current->occurrence = 1;
        current->occurrence_count = 0;
    }
    if (const int saved = for_server_view(-1)) return saved;
    if (const int dispatched = sm_tm_trans_model(TM_FETCH)) {
        for_server_view(-2);
        return dispatched;
    }
    current = find_tv(name);
    if (current && tm_current()) {
        tm_current()->current = current;
        if (current->occurrence_count != 0 && current_mode() != TM_VIEW_MODE) {
            current->occurrence = first;
            if (const int copied = for_server_view(TM_FETCH)) {
                for_server_view(-2);
                return sm_tm_command_errset("tm: fetcher", copied);
            }
        }
    }
    if (const int restored = for_server_view(-2)) return restored;
    return status();
}

int for_server_view(int op) {
    if (!record()) return 0;
    const WalkPosition position;
    TvWalkList list;
    if (const int error = traverse_init(list, WalkKind::server_view_members, "tm: for_server_view")) return error;
    int result = 0;
    int value = 0;
    while (result == 0 && traverse_next(list, WalkKind::server_view_members, value)) {
        tm_table_view_rec* const current = record();
        switch (op) {
            case -1:
            case -2: result = tv_mode_save(op); break;
            case TM_FETCH: result = copy_images_protect(current->occurrence, current->occurrence_count); break;
            default: result = -1; break;
        }
    }
    return result;
}

int reprotect_views(WalkKind kind) {
    tm_context_rec* transaction = tm_current();
    if (!transaction || !transaction->current) return 0;
    const WalkPosition position;
    const std::string start = position.saved().table_view;
    const int scope = transaction->scope;
    TvWalkList list;
    if (const int error = traverse_init(list, kind, "tm: reprotect_views")) return error;
    int first_failure = 0;
    int value = 0;
    while (traverse_next(list, kind, value)) {
        const std::string node = record_name();
        const bool is_start = node == start;
        if (!(scope == TM_BELOW_TV && is_start)) {
            int widget = 0;
            if (const tm_table_view_rec* const current = record())
                apply_tv_update_styles(*current, widget, first_failure);
        }
        if (kind == WalkKind::server_views && scope != TM_TV_ONLY) {
            const int inner = over_server_view(node, [] { return reprotect_views(WalkKind::server_view_members); });
            if (inner != 0) {
                if (first_failure == 0) first_failure = inner;
                break;
            }
        }
        if (scope == TM_TV_ONLY && is_start) break;
        if (!(transaction = tm_current())) break;
    }
    return sm_tm_modalities_check(first_failure);
}

int apply_mode_protection() {
    const tm_context_rec* const transaction = tm_current();
    if (!transaction) return 0;
    int result = tm_apply_mode_styles(transaction->mode);
    if (transaction->mode != TM_UPDATE_MODE) return result;
    for (const std::unique_ptr<tm_table_view_rec>& view : transaction->table_views) {
        int widget = 0;
        int first_range = 0;
        apply_tv_update_styles(*view, widget, first_range);
        result = widget != 0 ? widget : first_range;
    }
    return result;
}

}  // namespace kov

using namespace kov;

int sm_tm_clear_no_select(int flag) try {
    const int previous = walk.clear_no_select ? 1 : 0;
    if (flag == 0 || flag == 1) walk.clear_no_select = flag == 1;
    return previous;
}
KOV_BOUNDARY(-1)

int sm_tm_clear(int how) try {
    tm_table_view_rec* const current = record();
    if (!current || !current->object) return 0;
    const SelectMode saved = current->select_mode;
    if (how > 0) current->select_mode = SelectMode::view;
    const std::vector<field_rec*> members = current->object->members;
    const bool updatable = is_yes(current->object, DM_UPDATABLE);
    // Each row's image is taken, keys and all, before any column is emptied: a key the database makes, neither
    // inserted nor updated, would otherwise be blank by the time a written column is cleared.
    const tm_context_rec* const transaction = tm_current();
    if (how <= 0 && current->updatable && current->select_mode == SelectMode::update && transaction &&
        (transaction->mode == TM_UPDATE_MODE || transaction->mode == TM_NEW_MODE)) {
        for (int occurrence = 1, rows = tv_rows_held(*current->object); occurrence <= rows; ++occurrence) {
            if (!current->images.live(occurrence) && save_bi(*current, occurrence) != 0) return -1;
        }
    }
    int result = 0;
    for (field_rec* const member : members) {
        const int use = column_usage(*member, updatable);
        const int number = member->number();
        if (how == -1 && updatable && use != 0 && use != 4) {
            if (!walk.pending_fast_clear) {
                if (sm_clear_array(number) == 0) {
                    walk.pending_fast_clear = true;
                } else {
                    result = -1;
                }
            }
            continue;
        }
        if (sm_1clear_array(number) != 0) result = -1;
    }
    if (tm_table_view_rec* const now = record(); now == current && how > 0) now->select_mode = saved;
    if (result == -1) sm_tm_command_errset("tmsubs: sm_tm_clear", -1);
    return result;
}
KOV_BOUNDARY(-1)
