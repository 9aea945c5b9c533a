/* The transaction manager: transactions on a screen's table views, their events and handlers, before images, the
   transaction properties and the error log. Texts that these functions answer live in scratch buffers: copy them
   before the next ten calls that answer one. */
#pragma once

#include <kov/api.h>

enum {
#define KOV_CONSTANT(name, value) name = (value),
#define KOV_TM_EVENT(name, value) name = (value),
#define KOV_STATEMENT_KIND(name, value)
#include <kov/tm.def>
#undef KOV_STATEMENT_KIND
#undef KOV_TM_EVENT
#undef KOV_CONSTANT
};

/* The kinds of statement of dm_gen_sql_info and dm_exec_sql. */
enum dm_statement_kind {
#define KOV_CONSTANT(name, value)
#define KOV_TM_EVENT(name, value)
#define KOV_STATEMENT_KIND(name, value) name = (value),
#include <kov/tm.def>
#undef KOV_STATEMENT_KIND
#undef KOV_TM_EVENT
#undef KOV_CONSTANT
};

/* Transaction properties: the ids of the property system, and the numbers of sm_tm_prop_get and its relatives. */
enum {
#define KOV_TM_PROPERTY(kpl_name, id, number_name, number) id = 1024 + (number), number_name = (number),
#include <kov/tm_properties.def>
#undef KOV_TM_PROPERTY
};

/* Runs one transaction command ("select", "save orders", "start name root") on the current screen's current
   transaction. 0, or a negative status; a failure shows one message. */
KOV_API int sm_tm_command(const char* text);
/* Clears the arrays of the current table view's members: -1 together with their synchronised arrays, above 0 without
   the clearing counting as a change. 0 or -1. */
KOV_API int sm_tm_clear(int how);
/* Whether a select that brings no rows clears its select members (0 or 1; other values only read). The old value. */
KOV_API int sm_tm_clear_no_select(int flag);
/* Styles follow the transaction's mode while they are enabled. Each answers the previous setting. */
KOV_API int dm_enable_styles(void);
KOV_API int dm_disable_styles(void);

/* Export and import of transaction data. A write function answers the bytes it wrote, a read function the bytes it
   read (0 at the end). Each answers 0, or -1 when there is no transaction or function, or the stream is short or
   damaged; an import does not undo what it applied before a failure. An import into the current transaction (not a
   screen's) also answers -1, changing nothing, where the stream gives before images of a table view that the
   transaction has not built since it started (no mode's command yet). The _fp forms use "export.dat" in the current
   directory, and answer -1 when it cannot be opened or closed. */
typedef int (*sm_tm_write_function)(void* stream, const char* bytes, int count);
typedef int (*sm_tm_read_function)(void* stream, char* buffer, int count);
KOV_API int sm_tm_export_data(void* stream, sm_tm_write_function write, int all);
KOV_API int sm_tm_import_data(void* stream, sm_tm_read_function read);
KOV_API int sm_tm_export_screen_data(void* stream, sm_tm_write_function write, int all);
KOV_API int sm_tm_import_screen_data(void* stream, sm_tm_read_function read);
KOV_API int sm_tm_export_data_fp(void);
KOV_API int sm_tm_import_data_fp(void);
KOV_API int sm_tm_export_screen_data_fp(void);
KOV_API int sm_tm_import_screen_data_fp(void);
/* Every table view of the named server view, or the one named table view. */
KOV_API int sm_tm_export_sv_data_fp(const char* server_view);
KOV_API int sm_tm_import_sv_data_fp(const char* server_view);
KOV_API int sm_tm_export_tv_data_fp(const char* table_view);
KOV_API int sm_tm_import_tv_data_fp(const char* table_view);
/* 1 when the field object was written by the last export while the application ran in a web setting, else 0. */
KOV_API int sm_tm_ap_exported(int field_object);

/* State items (TM_ ids). The integer getter answers 0 without a transaction and -1 for an id that has no integer. */
KOV_API int sm_tm_inquire(int id);
/* 0; -2 when the item did not take the value (a warning is logged); -1 for an id that cannot be set. */
KOV_API int sm_tm_iset(int id, int value);
/* The text of an item; empty without a transaction or when it is 256 characters or longer. */
KOV_API const char* sm_tm_pinquire(int id);
/* Copies a text item into the buffer when it fits `maximum` (negative: any length below 256). 0 or a failure code. */
KOV_API int sm_tm_pcopy(int id, char* buffer, int maximum);
KOV_API int sm_tm_pset(int id, const char* text);
/* Any readable item, for models: a text goes to the buffer (when given) with its length in `value`; one of 256
   characters or more reads as the empty text, as from sm_tm_pinquire. */
KOV_API void sm_tm_curinfo_get(int id, char* buffer, int* value);
KOV_API int sm_tm_curinfo_store(int id, const char* text, int value);

