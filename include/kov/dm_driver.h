/* The records that the database manager shares with its drivers. The manager makes and frees all of them; a driver
   reads them and sets the members that are marked as its own. A `char*` member is null or a block of sm_fmalloc that
   goes with its record; a driver may replace it. */
#pragma once

#include <kov/dm.h>
#include <kov/dm_operations.h>

typedef struct engine_rec engine_rec;
typedef struct connection_rec connection_rec;
typedef struct cursor_rec cursor_rec;
typedef struct dm_blob_rec dm_blob_rec;
typedef struct dm_blob_occurrence_rec dm_blob_occurrence_rec;

/* Values. */

enum dm_data_type {
    DM_TYPE_CHAR = 2,
    DM_TYPE_INT = 3,
    DM_TYPE_UNSIGNED = 4,
    DM_TYPE_SHORT = 5,
    DM_TYPE_LONG = 6, /* always four bytes */
    DM_TYPE_FLOAT = 7,
    DM_TYPE_DOUBLE = 8,
    DM_TYPE_ZONED = 9,
    DM_TYPE_PACKED = 10,
    DM_TYPE_RAW = 11, /* a text of the column's length, not terminated */
    DM_TYPE_BYTE = 12,
    DM_TYPE_HEX = 13,
    DM_TYPE_MONEY = 17,
    DM_TYPE_DATE = 18,
    DM_TYPE_YESNO = 19,
    DM_TYPE_BINARY = 20,
    DM_TYPE_BLOB = 21,
    DM_TYPE_MASK = 0x1f,

    DM_TYPE_NULL = 0x20, /* a column may be NULL; a parameter is */
    DM_TYPE_LONG_DATA = 0x80,
    DM_TYPE_OUTPUT = 0x1000,
    DM_TYPE_ARRAY = 0x2000,
    DM_TYPE_INPUT_OUTPUT = 0x4000
};

enum { DM_DATE_ABSENT = -2, DM_YEAR_ABSENT = -2000, DM_YEAR_BASE = 1900 };

typedef struct dm_date_rec {
    int second, minute, hour, day;
    int month; /* from 0 */
    int year;  /* since DM_YEAR_BASE */
    int weekday, day_of_year, flag;
} dm_date_rec;

enum { DM_COLUMN_SUPPRESS_REPEATS = 0x1 };

/* A result column, or a value that a procedure returns. The arrays have one entry for each row of a fetch. */
typedef struct dm_column_rec {
    struct dm_column_rec* next;
    const char* name;
    int flags;
    int size; /* these three as the driver described them */
    int described_type;
    int described_length;
    int target_width; /* 0: the column has no target */
    int binding_type; /* a driver may make a column described as DM_TYPE_DOUBLE DM_TYPE_CHAR when it is asked for
                         the row length: its values then come as the number's text */
    int row_length;   /* bytes from row to row in `data`; 0: not to be bound */
    int bound_row_length;
    void* data;
    short* indicators;       /* negative for NULL; null unless the type has DM_TYPE_NULL */
    unsigned short* lengths; /* of binary values; null for other columns */
    int* long_lengths;       /* beside `lengths`; an entry that the driver leaves negative is taken from there */
} dm_column_rec;

/* A bind marker and, during an execution, its value. */
typedef struct dm_bind_rec {
    struct dm_bind_rec* next;
    const char* name;         /* as the statement now has it */
    const char* written_name; /* as the application wrote it; empty for a bare marker */
    int marker_offset;
    int type; /* dm_data_type with its flags */
    void* value;
    int length;        /* of a text: with its terminator */
    int element_count; /* with DM_TYPE_ARRAY */
    int owns_value;    /* `value` is a block of sm_fmalloc that is freed after the execution */
} dm_bind_rec;

/* An entry of the TYPE statement. */
typedef struct dm_type_rec {
    struct dm_type_rec* next;
    char name[32];
    int code, scale, length;
} dm_type_rec;

/* Cursors. */

enum dm_cursor_state {
    DM_CURSOR_HAS_RESULT = 0x1,
    DM_CURSOR_NO_MORE_ROWS = 0x4,
    DM_CURSOR_PREPARED = 0x8,
    DM_CURSOR_MORE_RESULTS = 0x10,
    DM_CURSOR_END_REACHED = 0x20, /* the result's last row has been fetched, wherever the cursor now stands */
    DM_CURSOR_REPLAYING = 0x40,   /* rows come from the scroll file */
    DM_CURSOR_RECORDING = 0x80,   /* fetched rows have yet to go to the scroll file */
    DM_CURSOR_ROW_PENDING = 0x100,
    DM_CURSOR_RPC = 0x200,
    DM_CURSOR_FETCHED = 0x800,
    DM_CURSOR_DIRECT_NAMES = 0x2000
};

enum dm_fetch_flag { DM_FETCH_ONE_ROW = 0x1, DM_FETCH_BLOB = 0x4, DM_FETCH_ROW_BY_ROW = 0x10 };

