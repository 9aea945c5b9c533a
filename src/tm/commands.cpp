// sm_tm_command: the one entry that drives a transaction. A command is checked against the transaction's mode and
// becomes an ordered series of events raised over the table views that its scope selects.
#include <array>
#include <string>

#include <kov/dialogs.h>
#include <kov/dm_driver.h>
#include <kov/ldb.h>
#include <kov/tm.h>

#include "dm/tokens.h"
#include "kpl/trace/trace_hook.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/messages.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "screen/help/zoom.h"
#include "screen/windows/screen_entry.h"
#include "tm/engine_models.h"
#include "tm/errors.h"
#include "tm/events.h"
#include "tm/state.h"
#include "tm/styles.h"
#include "tm/walks.h"

namespace kov {
namespace {

constexpr const char* command_caller = "tm: sm_tm_command";

constexpr dm_keyword command_table[] = {
    {"CHANGE", TM_CHANGE},
    {"CLEAR", TM_CLEAR},
    {"CLOSE", TM_CLOSE},
    {"CONTINUE", TM_CONTINUE},
    {"CONTINUE_BOTTOM", TM_CONTINUE_BOTTOM},
    {"CONTINUE_DOWN", TM_CONTINUE_DOWN},
    {"CONTINUE_TOP", TM_CONTINUE_TOP},
    {"CONTINUE_UP", TM_CONTINUE_UP},
    {"COPY", TM_COPY},
    {"COPY_FOR_UPDATE", TM_COPY_FOR_UPDATE},
    {"COPY_FOR_VIEW", TM_COPY_FOR_VIEW},
    {"FETCH", TM_FETCH},
    {"FINISH", TM_FINISH},
    {"FORCE_CLOSE", TM_FORCE_CLOSE},
    {"NEW", TM_NEW},
    {"REFRESH", TM_REFRESH},
    {"RELEASE", TM_RELEASE},
    {"SAVE", TM_SAVE},
    {"SELECT", TM_SELECT},
    {"START", TM_START},
    {"VALIDATE_LINK", TM_VAL_LINK},
    {"VIEW", TM_VIEW},
    {"WALK_DELETE", TM_WALK_DELETE},
    {"WALK_INSERT", TM_WALK_INSERT},
    {"WALK_SELECT", TM_WALK_SELECT},
    {"WALK_UPDATE", TM_WALK_UPDATE},
};

constexpr dm_keyword scope_table[] = {
    {"BELOW_TV", TM_BELOW_TV},       {"FETCH_SIMPLE", TM_FETCH_SIMPLE}, {"FETCH_SPECIAL", TM_FETCH_SPECIAL},
    {"SV_ONLY", TM_SV_ONLY},         {"TV_AND_BELOW", TM_TV_AND_BELOW}, {"TV_ONLY", TM_TV_ONLY},
    {"VALIDATE_TV", TM_VALIDATE_TV},
};

constexpr std::array<const char*, 5> mode_names{"INITIAL_MODE", "NEW_MODE", "VIEW_MODE", "UPDATE_OLD_OCC_MODE",
                                                "UPDATE_MODE"};

void note(int message) { sm_tm_msg_error(command_caller, message); }

tm_context_rec* transaction() { return tm_current(); }

int status() {
    const tm_context_rec* const current = tm_current();
    return current ? current->status : 0;
}

void reset_messages(tm_context_rec& current) {
    current.status = 0;
    current.message = 0;
    current.message_text.clear();
    current.flags.clear(TranFlag::emsg_used);
}

// Where a command stands while it runs: what it failed with and what it changed.
struct Run {
    int code = 0;
    int command = 0;
    std::string text;
    int mode = 0;
    bool scope_unknown = false;
    bool changed_mode = false;
    int mode_error = 0;
    int step_result = 0;  // of the close, the save, the walk or the POST_ event
    TransactionOutcome finished;
    bool has_finished = false;
};

bool allowed(int command, int mode, bool has_table_view) {
    const bool initial_new_view_update =
        mode == TM_INITIAL_MODE || mode == TM_NEW_MODE || mode == TM_VIEW_MODE || mode == TM_UPDATE_MODE;
    switch (command) {
        case TM_SELECT:
        case TM_VIEW:
        case TM_CLOSE:
        case TM_CLEAR:
        case TM_FORCE_CLOSE: return initial_new_view_update;
        case TM_NEW: return !has_table_view || mode == TM_NEW_MODE;
        case TM_CONTINUE:
        case TM_CONTINUE_BOTTOM:
        case TM_CONTINUE_DOWN:
        case TM_CONTINUE_TOP:
        case TM_CONTINUE_UP:
            return mode == TM_VIEW_MODE || mode == TM_UPDATE_MODE || (mode == TM_NEW_MODE && has_table_view);
        case TM_FETCH: return mode == TM_VIEW_MODE || mode == TM_UPDATE_MODE;
        case TM_SAVE: return mode == TM_NEW_MODE || mode == TM_UPDATE_MODE;
        default: return true;
    }
}

int set_mode(Run& run, int mode) {
    if (const int failed = sm_tm_set_mode(mode)) {
        run.mode_error = failed;
        return failed;
    }
    return 0;
}

// The mode that a hook chose through TM_VALUE, unless mode changes are suppressed.
int mode_from_value(Run& run) {
    const tm_context_rec* const current = transaction();
    if (!current || current->value == -1 || current->flags.has(TranFlag::suppress_mode_change)) return 0;
    return set_mode(run, current->value);
}

void restore_scope(int scope) {
    if (tm_context_rec* const current = transaction()) current->scope = scope;
}

// Makes the command's table-view word current again after a walk from the root.
void back_to_table_view(int scope) {
    tm_context_rec* const current = transaction();
    if (!current) return;
    if (!tm_command.table_view.empty()) current->current = get_tv(tm_command.table_view);
    current->scope = scope;
}

// The end of a command whose close step was left (TM_EXIT_ACTION): by a failure, which the status holds, or by the
// user's Cancel or a hook's choice. Nothing was closed then, and the changes are still pending, so the command fails
// too, without a message of its own: a caller that took it for done would drop the changes that the user kept.
int left_at_close() {
    if (const int failed = status()) return failed;
    sm_tm_iset(TM_PROPOSE_STATUS, -1);
    return 0;
}

int raise_post(int event) {
    const int walked = do_request(event, WalkKind::server_views);
    return walked != 0 ? walked : status();
}

int run_start(Run& run) {
    if (const int looks = tm_save_field_looks()) return looks == SM_MALLOC ? DM_TM_ERR_MALLOC : DM_TM_ERR_GENERAL;
    std::string_view rest = trim(std::string_view(run.text).substr(std::min(run.text.size(), std::size_t{5})));
    if (rest.empty()) {
        note(DM_BAD_ARGS);
        return DM_TM_ERR_ARGS;
    }
    tm_context_rec* const made = sm_tm_get_transaction(rest);
    if (!made) {
        note(DM_TM_NO_TRANSACTION);
        return DM_TM_ERR_NO_TRANSACTION;
    }
    tm_set_current(made);
    reset_messages(*made);
    made->command_text = run.text;
    if (set_mode(run, TM_INITIAL_MODE)) return run.mode_error;
    const int model = sm_tm_get_model();
    reset_to_root();
    if (tm_context_rec* const current = transaction()) current->command_root = current->root_name;
    if (model == 0) do_request(TM_START, WalkKind::server_views);
    return 0;
}

int run_change(Run& run) {
    std::string_view rest = trim(std::string_view(run.text).substr(std::min(run.text.size(), std::size_t{6})));
    tm_context_rec* const found = sm_tm_find_transaction(rest);
    // One whose screen has closed can never run again: made current, it would leave every later command refused.
    if (!found || !tm_screen_of(*found)) return DM_TM_ERR_NO_TRANSACTION;
    tm_set_current(found);
    found->command_root = found->root_name;
    return sm_tm_modalities_check(apply_mode_protection());
}

int run_finish(Run& run) {
    reset_to_root();
    do_request(TM_FINISH, WalkKind::server_views);
    sm_tm_errorlog(TM_ERR_KEEP, 0, "");
    run.finished = end_transaction();
    run.has_finished = true;
    return 0;
}

// The first step of the commands that fill the arrays anew: group each server view's arrays for scrolling.
int group_arrays(int command) {
    tm_context_rec* const current = transaction();
    const int scope = current ? current->scope : 0;
    reset_to_root();
    if (tm_refuse_rings_across_server_views() != 0) return -1;
    if (sm_tm_synchronization(-1) == 1) {
        tm_command.synchronising = command;
        const int grouped = do_general(0, WalkKind::server_views, walk_plain);
        tm_command.synchronising = 0;
        if (grouped != 0) return grouped;
    }
    back_to_table_view(scope);
    return 0;
}

int run_fill(Run& run) {
    const int command = run.command;
    const bool has_word = !tm_command.table_view.empty();
    if (run.mode == TM_INITIAL_MODE ||
        (run.mode == TM_VIEW_MODE && command != TM_VIEW && command != TM_COPY_FOR_VIEW)) {
        if (const int grouped = group_arrays(command)) return grouped;
    } else if (!has_word) {
        reset_to_root();
    }
    if (run.mode == TM_NEW_MODE || run.mode == TM_UPDATE_OLD_OCC_MODE || run.mode == TM_UPDATE_MODE) {
        tm_context_rec* const current = transaction();
        const int scope = current ? current->scope : 0;
        if (tm_command.validate && current) current->scope = TM_BELOW_TV;
        const int closed = do_close(command);
        if (tm_command.validate) restore_scope(scope);
        if (tm_command.abandon) return left_at_close();
        if (closed != 0) {
            note(DM_TM_CLOSE_ERROR);
            mode_from_value(run);
            run.step_result = closed;
            return closed;
        }
    }
    if (!has_word || run.mode == TM_INITIAL_MODE) {
        int mode = TM_NEW_MODE;
        if (command == TM_SELECT || command == TM_COPY_FOR_UPDATE) mode = TM_UPDATE_MODE;
        if (command == TM_VIEW || command == TM_COPY_FOR_VIEW) mode = TM_VIEW_MODE;
        if (const int failed = set_mode(run, mode)) return failed;
        run.changed_mode = true;
    }
    if (command == TM_SELECT || command == TM_VIEW) {
        tm_command.selecting = true;
        tm_command.first_server_view = true;
        tm_command.counting_select = true;
    }
    if (const int failed = do_request(command + 1, WalkKind::server_views)) return failed;
    int walked = 0;
    if (status() == 0) walked = do_general(command, WalkKind::server_views, do_images);
    const int post = raise_post(command + 2);
    run.step_result = walked != 0 ? walked : post;
    return 0;
}

int run_continue(Run& run) {
    tm_context_rec* current = transaction();
    if (tm_command.table_view.empty()) reset_to_root();
    if (!(current = transaction())) return 0;
    const int scope = current->scope;
    const int closed = do_close(run.command);
    if (tm_command.abandon) return left_at_close();
    if (const int failed = mode_from_value(run)) return failed;
    if (closed != 0) {
        note(DM_TM_CLOSE_ERROR);
        run.step_result = closed;
        return closed;
    }
    tm_command.selecting = true;
    if (scope != TM_BELOW_TV) {
        const int event = run.command == TM_CONTINUE ? TM_FETCH : run.command;
        tm_command.first_server_view = true;
        restore_scope(TM_SV_ONLY);
        int result = for_server_view(-1);
        if (result == 0) {
            result = do_general(event, WalkKind::server_views, do_continue);
            const int restored = for_server_view(-2);
            if (result == 0) result = restored;
        }
        restore_scope(scope);
        if (result != 0) {
            run.step_result = result;
            return result;
        }
        if (tm_command.rows == 0) {
            if (current_mode() == TM_UPDATE_MODE) {
                if (const int failed = reprotect_views(WalkKind::server_views)) {
                    sm_tm_command_errset(command_caller, failed);
                }
            }
            return 0;
        }
    }
    if (scope == TM_SV_ONLY || scope == TM_TV_ONLY) return 0;
    // The table views below follow the rows just fetched: they are selected anew for them.
    restore_scope(TM_BELOW_TV);
    tm_command.counting_select = true;
    const int event = current_mode() == TM_UPDATE_MODE ? TM_SELECT : TM_VIEW;
    if (const int failed = do_request(event + 1, WalkKind::server_views)) {
        restore_scope(scope);
        return failed;
    }
    int walked = 0;
    if (status() == 0) walked = do_general(event, WalkKind::server_views, do_images);
    const int post = raise_post(event + 2);
    run.step_result = walked != 0 ? walked : post;
    restore_scope(scope);
    return 0;
}

int run_close(Run& run) {
    const bool has_word = !tm_command.table_view.empty();
    if (!has_word) reset_to_root();
    const int closed = do_close(run.command);
    if (tm_command.abandon) return left_at_close();
    if (closed != 0) {
        // A close whose save or discard failed leaves the changes pending in their mode, as the other commands'
        // close does: they can be corrected and saved, or closed again. In the initial mode nothing could save them
        // and the next close would drop them without asking.
        note(DM_TM_CLOSE_ERROR);
        run.step_result = closed;
        return mode_from_value(run);
    }
    if (!has_word) return set_mode(run, TM_INITIAL_MODE);
    return mode_from_value(run);
}

int run_save(Run& run) {
    const bool has_word = !tm_command.table_view.empty();
    if (!has_word) reset_to_root();
    // The mode that an earlier command chose (a commit that closed the cursors chooses the initial one) is not this
    // save's: a save that its own check refuses before anything is written keeps the changes in their mode.
    if (tm_context_rec* const current = transaction()) current->value = -1;
    if (const int failed = do_request(TM_PRE_SAVE, WalkKind::server_views)) return failed;
    int saved = 0;
    if (status() == 0) {
        start_save();
        saved = do_save();
    }
    do_request(TM_POST_SAVE, WalkKind::server_views);
    end_transaction_of_save(saved == 0 && status() == 0);
    run.step_result = saved != 0 ? saved : status();
    tm_context_rec* const current = transaction();
    if (current && run.step_result != 0) current->save_count = 0;
    end_save();
    if (current && current->value != -1 && !current->flags.has(TranFlag::suppress_mode_change)) {
        if (set_mode(run, current->value) == 0) run.changed_mode = true;
    } else if (!has_word) {
        if (const int styled = sm_tm_modalities_check(apply_mode_protection())) run.step_result = styled;
    }
    return 0;
}

int run_validate_link(Run&) {
    tm_command.selecting = true;
    tm_context_rec* const current = transaction();
    if (!current || !current->current) return 0;
    const std::string name = current->current->name;
    if (for_server_view(-1) == 0 && sm_tm_trans_model(TM_PRE_VAL_LINK) == 0 && sm_tm_trans_model(TM_VAL_LINK) == 0) {
        if (const tm_table_view_rec* const view = find_tv(name)) tm_command.rows = view->occurrence_count;
    }
    if (tm_context_rec* const now = transaction()) now->current = find_tv(name);
    for_server_view(-2);
    sm_tm_trans_model(TM_POST_VAL_LINK);
    return 0;
}

int run_clear_or_release(Run& run) {
    const bool clearing = run.command == TM_CLEAR;
    if (tm_command.table_view.empty()) reset_to_root();
    if (const int failed = do_request(clearing ? TM_PRE_CLEAR : TM_PRE_RELEASE, WalkKind::server_views)) {
        return failed;
    }
    int walked = 0;
    if (status() == 0) {
        walked = do_general(run.command, WalkKind::server_views, clearing ? do_images : walk_plain);
    }
    const int post = raise_post(clearing ? TM_POST_CLEAR : TM_POST_RELEASE);
    run.step_result = walked != 0 ? walked : post;
    return 0;
}

int run_walk(Run& run) {
    WalkKind kind = WalkKind::server_views;
    switch (run.command) {
        case TM_WALK_DELETE: kind = WalkKind::delete_order; break;
        case TM_WALK_INSERT: kind = WalkKind::insert_order; break;
        case TM_WALK_UPDATE: kind = WalkKind::update_order; break;
        default: break;
    }
    do_general(run.command, kind, walk_plain);
    return 0;
}

int carry_out(Run& run) {
    // Widgets made since the transaction started keep the look they have before it restyles them.
    if (run.command != TM_START && tm_save_field_looks() == SM_MALLOC) return DM_TM_ERR_MALLOC;
    switch (run.command) {
        case TM_START: return run_start(run);
        case TM_CHANGE: return run_change(run);
        case TM_FINISH: return run_finish(run);
        case TM_REFRESH: return sm_tm_modalities_check(apply_mode_protection());
        case TM_SELECT:
        case TM_VIEW:
        case TM_NEW:
        case TM_COPY:
        case TM_COPY_FOR_UPDATE:
        case TM_COPY_FOR_VIEW: return run_fill(run);
        case TM_CONTINUE:
        case TM_CONTINUE_BOTTOM:
        case TM_CONTINUE_DOWN:
        case TM_CONTINUE_TOP:
        case TM_CONTINUE_UP: return run_continue(run);
        case TM_FETCH: {
            tm_command.selecting = true;
            if (tm_command.table_view.empty()) {
                note(DM_BAD_ARGS);
                return DM_TM_ERR_ARGS;
            }
            const tm_context_rec* const current = transaction();
            run.step_result = fetcher(current ? current->scope : TM_FETCH_SIMPLE);
            if (const tm_table_view_rec* const view = find_tv(tm_command.table_view)) {
                tm_command.rows = view->occurrence_count;
            }
            return 0;
        }
        case TM_CLOSE:
        case TM_FORCE_CLOSE: return run_close(run);
        case TM_SAVE: return run_save(run);
        case TM_VAL_LINK: return run_validate_link(run);
        case TM_CLEAR:
        case TM_RELEASE: return run_clear_or_release(run);
        default: return run_walk(run);
    }
}

// The checks before a command runs. 0, or the code it fails with.
int check(Run& run) {
    std::string_view cursor = run.text;
    const std::optional<int> code = dm_token_keyword(cursor, command_table);
    if (!code) {
        note(DM_BAD_CMD);
        return DM_TM_ERR_CMD;
    }
    run.command = *code;
    sm_tm_errorlog(TM_ERR_NEW_COMMAND, 0, "");
    tm_command.table_view.clear();
    if (run.command != TM_START && run.command != TM_CHANGE) {
        tm_context_rec* const current = transaction();
        if (!current) {
            note(DM_TM_NO_TRANSACTION);
            return DM_TM_ERR_NO_TRANSACTION;
        }
        if (!current_screen || current->screen != current_screen->handle) {
            note(DM_TM_WRONG_FORM);
            return DM_TM_ERR_WRONG_FORM;
        }
        reset_messages(*current);
        current->command_text = run.text;
        current->command_root = current->root_name;
        current->current_command = run.command;
        current->scope = TM_FETCH_SIMPLE;
        const std::string word(dm_token_name(cursor));
        cursor = trim(cursor);
        if (!word.empty()) {
            current->current = find_tv(word);
            if (!current->current || current->current->name != word) {
                note(DM_BAD_ARGS);
                return DM_TM_ERR_ARGS;
            }
            tm_command.table_view = word;
            current->command_root = word;
            if (!cursor.empty()) {
                const std::optional<int> scope = dm_token_keyword(cursor, scope_table);
                if (!scope || !trim(cursor).empty()) {
                    run.scope_unknown = true;
                    note(DM_BAD_ARGS);
                    return DM_TM_ERR_ARGS;
                }
                current->scope = *scope;
            }
        }
        current->flags.set(TranFlag::full, word.empty());
        if (current->scope == TM_VALIDATE_TV && current->current) {
            tm_command.validate = current->current->server_link == 0;
        }
    }
    run.mode = current_mode();
    tm_command.rows = 0;
    tm_command.counting_select = false;
    tm_command.first_server_view = false;
    if (!allowed(run.command, run.mode, !tm_command.table_view.empty())) return DM_TM_ERR_MODE;
    if (run.command == TM_SELECT && run.mode == TM_VIEW_MODE && !tm_command.table_view.empty()) {
        run.command = TM_VIEW;
    }
    if ((run.command == TM_COPY_FOR_UPDATE || run.command == TM_COPY_FOR_VIEW) && !tm_command.table_view.empty()) {
        note(DM_BAD_CMD);
        return DM_TM_ERR_CMD;
    }
    return 0;
}

std::string message_of(int number) {
    if (number < 0) return tm_error_text(number).value_or("");
    return number > 0 ? std::string(sm_msg_get(number)) : std::string();
}

// The one message of a command that failed its checks: the mode's name, what was wrong, and the command.
std::string composed_message(const Run& run, int code) {
    int message = 0;
    switch (code) {
        case DM_TM_ERR_MODE: message = DM_TM_CMD_MODE; break;
        case DM_TM_ERR_CMD: message = DM_TM_NO_SUCH_CMD; break;
        case DM_TM_ERR_WRONG_FORM: message = DM_TM_WRONG_FORM; break;
        case DM_TM_ERR_ARGS: message = run.scope_unknown ? DM_TM_NO_SUCH_SCOPE : DM_TM_NO_SUCH_TV; break;
        default: return {};
    }
    const std::string mode = code == DM_TM_ERR_MODE && run.mode >= 0 && run.mode < static_cast<int>(mode_names.size())
                                 ? mode_names[static_cast<std::size_t>(run.mode)]
                                 : "";
    const std::string text = sm_msg_get(message);
    std::string command = run.text;
    constexpr std::size_t limit = 250;
    const std::size_t used = mode.size() + text.size() + 2;
    command.resize(used < limit ? std::min(command.size(), limit - used) : 0);
    return mode + " " + text + " " + command;
}

}  // namespace

}  // namespace kov

