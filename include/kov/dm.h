/* The database manager: engines, connections, cursors and the statements that run on them. */
#pragma once

#include <kov/api.h>
#include <kov/messages.h>

/* Statements. Each answers 0; -1 after an error that no handler took; or a handler's result. The statement's own code,
   0 or a message number, is left in @dmretcode. */

KOV_API int dm_dbms(const char* statement);
KOV_API int dm_sql(const char* statement);
/* The same without colon expansion. */
KOV_API int dm_dbms_noexp(const char* statement);
KOV_API int dm_sql_noexp(const char* statement);

/* The statement in progress with its passwords masked, or an empty text. Copy it to keep it. */
KOV_API const char* dm_getdbitext(void);

/* Told of every statement as it ends. `cursor_statement` is null unless the statement had a CURSOR prefix. */
typedef void (*dm_event_function)(const char* name, const char* statement, const char* cursor_statement,
                                  int milliseconds);
/* Names the installed prototyped function that is the dm_event_function; empty for none. 0, or -1 when unknown. */
KOV_API int dm_set_onevent(const char* name);

/* Engines. Here and below an empty name means the current one. */

/* A driver's one entry point; see <kov/dm_driver.h>. */
typedef int (*support_routine)(int operation);

/* The case of fetched column names. */
enum dm_case_handling {
    DM_DEFAULT_CASE = 0,
    DM_PRESERVE_CASE = 1,
    DM_FORCE_TO_LOWER_CASE = 2,
    DM_FORCE_TO_UPPER_CASE = 3
};

/* Registers an engine. The low four bits of `flags` are a dm_case_handling; the other bits and `arguments` are for the
   driver. The first engine becomes the current one. 0 or a message number. */
KOV_API int dm_init(const char* name, support_routine routine, int flags, const char* arguments);
/* Closes and removes an engine, or for an empty name every engine. 0, or -1 when there is none of that name. */
KOV_API int dm_reset(const char* name);
KOV_API int dm_is_engine(const char* name);

/* Setting answers 0 and getting the value. DM_ABORTED when the driver has no such option; DM_NODATABASE for an unknown
   engine; -1 for an unknown connection. */
KOV_API int dm_set_driver_option(const char* engine, const char* option, int value);
KOV_API int dm_get_driver_option(const char* engine, const char* option);
KOV_API int dm_set_connection_option(const char* connection, const char* option, int value);
KOV_API int dm_get_connection_option(const char* connection, const char* option);

/* A switch that is kept for the application; it starts on when the environment has DMTRACEIMPORT. */
KOV_API int dm_get_trace_import(void);
KOV_API int dm_set_trace_import(int on);

/* Connections and cursors. */

KOV_API int dm_is_connection(const char* name);
KOV_API int dm_is_cursor(const char* name);
/* The name of a cursor's connection (for an empty name: of the default connection) or engine; empty without one. */
KOV_API const char* dm_cursor_connection(const char* cursor);
KOV_API const char* dm_cursor_engine(const char* cursor);
/* 1 when the cursor belongs to the current engine's default connection. */
KOV_API int dm_cursor_consistent(const char* cursor);

/* How many closed connections stay open for reuse. A negative size only asks. Answers the size. */
KOV_API int dm_set_conn_pool_size(int size);

enum dm_handle_result {
    DM_HANDLE_COPIED = 0,
    DM_HANDLE_NO_BUFFER = -1,
    DM_HANDLE_UNKNOWN_NAME = -2,
    DM_HANDLE_NONE = -3,
    DM_HANDLE_WRONG_SIZE = -4
};
/* Copy the driver's native handle, which must be `size` bytes long, into the buffer. */
KOV_API int dm_get_db_conn_handle(const char* connection, void* buffer, int size);
KOV_API int dm_get_db_handle(const char* connection, void* buffer, int size);
KOV_API int dm_get_db_cursor_handle(const char* cursor, void* buffer, int size);
