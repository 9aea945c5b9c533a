// The slots through which KPL statements reach the areas above it. A statement whose slot is empty fails.
#pragma once

namespace kov {

enum class DbiRequest {
    run_dbms = 0,      // data: the statement, a char*; a result other than 0 ends the KPL procedure
    run_sql = 1,       // likewise
    expand_value = 2,  // data: the record of a colon-plus expansion
    parse_prefix =
        4,  // data: the statement that the next run request will bring; answers a DbiPrefixAnswer or an error
    shut_down = 6,
    screen_saving = 11,  // with 1 before a screen is saved, and afterwards with what that call answered
    get_property = 25,
    set_property = 26,
    java_natives = 28,
};

enum DbiPrefixAnswer : int {
    dbi_engine_changed = 0,  // colon-plus values must be formatted again, for the other engine
    dbi_prefix_error_ignored = -1,
    dbi_prefix_failed = -2,
    dbi_engine_unchanged = -3,
};

// The database manager's entry.
using DbiHook = int (*)(DbiRequest request, int number, void* data);
inline DbiHook dbi_hook = nullptr;

// The statements receive_args and return_args. They answer 1 when an incoming COM call took the list of variables.
inline int (*com_receive_args_hook)(const char* list) = nullptr;
inline int (*com_return_args_hook)(const char* list) = nullptr;

}  // namespace kov
