/* Drivers and transaction models in shared libraries. The INI file names them:

       [databases]
       installed = mine
       default = mine
       [dbms mine]
       driver = $ZAVOZI\mine.dll

   A library exports dm_dll_set_globals and its own entry, and needs to import nothing: it gets a table of services.
   Unless a comment says otherwise, a service is the function of the same name, with "dm_" or "sm_" in front. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <kov/dm_driver.h>
#include <kov/install.h>

#ifdef _WIN32
#define DM_LIBRARY_EXPORT KOV_EXTERN_C __declspec(dllexport)
#else
#define DM_LIBRARY_EXPORT KOV_EXTERN_C __attribute__((visibility("default")))
#endif

/* dm_dll_set_globals: takes a driver_services_vector or a model_services_vector, which stays valid. It answers 0, or
   anything else when the header says that the library cannot work with it. */
typedef int (*dm_set_globals_function)(const void* services);
/* A driver's dm_dllsup is its support_routine. A model's dm_dll1 takes a transaction event. */
typedef int (*dm_model_function)(int event);

enum { DM_SERVICES_VERSION = 7, DM_SERVICES_REVISION = 88, DM_MODEL_SERVICE_COUNT = 64 };

typedef struct dm_services_header {
    int32_t size; /* of the whole vector, in bytes */
    int32_t version;
    int32_t revision;
} dm_services_header;

/* A `cursor` of type const char** is moved past what has been read. */
typedef struct driver_services_vector {
    dm_services_header header;

    void (*cap_set)(int statement, int accepted);
    int (*expand_value)(dm_expansion_rec* expansion, int type, const char* format);
    char* (*scratch_buffer)(void); /* both halves */
    int (*closing_failed_connection)(void);
    char* (*scratch_second_half)(void);
    int (*scratch_second_size)(void);
    char* (*scratch_first_half)(void);
    int (*scratch_first_size)(void);
    engine_rec* (*engine_find)(const char* name); /* null: the current engine */
    const char* (*no_letters)(void);              /* the first letter of "no", and the same in upper case */
    int* (*options)(void);                        /* the values of sm_option */
    const char* (*yes_letters)(void);
    int (*level_enabled)(int level); /* always 1 */
    int (*number_text)(dm_expansion_rec* expansion, const char* format);
    kov_function unused_14;
    const char* (*alias_target)(const char* column_name, int column_number);
    char* (*pinquire)(int code);
    void (*engine_note)(int kind);
    int (*to_lower)(int character);
    char* (*text_to_lower)(char* text); /* in place */
    const char* (*skip_blanks)(const char* text);
    kov_function unused_21;
    void (*ffree)(void* block);
    /* The FT_ type of the reference of a dm_expansion_rec. */
    int (*reference_type)(const void* reference, int* precision, const char** format);
    kov_function unused_24;
    void* (*fmalloc)(size_t size);
    void* (*alloc_zeroed)(size_t size);
    cursor_rec* (*cursor_find)(const char* name);
    int (*n_ww_length)(const char* name);
    char* (*text_to_utf8)(const char* text); /* these two answer a block of fmalloc */
    char* (*text_from_utf8)(const char* text);
    void* const* (*main_window_ref)(void); /* where the frame window's handle is; may be null */
    int (*cursor_new_named)(const char* name);
    double (*scan_double)(const char** cursor);
    int (*token_keyword)(const char** cursor, const dm_keyword* table, int rows); /* the code, or -1 */
    const char* (*token_ident)(const char** cursor, int* length);                 /* in upper case */
    installed_function_rec* (*install)(int kind, const installed_function_rec* rows, int* count);
    const installed_function_rec* (*find_installed)(int kind, const char* name);
    int (*is_alpha)(int character);
    void (*day_number_to_date)(int day_number, dm_date_rec* date); /* day 1 is 1 January 1753 */
    int (*n_ww_read)(const char* name, char* buffer, int size, int offset);
    int (*compare_caseless)(const char* one, const char* other, int limit); /* limit -1: all */
    const char* (*date_format)(const char* format, const dm_date_rec* date);
    kov_function tp_monitor_text; /* null without the transaction manager */
    int (*scan_word)(const char** cursor, char* buffer, int size);
    int (*text_to_int)(const char** cursor, int base);
    char* (*copy_text)(const char* text); /* sm_strdup */
    connection_rec* (*connection_find)(const char* name);
    int (*blob_call_filter)(int event);
    int (*blob_create_occurrence)(int occurrence);
    void* (*blob_buffer)(int mode, void* buffer);
    int (*blob_length)(int mode, int length);
    dm_blob_rec* (*blob_current_rec)(void);
    dm_blob_occurrence_rec* (*blob_current_occurrence_rec)(void);
    int (*blob_select)(int mode, char* name);
    int (*blob_occurrence)(int mode, int occurrence);
    int (*xa_in_tran)(void);                /* null without the transaction manager */
    int (*bind_values)(const char* values); /* a USING list, for the current cursor */
    void (*idle_58)(void);
    void (*idle_59)(void);
    void (*sleep)(int tenths);
    int (*always_zero)(void);
    double (*text_to_double)(const char* text);
    /* These show a message and answer null when they fail. A null `handle` stands for one that the run-time keeps. */
    void** (*library_load)(const char* path, void** handle);
    kov_function (*library_entry)(void** handle, const char* name, const char* path); /* `name` begins with "_" */
    void (*library_free)(void** handle);
} driver_services_vector;

/* The transaction manager fills the services when it starts, after the libraries have been loaded. */
typedef struct model_services_vector {
    dm_services_header header;
    kov_function services[DM_MODEL_SERVICE_COUNT];
} model_services_vector;
