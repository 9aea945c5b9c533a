// The application's fields and variables that ERROR, WARN, RETVAR, RETURN, COUNT and SERIAL name. A name is resolved
// each time it is used, and one that does not resolve is passed over.
#pragma once

#include <string>
#include <string_view>

namespace kov {

class BoundVariable {
public:
    void bind(std::string_view name) { name_ = name; }
    bool is_bound() const { return !name_.empty(); }
    bool resolves() const;

    void put(std::string_view text) const;
    // Nothing happens when there is no such occurrence.
    void put(int occurrence, std::string_view text) const;
    // Into every occurrence that an error or a warning can reach.
    void fill(std::string_view text) const;
    void clear() const;
    // 0 when it does not resolve.
    int occurrences() const;

private:
    std::string name_;
};

struct BoundVariables {
    BoundVariable error_code, error_message;
    BoundVariable warning_code, warning_message;
    BoundVariable return_code, return_message;
    BoundVariable return_value;
    BoundVariable row_count;
    BoundVariable serial;
};

BoundVariables& dm_bound_variables();

// The statements. Each takes what follows its keyword.
int dm_error_statement(std::string_view text);
int dm_warn_statement(std::string_view text);
int dm_retvar_statement(std::string_view text);
int dm_return_statement(std::string_view text);
int dm_count_statement(std::string_view text);
int dm_serial_statement(std::string_view text);

}  // namespace kov