using namespace kov;

int sm_tm_command(const char* text) try {
    // A command refused while another runs (from one of its hooks) changes nothing of that one's state.
    if (!tm_command.in_progress) tm_command.validate = false;
    if (!current_screen) return -1;
    const ZoomedFieldScope zoom;
    Run run;
    run.text = std::string(trim(text_view(text)));
    trace_transaction(StatementTrace::start, run.text.c_str());
    scr_refill_if_pending(*current_screen);

    int code = 0;
    bool refused_while_running = false;
    bool passed = false;
    // Also when memory runs out inside the command: no later command may be refused as nested.
    const ScopeExit end_of_command([&passed] {
        if (passed) {
            tm_command.in_progress = false;
            tm_command.selecting = false;
            tm_run_drops_at_command_end();
        }
    });
    if (tm_command.in_progress) {
        note(DM_TM_IN_PROGRESS);
        code = DM_TM_ERR_IN_PROGRESS;
        refused_while_running = true;
    } else if ((code = check(run)) == 0) {
        tm_command.in_progress = true;
        ++tm_command.number;
        tm_run_drops_at_command_end();
        tm_command.tables_changed_by_application.clear();
        tm_command.connections_written_by_application.clear();
        passed = true;
        walks_reset();
        code = carry_out(run);
    }

    const bool failed = code != 0 || run.step_result != 0 || run.mode_error != 0;
    if (run.changed_mode && failed && transaction()) {
        if (const int reset = sm_tm_set_mode(TM_INITIAL_MODE)) {
            run.mode_error = reset;
        } else {
            note(DM_TM_INITIAL_MODE);
        }
    }
    if (tm_context_rec* const current = transaction(); current && current->current && !refused_while_running) {
        current->current->occurrence_count = tm_command.rows;
    }
    int working = 0;
    std::string composed;
    if (run.mode_error != 0) {
        sm_tm_command_errset(command_caller, run.mode_error);
    } else if (!passed && !refused_while_running) {
        working = -1;
        composed = composed_message(run, code);
    }
    if (!refused_while_running) {
        tm_command.in_progress = false;
        tm_command.selecting = false;
    }
    if (code != 0 && transaction()) sm_tm_iset(TM_PROPOSE_STATUS, -1);

    int result = 0;
    tm_context_rec* const current = transaction();
    if (run.command == TM_CHANGE) {
        if (code != 0) {
            sm_qui_msg(message_of(code).c_str());
            result = -1;
        }
    } else if (current && run.command != TM_VAL_LINK && !current->flags.has(TranFlag::emsg_used)) {
        const int number = code != 0 ? code : current->message;
        std::string message = !composed.empty()                ? composed
                              : !current->message_text.empty() ? current->message_text
                                                               : message_of(number);
        result = current->status;
        if (result != 0 && !message.empty()) sm_qui_msg(message.c_str());
    } else if (!current) {
        std::string message = composed;
        if (run.has_finished) {
            working = run.finished.status;
            code = run.finished.message;
            message = run.finished.message_text;
        }
        if (message.empty() && code != 0) {
            if (working == 0) working = code;
            message = message_of(code);
        }
        if (working != 0 && !message.empty()) sm_qui_msg(message.c_str());
        result = working;
    } else {
        result = current->status;
    }
    tm_release_closed_screens();
    trace_transaction(StatementTrace::end, run.text.c_str());
    return result;
}
KOV_BOUNDARY(-1)