/* Run-time settings. Each answers the setting. */
KOV_API int sm_tm_synchronization(int flag);
KOV_API int sm_tm_update_pkey(void);
/* 0 when CONTINUE may run for the current table view, else -1 (with a message proposed when `report` is not 0). */
KOV_API int sm_tm_continuation_validity(int report);
/* Releases the current transaction's table-view records, closing their select cursors. */
KOV_API int sm_tm_rm_tvlist(void);
/* Values that transaction-model libraries keep by name. The getter answers 0 for an unknown name. */
KOV_API int tm_named_value_get(const char* name);
KOV_API int tm_named_value_set(int value, const char* name);

/* Events and the model-event stack. */
KOV_API int sm_tm_push_model_event(int event);
KOV_API int sm_tm_pop_model_event(void);
KOV_API int sm_tm_clear_model_events(void);
/* The code of an event name in any case; 0 when unknown. */
KOV_API int sm_tm_event(const char* name);
KOV_API const char* sm_tm_event_name(int event);
/* Checks the database manager's last result for the test event; 0 or -1, with the failure recorded. */
KOV_API int sm_tm_dbi_checker(int event);
KOV_API int sm_tm_failure_message(int event, const char* caller, const char* text);
/* Runs the current table view's handling function of a request (201 select ... 207 save): 0 done, -2 for SQL, -1. */
KOV_API int sm_tm_handling(int request);
/* Passes a generated statement to dm_dbms. */
KOV_API int sm_tm_dbms(const char* statement);
KOV_API int dm_tm_listing_sql(void);

/* The error log. */
KOV_API int sm_tm_error(const char* caller, const char* text, const char* user_text, int severity);
KOV_API int sm_tm_msg_error(const char* caller, int message);
KOV_API int sm_tm_msg_emsg(const char* caller, int message);
KOV_API int sm_tm_msg_count_error(const char* caller, int message, int count);
KOV_API int sm_tm_command_errset(const char* caller, int code);
KOV_API int sm_tm_command_emsgset(const char* caller, int code);
KOV_API int sm_tm_errorlog(int mode, int value, const char* file_name);
KOV_API int sm_tm_error_next(void);
/* The parts of a logged entry; -1 or null when it cannot be read. */
KOV_API int sm_tm_error_severity(int entry);
KOV_API const char* sm_tm_error_caller(int entry);
KOV_API const char* sm_tm_error_text(int entry);
KOV_API const char* sm_tm_error_user_use(int entry);

/* Before images. */
KOV_API int sm_bi_initialize(void);
KOV_API int sm_bi_reinitialize(void);
KOV_API int sm_bi_copy(void);
/* A BI_ status of the current table view's occurrence TM_OCC; -1 without one. */
KOV_API int sm_bi_compare(void);
/* "@bi(field)[occurrence]": the value the field had when it was fetched; null when there is none. */
KOV_API const char* sm_bi_getval(const char* reference);
KOV_API const char* sm_i_get_bi_data(const char* field, int occurrence);
KOV_API const char* sm_o_get_bi_data(int field_number, int occurrence);
KOV_API const char* sm_i_get_tv_bi_data(const char* field, int occurrence, const char* table_view);
KOV_API const char* sm_o_get_tv_bi_data(int field_number, int occurrence, const char* table_view);
KOV_API int sm_tm_old_bi_context(int rule);
KOV_API int sm_tm_set_save_backward(int backward);

/* Transaction properties by DM_ number. Occurrences count from 0. The getters answer an empty text for none. */
KOV_API const char* sm_tm_prop_get(int field_number, int number);
KOV_API const char* sm_tm_prop_get_m(int field_number, int number, int occurrence);
/* An empty name is the current screen; else a table view, a link or a field of that name. */
KOV_API const char* sm_n_tm_prop_get(const char* name, int number);
KOV_API const char* sm_n_tm_prop_get_m(const char* name, int number, int occurrence);
KOV_API int sm_tm_prop_set(int field_number, int number, const char* text);
KOV_API int sm_tm_prop_set_m(int field_number, int number, int occurrence, const char* text);
KOV_API int sm_n_tm_prop_set(const char* name, int number, const char* text);
KOV_API int sm_n_tm_prop_set_m(const char* name, int number, int occurrence, const char* text);
/* Version columns: the value of an insert ("1") and of an update ("column + 1"). 0 or a failure code. */
KOV_API int dm_vcv_initial(char** value, const char* widget);
KOV_API int dm_vcv_incremental(char** value, const char* widget);

/* Settings that the commands and styles read. Each takes -1 to read and answers the setting. */
KOV_API int dm_set_tm_clear_fast(int value);
KOV_API int dm_set_tm_protect_elements(int value);

/* Start-up, and the transaction monitor, which this system does not attach. */
KOV_API int dm_dbi6_init(void);
KOV_API int sm_tp_exec(const char* text);
KOV_API int sm_xa_begin(void);
KOV_API int sm_xa_commit(void);
KOV_API int sm_xa_rollback(void);
KOV_API int sm_xa_set_timeout(int seconds);
KOV_API int sm_xa_commit_return(int mode);
KOV_API const char* sm_xa_err_msg(void);
KOV_API const char* sm_xa_mon_err_msg(void);
KOV_API int sm_xa_in_tran(void);
KOV_API int sm_xa_status(void);
