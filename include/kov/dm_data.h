/* The database manager: fetch settings, SQL literals, BINARY variables and BLOBs. */
#pragma once

#include <kov/dm_driver.h>

/* A count below 1 only asks. Both answer the setting, which starts at 1000. */

/* The most rows that one call of a driver brings; never above 1000. */
KOV_API int dm_set_max_rows_per_fetch(int rows);
/* The rows that a SELECT delivers at a time to arrays without a limit of their own. */
KOV_API int dm_set_max_fetches(int rows);

/* Whether an empty numeric field is bound as 0. Answers the previous setting. */
KOV_API int dm_convert_empty(int on);

enum dm_expand_result { DM_EXPANDED = 0, DM_EXPAND_NO_ENGINE = -1, DM_EXPAND_BAD_ARGUMENT = -2, DM_EXPAND_FAILED = -3 };
/* Writes a value of a dm_data_type as a literal of the engine's SQL. `length` gives the size of the buffer and receives
   the length of the whole literal. A date needs its format; an amount may have one. */
KOV_API int dm_expand(const char* engine, const char* value, int type, char* buffer, int* length, const char* format);

/* The variables of the BINARY statement. Occurrences count from 1; one that is missing gives null or 0. */

KOV_API void* dm_bin_get_occur(const char* name, int occurrence);
/* The same, making a missing occurrence, which has no data and room for the declared length. */
KOV_API void* dm_bin_create_occur(const char* name, int occurrence);
KOV_API void dm_bin_delete_occur(const char* name, int occurrence);
/* The length of an occurrence's data; never above the declared length. */
KOV_API unsigned dm_bin_get_dlength(const char* name, int occurrence);
KOV_API void dm_bin_set_dlength(const char* name, int occurrence, unsigned length);
/* As declared. */
KOV_API unsigned dm_bin_length(const char* name);
KOV_API int dm_bin_max_occur(const char* name);

/* BLOBs. A driver streams a large value through the BLOB's filter. */

enum dm_blob_kind { DM_BLOB_SINGLE_FILE = 1, DM_BLOB_FILES = 2, DM_BLOB_BINARY = 3, DM_BLOB_FUNCTION = 4 };

enum dm_blob_event {
    DM_BLOB_READ_START = 1, /* a read goes from the database to the BLOB */
    DM_BLOB_READ_CHUNK = 2, /* the transfer buffer holds the next piece */
    DM_BLOB_READ_END = 3,
    DM_BLOB_READ_NULL = 4,
    DM_BLOB_WRITE_START = 5,
    DM_BLOB_WRITE_CHUNK = 6, /* the filter fills the transfer buffer */
    DM_BLOB_WRITE_END = 7,
    DM_BLOB_HAS_DATA = 8,
    DM_BLOB_CLEAR = 9,
    DM_BLOB_DECLARED = 10,
    DM_BLOB_OCCURRENCE_CREATED = 11,
    DM_BLOB_RELEASING = 12,
    DM_BLOB_OCCURRENCE_RELEASING = 13,
    DM_BLOB_TOTAL_SIZE = 14 /* the filter puts it into the transfer length */
};

enum dm_blob_answer {
    DM_BLOB_DONE = 0,
    DM_BLOB_FAILED = -1,
    DM_BLOB_UNKNOWN_EVENT = -2,
    DM_BLOB_LAST_CHUNK = -3,
    DM_BLOB_NO_DATA = -4,
    DM_BLOB_DATA_PRESENT = -5
};

/* The mode of the driver services that read and set. */
enum dm_blob_mode { DM_BLOB_GET = 1, DM_BLOB_SET = 2 };

struct dm_blob_occurrence_rec {
    void* user_value;  /* the filter's */
    void* driver_area; /* zero-filled, of the engine's blob_area_size */
};

struct dm_blob_rec {
    dm_blob_rec* next; /* newest first */
    const char* name;
    int kind;
    const char* source;            /* names the file, the stem of the files, the BINARY variable or the function */
    const char* const* file_names; /* for DM_BLOB_FILES: one for each occurrence */
    int (*filter)(int event);      /* the driver may set it at DM_OP_BLOB_DECLARE */
    void* user_value;              /* the filter's */
    int occurrences;
    int current_occurrence; /* 0: none */
    void* transfer_buffer;
    int transfer_length;
    int transfer_value; /* the driver's; cleared with the two before it */
};

/* Ties a BLOB, which is declared if need be, to a word-wrapped field. 0, -1 or a message number. */
KOV_API int dm_blob_set_mlt(const char* field, const char* blob);
