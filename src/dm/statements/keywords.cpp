#include "dm/statements/keywords.h"

#include "dm/connection.h"
#include "dm/data/binary_variables.h"
#include "dm/data/blobs.h"
#include "dm/data/query_output.h"
#include "dm/data/result_shape.h"
#include "dm/driver_calls.h"
#include "dm/statement.h"
#include "dm/statements/handlers.h"
#include "dm/status/bound_variables.h"
#include "dm/status/handlers.h"
#include "dm/tokens.h"
#include "dm/transactions.h"

namespace kov {
namespace {

using enum StatementNeeds;
using Text = std::string_view;

constexpr bool compatible_only = true;

template <dm_operation_code operation>
int to_driver(Text text) {
    return dm_call_driver_with(operation, text);
}

template <dm_operation_code operation>
int delegate(Text text) {
    return dbms::delegate(operation, text);
}

int delegate_setting(Text) { return dbms::delegate(DM_OP_SET, dm_statement().proper); }

template <StatementHandler kind>
int set_handler(Text text) {
    return dm_handler_statement(kind, text);
}

int error_continue(Text) {
    dm_continue_on_errors(true);
    return 0;
}

int declare_connection(Text text) { return dm_connection_declare(dm_statement().declared_name, text); }
int declare_transaction(Text text) { return dm_transaction_declare(dm_statement().declared_name, text); }
int close_connection(Text text) { return dm_connection_close(dm_token_name(text)); }
int close_transaction(Text text) { return dm_transaction_close(dm_token_name(text)); }
int close_all_connections(Text) { return dm_connection_close_all(); }
int close_all_transactions(Text) { return dm_transaction_close_all(); }

constexpr StatementRow keyword_rows[] = {
    {"ALIAS", DM_STMT_ALIAS, connection_unless_compatible, dm_alias_statement},
    {"AUTOCOMMIT", DM_STMT_AUTOCOMMIT, connection, dbms::autocommit},
    {"BEGIN", DM_STMT_BEGIN, connection, dbms::begin},
    {"BINARY", DM_STMT_BINARY, engine, dm_binary_statement},
    {"BLOB", DM_STMT_BLOB, connection, dm_blob_statement},
    {"BLOB_INFO", DM_STMT_BLOB_INFO, connection, to_driver<DM_OP_BLOB_INFO>},
    {"BLOB_READ", DM_STMT_BLOB_READ, connection, dbms::blob_read},
    {"BLOB_WRITE", DM_STMT_BLOB_WRITE, connection, dbms::blob_write},
    {"BROWSE", DM_STMT_BROWSE, connection, dbms::browse},
    {"BUFFER_DEFAULT", DM_STMT_BUFFER_DEFAULT, connection, dbms::buffer_default},
    {"CANCEL", DM_STMT_CANCEL, connection, dbms::cancel},
    {"CATQUERY", DM_STMT_CATQUERY, connection, dm_catquery_statement},
    {"CHECKPT_INTERVAL", DM_STMT_CHECKPT_INTERVAL, connection, delegate_setting, compatible_only},
    {"CLOSE_ALL_CONNECTIONS", DM_STMT_CLOSE_ALL_CONNECTIONS, engine, close_all_connections},
    {"CLOSE_ALL_TRANSACTIONS", DM_STMT_CLOSE_ALL_TRANSACTIONS, engine, close_all_transactions},
    {"COLUMN_NAMES", DM_STMT_COLUMN_NAMES, connection, dm_column_names_statement},
    {"COMMIT", DM_STMT_COMMIT, connection, dbms::commit},
    {"CONNECT", DM_STMT_CONNECT, connection, delegate<DM_OP_SELECT_DATABASE>, compatible_only},
    {"CONTINUE", DM_STMT_CONTINUE, connection, dbms::continue_down},
    {"CONTINUE_BOT", DM_STMT_CONTINUE_BOT, connection, dbms::continue_bottom},
    {"CONTINUE_BOTTOM", DM_STMT_CONTINUE_BOTTOM, connection, dbms::continue_bottom},
    {"CONTINUE_DOWN", DM_STMT_CONTINUE_DOWN, connection, dbms::continue_down},
    {"CONTINUE_TOP", DM_STMT_CONTINUE_TOP, connection, dbms::continue_top},
    {"CONTINUE_UP", DM_STMT_CONTINUE_UP, connection, dbms::continue_up},
    {"COUNT", DM_STMT_COUNT, engine, dm_count_statement},
    {"CREATE_PROC", DM_STMT_CREATE_PROC, connection, delegate<DM_OP_CREATE_PROCEDURE>, compatible_only},
    {"CREATE_TRIGGER", DM_STMT_CREATE_TRIGGER, connection, delegate<DM_OP_CREATE_TRIGGER>, compatible_only},
    {"DESCRIBE", DM_STMT_DESCRIBE, engine, dbms::describe},
    {"DISCONNECT", DM_STMT_DISCONNECT, connection, delegate<DM_OP_CLOSE_CURSOR>, compatible_only},
    {"DROP_PROC", DM_STMT_DROP_PROC, connection, delegate<DM_OP_DROP_PROCEDURE>, compatible_only},
    {"DROP_TRIGGER", DM_STMT_DROP_TRIGGER, connection, delegate<DM_OP_DROP_TRIGGER>, compatible_only},
    {"ERROR", DM_STMT_ERROR, engine, dm_error_statement},
    {"ERROR_CONTINUE", DM_STMT_ERROR_CONTINUE, engine, error_continue},
    {"EXEC", DM_STMT_EXEC, connection, dbms::exec},
    {"EXECUTE", DM_STMT_EXECUTE, connection, dbms::execute},
    {"FLUSH", DM_STMT_FLUSH, connection, dbms::flush},
    {"FORMAT", DM_STMT_FORMAT, connection, dm_format_statement},
    {"LOCKLEVEL", DM_STMT_LOCKLEVEL, connection, delegate_setting, compatible_only},
    {"LOCKTIMEOUT", DM_STMT_LOCKTIMEOUT, connection, delegate_setting, compatible_only},
    {"LOGOFF", DM_STMT_LOGOFF, engine, close_all_connections, compatible_only},
    {"LOGON", DM_STMT_LOGON, engine, delegate<DM_OP_CONNECT>, compatible_only},
    {"NEXT", DM_STMT_NEXT, connection, dbms::next},
    {"OCCUR", DM_STMT_OCCUR, connection_unless_compatible, dm_occur_statement},
    {"ONENTRY", DM_STMT_ONENTRY, engine, set_handler<StatementHandler::entry>},
    {"ONERROR", DM_STMT_ONERROR, engine, set_handler<StatementHandler::error>},
    {"ONEXIT", DM_STMT_ONEXIT, engine, set_handler<StatementHandler::exit>},
    {"PREPARE_COMMIT", DM_STMT_PREPARE_COMMIT, connection, dbms::prepare_commit},
    {"PRINT", DM_STMT_PRINT, engine, dbms::print},
    {"PROC", DM_STMT_PROC, connection, delegate<DM_OP_EXECUTE>, compatible_only},
    {"REDIRECT", DM_STMT_REDIRECT, connection, dm_redirect_statement},
    {"RETURN", DM_STMT_RETURN, engine, dm_return_statement},
    {"RETVAR", DM_STMT_RETVAR, engine, dm_retvar_statement},
    {"ROLLBACK", DM_STMT_ROLLBACK, connection, dbms::rollback},
    {"SAVE", DM_STMT_SAVE, connection, dbms::save},
    {"SAVEPOINT", DM_STMT_SAVEPOINT, connection, dbms::save, compatible_only},
    {"SELECT_ALIASES", DM_STMT_SELECT_ALIASES, connection_unless_compatible, dm_alias_statement},
    {"SERIAL", DM_STMT_SERIAL, engine, dm_serial_statement},
    {"SET", DM_STMT_SET, connection, dbms::set},
    {"SET_BUFFER", DM_STMT_SET_BUFFER, connection, dbms::set_buffer},
    {"SET_NULL", DM_STMT_SET_NULL, connection, to_driver<DM_OP_SET_NULL>, compatible_only},
    {"START", DM_STMT_START, connection_unless_compatible, dm_start_statement},
    {"STORE", DM_STMT_STORE, connection, dbms::store},
    {"SUPREPS", DM_STMT_SUPREPS, connection_unless_compatible, dm_supreps_statement},
    {"TRANSACTION", DM_STMT_TRANSACTION, connection, dbms::transaction},
    {"TYPE", DM_STMT_TYPE, connection, dbms::type},
    {"UNIQUE", DM_STMT_UNIQUE, connection, dm_unique_statement},
    {"UPDATE", DM_STMT_UPDATE, connection, dbms::update},
    {"USE", DM_STMT_USE, connection, dbms::use},
    {"WARN", DM_STMT_WARN, engine, dm_warn_statement},
};

constexpr StatementRow declare_rows[] = {
    {"DECLARE CONNECTION", DM_STMT_DECLARE_CONNECTION, engine, declare_connection},
    {"DECLARE CURSOR", DM_STMT_DECLARE_CURSOR, connection, dbms::declare_cursor},
    {"DECLARE TRANSACTION", DM_STMT_DECLARE_TRANSACTION, connection, declare_transaction},
};

constexpr StatementRow close_rows[] = {
    {"CLOSE CONNECTION", DM_STMT_CLOSE_CONNECTION, engine, close_connection},
    {"CLOSE CURSOR", DM_STMT_CLOSE_CURSOR, connection, dbms::close_cursor},
    {"CLOSE TRANSACTION", DM_STMT_CLOSE_TRANSACTION, connection, close_transaction},
};

}  // namespace

std::span<const StatementRow> dbms_keyword_table() { return keyword_rows; }
std::span<const StatementRow> dbms_declare_table() { return declare_rows; }
std::span<const StatementRow> dbms_close_table() { return close_rows; }

}  // namespace kov
