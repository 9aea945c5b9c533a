#include "dm/odbc/api.h"

#include <array>

#include "dm/engine.h"
#include "dm/status/diagnostics.h"
#include "runtime/text.h"

namespace kov::odbc {
namespace {

struct Diagnostic {
    bool read(SQLSMALLINT kind, SQLHANDLE handle, int number) {
        SQLSMALLINT length = 0;
        *this = {};
        return number <= INT16_MAX &&
               succeeded(SQLGetDiagRec(kind, handle, static_cast<SQLSMALLINT>(number), sql_text(state), &code,
                                       sql_text(text), sizeof text - 1, &length));
    }

    // One driver fails the setting of an option whose value it has only changed.
    bool is_harmless() const {
        return text_view(state) == "01S02" && text_view(text).starts_with("[Transoft][TSODBC][usqlsd]SQLSetC");
    }

    char state[DM_SQLSTATE_SIZE] = "";
    SQLINTEGER code = 0;
    char text[SQL_MAX_MESSAGE_LENGTH] = "";
};

constexpr std::string_view connection_failure_class = "08";
bool has_noted_connection_failure = false;

enum class Placement { next, after_others };

void note(const Diagnostic& diagnostic, dm_note_kind kind, Placement placement = Placement::next) {
    // The engine keeps pointing to the text.
    static std::array<Diagnostic, 2> latest;
    const bool is_error = kind == DM_NOTE_ERROR;
    if (is_error && text_view(diagnostic.state).starts_with(connection_failure_class))
        has_noted_connection_failure = true;
    dm_diagnostic_rec& record = is_error ? dm_current_engine->error : dm_current_engine->warning;
    record.code = diagnostic.code;
    record.text = (latest[is_error] = diagnostic).text;
    copy_text(record.sqlstate, diagnostic.state);
    placement == Placement::after_others ? dm_engine_note_after_others() : dm_engine_note(kind);
}

int note_own_error(std::string_view text, std::string_view state, int native_code, Placement placement) {
    Diagnostic diagnostic;
    diagnostic.code = native_code;
    copy_text(diagnostic.text, text);
    copy_text(diagnostic.state, state);
    note(diagnostic, DM_NOTE_ERROR, placement);
    return DM_DRIVER_FAILED;
}

}  // namespace

TypeFamily family_of(SQLSMALLINT type) {
    switch (modern_type(type)) {
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT: return TypeFamily::integer;
        case SQL_NUMERIC:
        case SQL_DECIMAL: return TypeFamily::exact;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE: return TypeFamily::approximate;
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TYPE_TIMESTAMP:
        case time2_type: return TypeFamily::date_time;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY: return TypeFamily::binary;
        default: return TypeFamily::other;
    }
}

int record_diagnostics(SQLRETURN code, SQLSMALLINT kind, SQLHANDLE handle) {
    if (code == SQL_SUCCESS || code == SQL_NO_DATA) return 0;
    bool failed = code != SQL_SUCCESS_WITH_INFO;
    Diagnostic diagnostic;
    for (int number = 1; diagnostic.read(kind, handle, number); ++number) {
        if (failed && diagnostic.is_harmless()) {
            failed = false;
        } else {
            note(diagnostic, failed ? DM_NOTE_ERROR : DM_NOTE_WARNING);
        }
    }
    return failed ? DM_DRIVER_FAILED : 0;
}

int record_error(int native_code, std::string_view text, std::string_view state) {
    return note_own_error(text, state, native_code, Placement::next);
}

int record_error_after_others(std::string_view text, std::string_view state) {
    return note_own_error(text, state, 0, Placement::after_others);
}

void start_noting() { has_noted_connection_failure = false; }

bool noted_connection_failure() { return has_noted_connection_failure; }

bool has_diagnostic(SQLSMALLINT kind, SQLHANDLE handle, std::string_view state) {
    Diagnostic diagnostic;
    for (int number = 1; diagnostic.read(kind, handle, number); ++number) {
        if (diagnostic.state == state) return true;
    }
    return false;
}

bool has_native_error(SQLSMALLINT kind, SQLHANDLE handle, SQLINTEGER code) {
    Diagnostic diagnostic;
    for (int number = 1; diagnostic.read(kind, handle, number); ++number) {
        if (diagnostic.code == code && !text_view(diagnostic.state).starts_with("01")) return true;
    }
    return false;
}

std::string catalog_text(const StatementHandle& statement, SQLUSMALLINT column) {
    char text[longest_catalog_name + 1] = "";
    SQLLEN length = 0;
    if (!succeeded(SQLGetData(statement, column, SQL_C_CHAR, text, sizeof text, &length)) || length == SQL_NULL_DATA)
        return "";
    return text;
}

}  // namespace kov::odbc
