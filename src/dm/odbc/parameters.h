// A statement's parameters: their values on the way in, and those that a procedure gives back.
#pragma once

#include <functional>
#include <optional>

#include "dm/odbc/data_source.h"

namespace kov::odbc {

struct ParameterType {
    SQLSMALLINT sql_type = SQL_CHAR;
    SQLULEN size = 0;
    SQLSMALLINT decimal_digits = 0;
};

// ODBC keeps the addresses of its members.
struct Parameter {
    bool is_output() const { return direction != SQL_PARAM_INPUT; }
    // For a statement prepared again.
    void forget_description() {
        was_described = false;
        described.reset();
        described_name.clear();
    }

    // The source is asked once for each preparation; it may not know.
    bool was_described = false;
    std::optional<ParameterType> described;
    std::string described_name;

    SQLSMALLINT direction = SQL_PARAM_INPUT;
    SQLSMALLINT c_type = SQL_C_CHAR;
    SQLLEN indicator = 0;
    std::string buffer;  // of converted values and of outputs; other values stay in the bind record
    std::string name;    // of an output
    // An exact decimal output, which comes back as its digits: a double would change a number of more than 15.
    bool is_exact_text = false;
};

// The type of the column that a parameter's value is written into, or SQL_UNKNOWN_TYPE; asked only for an empty text
// that the source describes vaguely.
using ColumnTypeOf = std::function<SQLSMALLINT()>;

// `number` counts from 1. 0 or DM_DRIVER_FAILED.
int bind_parameter(const StatementHandle& statement, DataSource& source, Parameter& parameter, int number,
                   const dm_bind_rec& bind, const ColumnTypeOf& column_type);

// Sends and receives the streamed parameters while `code` asks for it. Answers the code with which the call ends.
SQLRETURN exchange_streams(const StatementHandle& statement, std::vector<Parameter>& parameters, SQLRETURN code);

// Answers DM_OP_RETURN_VALUE.
void describe_output(Parameter& parameter, dm_param_block& answer);
std::optional<int> integer_output(const Parameter& parameter);

}  // namespace kov::odbc
