// The slots through which the transaction manager and the report writer hear of what happens to screens. Both are
// empty until such a component is installed.
#pragma once

#include <string_view>

#include "objects/report_hook.h"

namespace kov {

enum class DatabaseEvent {
    text_changing = 1,      // length, field number, occurrence, element
    typing = 2,             // the current field is about to be edited
    count_cut = 3,          // occurrences lost, field number, new count; all zero afterwards
    occurrences_moved = 4,  // inserted (> 0) or deleted (< 0), field number, occurrence, element; count 0 afterwards
    screen_event = 5,       // K_ flags; the data is the screen's name
    validate_field = 6,     // flags, field number, occurrence, element
    may_edit_rows = 7,      // key, field number, element; 0 refuses
    field_event = 8,        // K_ flags, field number, occurrence
    connected = 9,
    disconnected = 10,  // the data is the connection that was closed, compared only
    menu_bar_changed = 11,
    is_only_listing = 12,  // non-zero: a screen's KPL module must not run
    register_java = 13,
    rows_sorting = 14,  // the answer is handed to `rows_sorted`
    rows_sorted = 15,
    transaction_ended = 16,  // a TransactionEnd; the data is the connection, compared only
    rows_changed = 17,       // a statement changed rows: how many; the data is a ChangedRows
    statement_run = 18,      // the database was asked to run a statement; the data is its connection, compared only
};

// A statement that changed rows, told before its connection's autocommit commits them.
struct ChangedRows {
    const void* connection = nullptr;  // compared only
    std::string_view statement;        // as the driver got it
};

// How the transaction of a connection ended, as the database manager saw it. A commit that the database refused may
// have undone the work, as a rollback does. Switching autocommit on ends it where the connection then commits each
// statement. A statement refused before it reached the driver ends nothing and is not told.
enum class TransactionEnd { rolled_back = 0, committed = 1, autocommit_on = 2, commit_refused = 3 };

using DatabaseHook = int (*)(DatabaseEvent event, int value, int field_number, int occurrence, const void* data);
inline DatabaseHook database_hook = nullptr;
// The Java bridge's slot for DatabaseEvent::register_java, which the transaction manager passes its data to: it
// registers the transaction manager's native methods. The transaction manager answers -1 while it is empty.
inline int (*tm_java_natives_hook)(void* registration) = nullptr;

// The hook's answer, or 0 while the slot is empty.
inline int call_database_hook(DatabaseEvent event, int value = 0, int field_number = 0, int occurrence = 0,
                              const void* data = nullptr) {
    return database_hook ? database_hook(event, value, field_number, occurrence, data) : 0;
}

}  // namespace kov
