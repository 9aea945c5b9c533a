// The statement "CATALOG_FUNCTION name markers", which calls one of ODBC's catalog functions.
#pragma once

#include <array>
#include <optional>

#include "dm/odbc/data_source.h"

namespace kov::odbc {

bool is_catalog_statement(std::string_view text);

struct CatalogFunction;

class CatalogCall {
public:
    // Nothing for an unknown function.
    static std::optional<CatalogCall> of(std::string_view statement);

    SQLUSMALLINT function_id() const;
    int argument_count() const;

    // `number` counts from 1. 0 or a message number.
    int set_argument(int number, const dm_bind_rec& bind, const DataSource& source);
    SQLRETURN call(SQLHSTMT statement) const;

private:
    explicit CatalogCall(const CatalogFunction& function) : function_(&function) {}

    const CatalogFunction* function_;
    std::array<std::string, 6> arguments_;  // an empty one is passed as null
};

}  // namespace kov::odbc
