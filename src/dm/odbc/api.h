// The ODBC interface, its handles, and how its diagnostics reach the engine.
#pragma once

#include <limits>

#ifdef _WIN32
#include "dm/odbc/sql_win32.h"
#else
#include "dm/odbc/sql_posix.h"
#endif

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace kov::odbc {

// Not every toolchain's headers know ODBC 3.80, and none knows SQL Server's extensions.
inline constexpr SQLULEN version_3_80 = 380;
inline constexpr SQLRETURN parameter_data_available = 101;
inline constexpr SQLSMALLINT input_output_stream = 8;
inline constexpr SQLSMALLINT output_stream = 16;
inline constexpr SQLSMALLINT time2_type = -154;
inline constexpr SQLUSMALLINT integrated_security_option = 1203;
inline constexpr SQLINTEGER multiple_results_attribute = 1224;

constexpr bool succeeded(SQLRETURN code) { return code == SQL_SUCCESS || code == SQL_SUCCESS_WITH_INFO; }

// The interface takes its input texts without const, and numbers in place of pointers.
inline SQLCHAR* sql_text(const char* text) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text)); }
inline SQLCHAR* sql_text(const std::string& text) { return sql_text(text.c_str()); }
inline SQLPOINTER sql_number(std::uintptr_t number) { return reinterpret_cast<SQLPOINTER>(number); }

// The types of ODBC 2 for dates and times become those of ODBC 3.
constexpr SQLSMALLINT modern_type(int type) {
    const bool is_old = type >= SQL_DATE && type <= SQL_TIMESTAMP;
    return static_cast<SQLSMALLINT>(is_old ? type - SQL_DATE + SQL_TYPE_DATE : type);
}

enum class TypeFamily { integer, exact, approximate, date_time, binary, other };
TypeFamily family_of(SQLSMALLINT type);

// The characters of the text of an exact decimal number: room for the whole digits of any number that a double holds,
// beside a sign, a point and a leading zero, whatever precision it is described with, since some sources give more
// digits than they say (PostgreSQL's numeric without a precision of its own).
inline constexpr int longest_exact_number = std::numeric_limits<double>::max_exponent10 + 1 + 3;

// Notes the errors or warnings of the last call on a handle, which answered `code`. 0 or DM_DRIVER_FAILED.
int record_diagnostics(SQLRETURN code, SQLSMALLINT kind, SQLHANDLE handle);
// Notes an error that the interface could not report itself, with the SQLSTATE given if any. DM_DRIVER_FAILED.
int record_error(int native_code, std::string_view text, std::string_view state = {});
// The same for what the driver's own errors call for to be told after them: where they fill every occurrence, it takes
// the last one's place, and the driver's first error stays first.
int record_error_after_others(std::string_view text, std::string_view state);

// The SQLSTATE of a connection whose link to its server has failed, one of the class of connection failures.
inline constexpr std::string_view lost_link_state = "08S01";
// Whether an error noted since `start_noting` was of the class of connection failures.
void start_noting();
bool noted_connection_failure();
// Whether one of that call's diagnostics has the SQLSTATE.
bool has_diagnostic(SQLSMALLINT kind, SQLHANDLE handle, std::string_view state);
// Whether one of that call's errors has the native code.
bool has_native_error(SQLSMALLINT kind, SQLHANDLE handle, SQLINTEGER code);

template <SQLSMALLINT kind>
class Handle {
public:
    Handle() = default;
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Handle& operator=(Handle other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    ~Handle() {
        if (handle_) SQLFreeHandle(kind, handle_);
    }

    SQLRETURN allocate(SQLHANDLE parent) {
        *this = {};
        return SQLAllocHandle(kind, parent, &handle_);
    }

    operator SQLHANDLE() const { return handle_; }
    SQLHANDLE* address() { return &handle_; }

    int check(SQLRETURN code) const { return code == SQL_SUCCESS ? 0 : record_diagnostics(code, kind, handle_); }
    bool reported(std::string_view state) const { return has_diagnostic(kind, handle_, state); }
    bool reported_native(SQLINTEGER code) const { return has_native_error(kind, handle_, code); }

private:
    SQLHANDLE handle_ = nullptr;
};

using EnvironmentHandle = Handle<SQL_HANDLE_ENV>;
using ConnectionHandle = Handle<SQL_HANDLE_DBC>;
using StatementHandle = Handle<SQL_HANDLE_STMT>;

// The longest name that a catalog function's row is read with.
constexpr std::size_t longest_catalog_name = 255;
// A name in a column of the current row of a catalog function's result; empty where the source has none.
std::string catalog_text(const StatementHandle& statement, SQLUSMALLINT column);

}  // namespace kov::odbc
