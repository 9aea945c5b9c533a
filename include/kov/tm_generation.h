/* The statements that the transaction manager generates for a table view: making the pieces of a SELECT, changing
   them before the statements are written, and running SELECT, INSERT, UPDATE and DELETE (kinds of
   dm_statement_kind in <kov/tm.h>). Results are TM codes (0 or a negative DM_TM_ERR_ code) unless said otherwise. */
#pragma once

#include <kov/api.h>

/* kind SELECT, VALIDATE or CHECK_PKEY makes that info of the current table view; others do nothing. */
KOV_API int dm_gen_sql_info(int kind, const char* unused);
/* Builds, runs, declares or executes a statement of that kind on the cursor; a database-manager handler's result
   when one ran and answered other than 0. */
KOV_API int dm_exec_sql(int kind, const char* cursor);
/* kind SELECT or VALIDATE. */
KOV_API int dm_free_sql_info(int kind);

/* Changing the current table view's SELECT. The cursor is not used. Modes DM_GEN_REPLACE_ALL, DM_GEN_APPEND and
   DM_GEN_PREPEND; 0, -2 for another mode, -1 for any other failure. */
KOV_API int dm_gen_change_select_list(const char* cursor, const char* expression, const char* target, int mode);
KOV_API int dm_gen_change_select_from(const char* cursor, const char* table, const char* alias, int mode);
KOV_API int dm_gen_change_select_where(const char* cursor, const char* text, int mode);
KOV_API int dm_gen_change_select_group_by(const char* cursor, const char* text, int mode);
KOV_API int dm_gen_change_select_having(const char* cursor, const char* text, int mode);
KOV_API int dm_gen_change_select_order_by(const char* cursor, const char* name, int sort, int mode);
/* relation DM_GEN_ABSOLUTE_OCCUR, DM_GEN_RELATIVE_TO_PARENT or DM_GEN_RELATIVE_TO_CHILD. */
KOV_API int dm_gen_change_execute_using(const char* cursor, const char* name, const char* value, int occurrence,
                                        int relation, int mode);
/* A null text removes the suffix. */
KOV_API int dm_gen_change_select_suffix(const char* cursor, const char* text);
/* 0, SM_MALLOC, or DM_TM_INTERNAL without a current info. */
KOV_API int dm_gen_set_select_suffix(const char* text);

/* The alias that qualifies the table view's columns; in a scratch buffer. */
KOV_API const char* dm_gen_get_tv_alias(const char* table_view);

/* Each stores 1 for any nonzero value and answers the previous one. */
KOV_API int dm_set_regenerate_sql(int on);
KOV_API int dm_set_selective_insert(int on);
KOV_API int dm_set_selective_update(int on);
KOV_API int dm_set_empty_is_null(int on);
/* 0 or more sets the limit (0: none); a negative length only asks. Answers the previous limit. */
KOV_API int sm_tm_set_max_bind_name_len(int length);

/* The field function of member widgets with a validation link: 0 when the field is valid or needs no lookup, 1 when
   its key is not complete (nothing was looked up), -1 when the lookup failed. */
KOV_API int sm_fkeyval(int field, char* data, int occurrence, int flags);
/* Marks the fields that the last validation lookup checked as validated. */
KOV_API int dm_val_relative(void);

/* The transaction models: the common one, which every engine shares and model libraries may call, and those of the
   ODBC and KDB engines. Each handles one event and answers a handler code. */
KOV_API int dm_common_model(int event);
KOV_API int dm_odb1(int event);
KOV_API int dm_kdb1(int event);