enum dm_execute_mode {
    DM_STOP_AT_FETCH = 0,
    DM_EXECUTE_ALL = 1,
    DM_SINGLE_STEP = 2,
    DM_KEEP_WITH_LOCKS = 3,
    DM_KEEP_WITH_NOLOCKS = 4
};

struct cursor_rec {
    cursor_rec* next; /* among the connection's named cursors, newest first */
    const char* name; /* a default cursor's is empty, or "default_cursor" and its number */
    connection_rec* connection;
    int number;
    void* driver_data; /* the driver's; zero-filled when the engine has a cursor_private_size */
    int state;         /* dm_cursor_state; the driver sets HAS_RESULT, NO_MORE_ROWS and MORE_RESULTS */
    int fetch_flags;
    int execute_mode;
    int buffer_rows;
    int rows_per_fetch; /* the rows that each column's arrays hold */
    int bind_count;
    dm_bind_rec* binds;
    dm_column_rec* columns;
    dm_type_rec* types;
};

/* Connections. */

enum dm_connection_option {
    DM_OPTION_CURSORS = 0,
    DM_OPTION_DATABASE = 1,
    DM_OPTION_DICTIONARY = 2,
    DM_OPTION_INTERFACES = 3,
    DM_OPTION_PASSWORD = 4,
    DM_OPTION_SERVER = 5,
    DM_OPTION_TIMEOUT = 6,
    DM_OPTION_USER = 7,
    DM_OPTION_SECURE = 8,
    DM_OPTION_COUNT = 9
};

enum dm_connection_flag {
    DM_CONNECTION_CONNECTED = 0x1,
    DM_CONNECTION_SERVER_SELECTED = 0x2,
    DM_CONNECTION_DATABASE_SELECTED = 0x4,
    DM_CONNECTION_TWO_CURSORS = 0x8,
    DM_CONNECTION_BLANK_FOR_EMPTY = 0x10, /* the driver's: an empty text is written as a quoted blank */
    DM_CONNECTION_POOLED = 0x20,
    DM_CONNECTION_LEFT_JOINS = 0x1000, /* the driver's, like the next two */
    DM_CONNECTION_RIGHT_JOINS = 0x2000,
    DM_CONNECTION_FULL_JOINS = 0x4000,
    DM_CONNECTION_SECURE = 0x8000
};

struct connection_rec {
    connection_rec* next; /* newest first */
    engine_rec* engine;
    cursor_rec* cursors;
    cursor_rec* default_cursor;
    char* name;
    char* server;
    char* database; /* follows the USE statement */
    char* interfaces;
    char* dictionary;
    int timeout;                    /* -1: not given */
    char* options[DM_OPTION_COUNT]; /* as they were declared */
    char** engine_options;          /* by row of the engine's option_table */
    void* driver_data;              /* the driver's; zero-filled when the engine has a connection_private_size */
    int flags;
    int case_handling; /* the engine's; the driver replaces DM_DEFAULT_CASE when it connects */
    int default_buffer_rows;
    int bind_name_limit; /* the driver's; 0: the engine's applies */
};

typedef struct dm_transaction_rec {
    struct dm_transaction_rec* next; /* newest first */
    const char* name;
    engine_rec* engine;
    void* driver_words[6];
    char** options; /* by the codes of the engine's transaction_option_table */
} dm_transaction_rec;

/* Engines. */

/* A row of a keyword table; the name is in upper case. */
typedef struct dm_keyword {
    const char* name;
    int code;
} dm_keyword;

typedef struct outer_join_syntax_rec {
    const char* prefix;
    const char* join_words;
    const char* before_condition;
    const char* suffix;
    const char* equality;
    const char* where_operator;
    const char* where_text;
} outer_join_syntax_rec;

enum dm_join_kind { DM_JOIN_LEFT, DM_JOIN_RIGHT, DM_JOIN_FULL, DM_JOIN_KINDS };

/* One outer-join escape of a statement, as the driver's join operations see it. The texts belong to the database
   manager and last for the call; a missing alias is null. */
typedef struct outer_join_rec {
    struct outer_join_rec* next; /* the next escape of the statement */
    const char* left_table;
    const char* right_table;
    const char* left_alias;
    const char* right_alias;
    const char* left_column; /* of the condition being written */
    const char* right_column;
    const char* from_text;  /* what replaces the escape, or the join condition of an ANSI join */
    const char* where_text; /* what joins the statement's WHERE clause; may be empty */
    int kind;               /* 1 left, 2 right, 3 full */
} outer_join_rec;

/* The arguments and results of one operation. A member that it does not use keeps what it held. */
typedef struct dm_param_block {
    int value;
    char* text;
    int index;
    int length;
    void* object;
    int type;
    int row;
} dm_param_block;

