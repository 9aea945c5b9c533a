// The ODBC interface's headers on Windows, which need the system's types first.
#pragma once

#include <windows.h>

#include <sql.h>
#include <sqlext.h>
