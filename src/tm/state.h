// Transactions: the named units of work on a screen, made by START and ended by FINISH, and the state items through
// which hook functions and models read and change them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <kov/tm.h>

#include "objects/screen.h"
#include "runtime/flags.h"
#include "tm/table_view.h"

namespace kov {

struct table_view_rec;

enum class TranFlag : std::uint8_t {
    full = 1,                   // TM_FULL
    emsg_used = 2,              // TM_EMSG_USED: the failure's message has been shown
    suppress_mode_change = 4,   // TM_SUPPRESS_MODE_CHANGE
    xa_transaction_begun = 8,   // TM_XA_TRANSACTION_BEGUN
    server_view_sel_count = 16  // TM_SV_SEL_COUNT
};

inline constexpr int tm_hook_in_use_bits = 0x13;
inline constexpr int tm_previous_hook_in_use_bits = 0x4C;
inline constexpr int tm_no_mode_yet = 5;  // so that the first change to TM_INITIAL_MODE takes effect
inline constexpr std::size_t tm_name_limit = 31;

struct tm_context_rec {
    std::string name;  // TM_TRAN_NAME
    // In the order they were named. Records keep their addresses until released.
    std::vector<std::unique_ptr<tm_table_view_rec>> table_views;
    std::string save_cursor;
    std::string root_name;
    std::string model_name;                    // the default model of its table views
    std::int32_t scope = 0;                    // TM_AT_OR_BELOW
    tm_table_view_rec* server_view = nullptr;  // TM_SV_NAME_CREATE; the first record made until then
    tm_table_view_rec* current = nullptr;      // TM_TV_NAME
    std::int32_t in_use = 0;                   // TM_HOOK_IN_USE and TM_PREVIOUS_HOOK_IN_USE
    std::int32_t query_action = 0;
    std::int32_t status = 0;
    std::int32_t value = 0;
    std::int32_t value2 = 0;
    std::string buffer;
    std::int32_t user_value = 0;
    std::string user_buffer;
    std::int32_t mode = tm_no_mode_yet;
    std::int32_t current_request = 0;
    std::int32_t occurrence_type = 0;
    Flags<TranFlag> flags = TranFlag::full;
    std::int32_t message = 0;
    std::string message_text;
    std::string command_text;  // TM_COMMAND_PARM
    std::int32_t previous_event = 0;
    // The screen that was current when the transaction was made. Once it has closed, the transaction's records are
    // released and its commands refused.
    ScreenHandle screen = no_screen_handle;
    std::int32_t save_count = 0;
    std::int32_t current_command = 0;
    std::string command_root;
};

// The transactions, newest first, and the current one (null when none).
std::vector<std::unique_ptr<tm_context_rec>>& tm_transactions();
tm_context_rec* tm_current();
void tm_set_current(tm_context_rec* transaction);
// The screen of a transaction while it is open; when it has closed, the transaction's records are released first,
// and the save cursor it kept is closed unless a command is running.
screen_rec* tm_screen_of(tm_context_rec& transaction);
// Releases what the transactions of screens that have closed still hold (a screen can close inside a command).
void tm_release_closed_screens();

// START: finds or makes the transaction named by the text's first word, with the root given after it or found from
// the current screen's links. Null after recording the failure.
tm_context_rec* sm_tm_get_transaction(std::string_view text);
// CHANGE: the transaction of that name, or null.
tm_context_rec* sm_tm_find_transaction(std::string_view name);
bool screen_has_transaction(const screen_rec& screen);
// FINISH: releases the current transaction. Answers its status, message and message text.
struct TransactionOutcome {
    std::int32_t status = 0;
    std::int32_t message = 0;
    std::string message_text;
};
TransactionOutcome end_transaction();

// The root table view of the current screen: PR_ROOT, the only table view, or the one root of its links.
std::optional<std::string> find_root_tv();
// The screen's default transaction name: its handle and name, blanks as "_", at most 31 characters.
std::string tm_default_transaction_name(const screen_rec& screen);
// The model name from the screen or the default engine, copied into the current transaction. 0 or -1.
int sm_tm_get_model();

// The current transaction's record of that name, made when missing; null for an empty name or lack of memory.
tm_table_view_rec* get_tv(std::string_view name);
tm_table_view_rec* find_tv(std::string_view name);
void sm_tm_set_cur_link(field_rec* link);

// Where a walk stands, kept by name so that a hook may release or remake the records in between.
struct TmPosition {
    std::string table_view;
    std::int32_t occurrence = 0;
    std::string link;
    std::int32_t scope = 0;
};
TmPosition save_position();
void restore_position(const TmPosition& position);
void reset_to_root();

// Applies the styles of a mode to the current screen: 0 or a message number. Empty until styles are installed.
inline int (*tm_apply_mode_styles_hook)(int mode) = nullptr;

// 0, or a failure code (recorded). Setting applies the mode's styles; deferring only stores the mode.
int sm_tm_set_mode(int mode);
int sm_tm_set_mode_defer(int mode);
int current_mode();
// The current record's select mode: -1 pushes (setting 1), -2 pops, 0 to 2 set. 0 or -1.
int tv_mode_save(int op);
// How a member takes part: 4 or 5 by its synchronization, else 3 update, 2 insert, 1 select, 0.
int column_usage(const field_rec& member, bool updatable);
int continuation_setting();

// The stores behind sm_tm_curinfo_get and sm_tm_curinfo_store.
std::string tm_text_item(int id);
void tm_note_refused(const char* caller, int id);

// The run-wide settings.
struct TmSettings {
    bool synchronization = true;      // SELECT and VIEW tie each server view's arrays into a group
    bool primary_key_update = false;  // a changed key is saved as an UPDATE, else as a DELETE and an INSERT
    std::int32_t cancel_on_discard = 1;
};
inline TmSettings tm_settings;

// Set by the validation lookup while its key-value fetch runs; CONTINUE is then refused on links that are not "seq".
inline bool tm_validation_select_running = false;

// The state of the running command, one for the whole run, since commands do not nest.
struct TmCommandState {
    bool in_progress = false;
    bool selecting = false;  // SELECT, VIEW, FETCH, VALIDATE_LINK and CONTINUE, past their checks
    std::string table_view;  // the command's table-view word
    bool validate = false;
    std::int32_t rows = 0;  // fetched for the first server view
    bool first_server_view = false;
    bool counting_select = false;
    bool abandon = false;            // the close step chose TM_EXIT_ACTION
    bool saving = false;             // a save runs inside SAVE or a close that chose to save
    bool save_is_kept = false;       // the running save committed, or counts on its kept images from here on
    bool save_ends_itself = false;   // the save's own commit or rollback is under way
    bool save_rolled_back = false;   // application code ended the save's transaction without a commit
    bool save_is_written = false;    // past the save's commit, or the point where a save of one table view leaves it
    bool save_is_ending = false;     // every row is walked: the save's end events run
    std::int32_t synchronising = 0;  // the command code while arrays are grouped
    std::uint32_t number = 0;        // counts the commands begun, so that what one did is told from what it does
    // Set by the common model as the row that the save walks has nothing to write and nothing is sent for it (its
    // table view writes no column on update); such a row is not counted as saved.
    bool row_sends_nothing = false;
    // The connection that the save writes on, its engine's default one when it began: compared, and found again among
    // the open connections before it is used.
    const void* save_connection = nullptr;
    std::vector<tm_saved_row_rec> rows_written;    // by the save, since its transaction last ended
    std::vector<tm_saved_row_rec> rows_committed;  // by the save, and committed in the middle of it
    // The statement that last committed the save's transaction in the middle of it, as dm_statements_begun counted it
    // (0: none).
    std::uint64_t commit_statement = 0;
    // The statement that last changed rows of the current row's table on the save's connection, as counted there, and
    // how many it changed and how (EXEC_INSERT, EXEC_UPDATE, or EXEC_DELETE_NBR for a DELETE): a handler that writes
    // the row itself is known by it.
    std::uint64_t row_change_statement = 0;
    std::int32_t row_change_rows = 0;
    std::int32_t row_change_kind = 0;
    std::string row_change_text;
    // The last such statement of each way of writing (insert, update, delete): where a handler wrote the row's table
    // more than once, the row was written by the last statement that wrote as the row asks.
    std::array<std::uint64_t, 3> row_change_statement_by_kind{};
    // The cursors through which those statements ran, as the database manager names them.
    std::string row_change_cursor;
    std::array<std::string, 3> row_change_cursor_by_kind;
    // The same as they stood at the last commit in the middle of the save. A handler that wrote the row's table as the
    // row asks both before its commit and after it leaves in doubt which statement wrote the row: such rows wait for
    // the commit as the later statement's, and once the save's transaction ends without one, the database is asked
    // whether each stayed written.
    std::array<std::uint64_t, 3> row_change_statement_by_kind_at_commit{};
    std::vector<tm_saved_row_rec> rows_in_doubt;
    std::vector<tm_saved_row_rec> rows_to_ask;
    // Records whose kept images a rollback gave back while the save ran: compared, never followed.
    std::vector<const tm_table_view_rec*> given_back;
    // The tables whose rows application code changed while the command ran, unqualified, each with the cursor of its
    // last statement that did, and whether the statements that the manager generates for a save's rows are being
    // executed (they are not application code).
    struct ChangedTable {
        std::string table;
        std::string cursor;
    };
    std::vector<ChangedTable> tables_changed_by_application;
    bool executing_generated = false;
    // While the manager asks the database about rows below a row: the record whose own members a before image bound by
    // the question ("@bi(member)[n]") is read from, whichever record is current; set for the question's time alone.
    const tm_table_view_rec* images_of_members = nullptr;
    // The connections on which application code ran statements while the command ran, any of which may have written:
    // compared, never followed.
    std::vector<const void*> connections_written_by_application;
    // What drops, as the command ends, what it kept for itself alone (tm_drop_at_command_end).
    std::vector<void (*)()> drops_at_end;
};
inline TmCommandState tm_command;

// Has `drop` run as the running command ends (or, asked outside a command, as the next one starts), once however often
// it is asked: what a command learns for itself alone (the looks of its save at the table's keys, how the key columns
// compare, what the save's connection describes) is not kept past it, for application code may change the tables
// between commands.
inline void tm_drop_at_command_end(void (*drop)()) {
    if (std::find(tm_command.drops_at_end.begin(), tm_command.drops_at_end.end(), drop) ==
        tm_command.drops_at_end.end())
        tm_command.drops_at_end.push_back(drop);
}
// Runs and forgets the drops asked for.
inline void tm_run_drops_at_command_end() {
    for (void (*const drop)() : std::exchange(tm_command.drops_at_end, {})) drop();
}

}  // namespace kov