enum dm_engine_flag {
    DM_ENGINE_OWN_AUTOCOMMIT = 0x1,
    DM_ENGINE_ARRAY_FETCH = 0x2,
    DM_ENGINE_POSITIONS_UP = 0x8,
    DM_ENGINE_NUMBERED_FETCH = 0x10,
    DM_ENGINE_POSITIONS_BOTTOM = 0x20,
    DM_ENGINE_POSITIONS_TOP = 0x40,
    DM_ENGINE_REDESCRIBE = 0x100,    /* columns are described at every execution */
    DM_ENGINE_WARNING_FLAGS = 0x400, /* a warning's code is a set of eight flags */
    DM_ENGINE_RUNNING_TOTAL = 0x800, /* the row count after a fetch is that since the execution */
    DM_ENGINE_IMMEDIATE = 0x1000,
    DM_ENGINE_MANY_CONNECTED = 0x2000,
    DM_ENGINE_MANY_DECLARED = 0x4000
};

enum dm_engine_flag2 {
    DM_ENGINE_KEEPS_ABSENT_PARTS = 0x1, /* of a date or time */
    DM_ENGINE_COMPATIBLE_CURSORS = 0x2, /* in compatibility mode DECLARE CURSOR goes to the compatibility engine */
    DM_ENGINE_EMPTY_DATE_IS_ABSENT = 0x4
};

enum { DM_MAX_ARGUMENTS = 20, DM_MAX_CURSORS = 32767, DM_SQLSTATE_SIZE = 6 };

/* A native error or warning. The driver fills it and calls dm_engine_note. */
typedef struct dm_diagnostic_rec {
    int code;
    int detail;       /* -1: none */
    const char* text; /* the driver's; read by dm_engine_note only */
    char sqlstate[DM_SQLSTATE_SIZE];
} dm_diagnostic_rec;

enum dm_note_kind { DM_NOTE_ERROR = 4, DM_NOTE_WARNING = 5 };

struct engine_rec {
    /* Kept by the database manager. */
    engine_rec* next; /* newest first */
    const char* name;
    support_routine routine;
    int registration_flags; /* of dm_init, when any of the bits 0xF0 is set */
    int argument_count;
    const char* arguments[DM_MAX_ARGUMENTS + 1];
    connection_rec* connections;
    connection_rec* default_connection;
    connection_rec* current_connection;
    cursor_rec* current_cursor;
    dm_transaction_rec* transactions;
    dm_transaction_rec* current_transaction;
    dm_transaction_rec* last_transaction;
    dm_transaction_rec* transaction_in_effect;
    dm_blob_rec* blobs;
    dm_blob_rec* current_blob;
    int autocommit;     /* unless the engine has DM_ENGINE_OWN_AUTOCOMMIT */
    void* private_area; /* zero-filled, from DM_OP_INIT_PRIVATE_AREA on */

    /* The operation in progress, and the outcome of the statement. */
    dm_param_block parameters;
    short* indicators; /* may come back with DM_OP_RETURN_VALUE */
    dm_diagnostic_rec error;
    dm_diagnostic_rec warning;
    int dm_warning; /* a message number */
    int row_count;
    int serial;
    int return_value;

    /* Set by the driver at DM_OP_INIT. The texts and tables must outlive the engine. */
    int flags;
    int flags2;
    int case_handling;
    int auto_connect; /* in compatibility mode a first connection is declared when one is needed */
    int error_occurrences;
    int warning_occurrences;
    int error_sqlstate_occurrences; /* 0: the engine has no SQLSTATE */
    int warning_sqlstate_occurrences;
    char quote_character;         /* escapes the delimiter inside a text literal; 0: none */
    const char* quote_characters; /* the first is the delimiter of generated literals */
    const char* null_word;
    const char* is_null_text;
    const char* equals_text;
    const char* empty_text_literal; /* may be null */
    char money_prefix;
    char bind_marker;
    int named_markers;
    int bind_name_limit; /* 0: none */
    int cursor_name_limit;
    int binary_prefix_length;
    int named_cursor_limit;
    int option_mask; /* bit n: the dm_connection_option n is accepted */
    int option_count;
    const dm_keyword* option_table;
    const int* option_display_order;          /* option_count rows of the table; a negative one is not shown */
    const char* const* option_filters;        /* file filters by dm_connection_option; an empty one means "*" */
    const char* const* engine_option_filters; /* the same by row of the table */
    int transaction_option_count;
    const dm_keyword* transaction_option_table;
    int statement_prefix_count;
    const dm_keyword* statement_prefix_table; /* words that set dm_cursor_state bits */
    const char* model_prefix;
    const outer_join_syntax_rec* outer_joins[DM_JOIN_KINDS];
    int private_area_size;
    int connection_private_size;
    int cursor_private_size;
    int blob_area_size; /* 0: no BLOB transfers */
};

/* A value on its way into an SQL text. */
typedef struct dm_expansion_rec {
    const char* value;
    int value_length;
    const void* reference; /* the field behind the value, or null */
    int comparison;        /* the literal is to follow the engine's equals_text */
    char* text;            /* the result */
    int length;
    int allocated; /* `text` is a block of sm_fmalloc */
} dm_expansion_rec;
