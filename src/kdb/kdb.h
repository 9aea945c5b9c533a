// The call interface of KDB, the built-in single-user SQL database. docs/kdb.md describes its SQL and its files.
//
// Open a database; allocate and prepare a statement; execute it as often as needed, fetching the rows of a SELECT
// until kdb_no_more_rows; free it; close. A transaction is always open. Each call answers a kdb_code.
#pragma once

#include <cstdint>
#include <string_view>

namespace kov {

enum kdb_code : int {
    kdb_ok = 0,
    kdb_no_memory = 1,
    kdb_duplicate_correlation = 2,
    kdb_duplicate_cursor = 3,
    kdb_no_database = 4,
    kdb_parameter_count = 5,
    kdb_no_more_rows = 6,
    kdb_ambiguous_column = 7,
    kdb_unknown_column = 8,
    kdb_target_in_subquery = 9,
    kdb_syntax = 10,
    kdb_duplicate_target = 11,
    kdb_not_supported = 14,
    kdb_misplaced_aggregate = 15,
    kdb_type_mismatch = 16,  // as a warning: a text that is no number was taken for 0
    kdb_not_a_database = 18,
    kdb_file_error = 20,
    kdb_not_open = 21,
    kdb_table_exists = 22,
    kdb_catalog_table = 23,
    kdb_unknown_table = 24,
    kdb_bad_datetime = 25,
    kdb_no_columns = 26,
    kdb_table_in_use = 27,
    kdb_out_of_range = 29,
    kdb_database_exists = 30,
    kdb_database_open = 31,
    kdb_duplicate_column = 32,
    kdb_no_work_database = 33,
    kdb_value_count = 34,
    kdb_column_count = 35,
    kdb_row_too_long = 36,
    kdb_several_rows = 38,
    kdb_read_only = 39,  // as a warning: the database was opened read-only
    kdb_no_journal = 40,
    kdb_internal = 41,
    kdb_key_may_be_null = 42,
    kdb_second_primary_key = 43,
    kdb_duplicate_key = 44,
    kdb_null_not_allowed = 45,
};

enum class KdbType : int16_t {
    none = -1,
    smallint = 101,  // held in an int32_t, like `integer`
    integer = 102,
    real = 103,  // float
    double_real = 104,
    datetime = 105,  // kdb_calendar_rec
    text = 106,      // `length` characters and a terminator
    null = 107,      // these two never cross the interface
    unknown = 108,
};

struct kdb_calendar_rec {
    int32_t second, minute, hour;
    int32_t day;    // from 1
    int32_t month;  // from 0
    int32_t year;   // minus 1900
    int32_t weekday, year_day, daylight_saving;
};

inline constexpr int kdb_name_length = 32;
inline constexpr int16_t kdb_null_indicator = -1;

// A parameter or a result column. The buffers are the caller's.
struct kdb_desc_item {
    KdbType type = KdbType::text;
    int16_t length = 0;
    void* data = nullptr;
    int16_t* indicator = nullptr;  // may be null
    char name[kdb_name_length + 1] = "";
};

struct kdb_desc_block {
    int16_t capacity = 0;
    int16_t count = 0;
    kdb_desc_item* items = nullptr;
};

struct kdb_database;
struct kdb_statement;

// The last call's answer.
inline int kdb_error = kdb_ok;
// Stays set until the next kdb_open, kdb_close or kdb_alloc_stmt.
inline int kdb_warning = kdb_ok;
// The rows that the last kdb_execute inserted, updated or deleted, even if it then failed.
inline int kdb_row_count = 0;
// Says more about kdb_internal.
inline int kdb_detail_code = 0;

// The name of no database, on which only CREATE DATABASE and DROP DATABASE run.
inline constexpr std::string_view kdb_system_name = "@SYSTEM";

// A database that cannot be written, or that this process already has open for writing, is opened read-only.
int kdb_open(kdb_database** database, std::string_view path);
// Commits. The database's statements stay allocated, and answer kdb_not_open.
int kdb_close(kdb_database* database);
int kdb_commit(kdb_database* database);
int kdb_rollback(kdb_database* database);

// A name that is not empty must differ from those of all other statements.
int kdb_alloc_stmt(kdb_database* database, kdb_statement** statement, std::string_view cursor_name);
int kdb_free_stmt(kdb_statement* statement);
int kdb_prepare(kdb_statement* statement, std::string_view sql);

// Both set the count, and fill in names, types and lengths up to the capacity.
int kdb_describe(kdb_statement* statement, kdb_desc_block* columns);
int kdb_describe_params(kdb_statement* statement, kdb_desc_block* parameters);

// Takes one value for each parameter, in the order of the text. It is NULL with the null indicator, without data, or
// with a length of 0 unless it is a text. A SELECT sees the tables as they are now, whatever happens to them later.
int kdb_execute(kdb_statement* statement, const kdb_desc_block* parameters);
// Stores the next row's first `count` columns, each converted to its item's type and length.
int kdb_fetch(kdb_statement* statement, const kdb_desc_block* columns);

// Always answers 0. The text of kdb_read_only, as the last warning or answer, names the journal that keeps the
// database from being written, where that is the cause: one that the last program to hold the file left and that
// cannot be read.
int kdb_error_text(int code, char* buffer, int length);

}  // namespace kov
