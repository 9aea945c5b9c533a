// A result's columns and rows. Columns count from 1. The functions answer 0, DM_DRIVER_FAILED or a message number.
#pragma once

#include "dm/odbc/statement.h"

namespace kov::odbc {

int count_columns(odbc_stmt_rec& statement, int& count);
// The column's number is the block's index.
int describe_column(odbc_stmt_rec& statement, dm_param_block& block);
// The bytes that one row's value takes in the column's buffer. An exact decimal column, described as a double, is bound
// as text (`binding_type`), since a double keeps only about 15 digits.
int row_length_for(const odbc_stmt_rec* statement, int number, dm_column_rec& column);

int bind_column(cursor_rec& cursor, int number, const dm_column_rec& column);
int fetch(cursor_rec& cursor, int rows);
// Fills in the null flags and lengths of the rows just fetched.
void complete_column(const odbc_stmt_rec& statement, int number, dm_column_rec& column);

}  // namespace kov::odbc
