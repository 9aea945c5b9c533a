// The ODBC interface's headers of the host's driver manager.
#pragma once

#include <sql.h>
#include <sqlext.h>
