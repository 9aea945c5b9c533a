#include "dm/odbc/options.h"

#include <algorithm>

#include "dm/odbc/environment.h"
#include "dm/odbc/statement.h"
#include "runtime/text.h"

namespace kov::odbc {
namespace {

template <typename Record>
struct Option {
    std::string_view name;
    int Record::*member;
};

template <typename Record, size_t count>
int Record::*find_option(const Option<Record> (&options)[count], std::string_view name) {
    const auto found = std::ranges::find_if(options, [&](const auto& row) { return equals_caseless(row.name, name); });
    return found == std::end(options) ? nullptr : found->member;
}

constexpr Option<odbc_env_rec> driver_options[] = {
    {"new_date_binding", &odbc_env_rec::new_date_binding}, {"force_date_convert", &odbc_env_rec::force_date_convert},
    {"long_escape_seq", &odbc_env_rec::long_escapes},      {"enable_mars", &odbc_env_rec::multiple_active_results},
    {"blank_as_null", &odbc_env_rec::blank_as_null},       {"no_more_rows_value", &odbc_env_rec::no_more_rows_value},
};

constexpr Option<Dialect> dialect_options[] = {
    {"force_date_convert", &Dialect::force_date_convert},
    {"long_date_bind", &Dialect::long_date_bind},
    {"force_char_binding", &Dialect::force_char_binding},
    {"count_decimal_digits", &Dialect::count_decimal_digits},
    {"no_null_bind_parameter", &Dialect::no_null_bind_parameter},
    {"bind_set_scale", &Dialect::bind_set_scale},
    {"set_concurrency", &Dialect::concurrency},
};

constexpr std::string_view extended_fetch_option = "extended_fetch";
constexpr std::string_view empty_string_option = "oracle_empty_string";
constexpr std::string_view case_option = "case_flag";

// By the value of case_flag.
constexpr int case_handlings[] = {DM_PRESERVE_CASE, DM_FORCE_TO_UPPER_CASE, DM_FORCE_TO_LOWER_CASE};

const char* empty_text_literal(const engine_rec& engine, int blank_as_null) {
    constexpr int null_for_parameters_only = 2;
    if (blank_as_null == 0) return nullptr;
    return blank_as_null == null_for_parameters_only ? "''" : engine.null_word;
}

void spread_concurrency(const engine_rec& engine, const odbc_conn_rec& data) {
    const int concurrency = data.source.dialect.concurrency;
    for (connection_rec* connection = engine.connections; connection; connection = connection->next) {
        for (const odbc_stmt_rec* const statement : statements_of(*connection))
            set_concurrency(statement->handle, concurrency);
    }
    set_concurrency(data.immediate, concurrency);
}

}  // namespace

int set_driver_option(engine_rec& engine, std::string_view name, int value) {
    if (equals_caseless(name, extended_fetch_option)) {
        if (odbc_conn_rec* const data = data_of(engine.current_connection))
            data->source.has_extended_fetch = value != 0;
        return 0;
    }
    const auto member = find_option(driver_options, name);
    if (!member || (member == &odbc_env_rec::long_escapes && value != 0 && value != 1)) return DM_DRIVER_FAILED;

    odbc_env_rec& shared = environment();
    shared.*member = member == &odbc_env_rec::new_date_binding ? value != 0 : value;
    shared.no_more_rows_text = std::to_string(shared.no_more_rows_value);
    engine.empty_text_literal = empty_text_literal(engine, shared.blank_as_null);
    apply_escape_style(engine);
    return 0;
}

int get_driver_option(const engine_rec& engine, std::string_view name, int& value) {
    if (equals_caseless(name, extended_fetch_option)) {
        const odbc_conn_rec* const data = data_of(engine.current_connection);
        value = data && data->source.has_extended_fetch;
        return 0;
    }
    const auto member = find_option(driver_options, name);
    if (!member) return DM_DRIVER_FAILED;
    value = environment().*member;
    return 0;
}

int set_connection_option(engine_rec& engine, std::string_view name, int value) {
    odbc_conn_rec* const data = data_of(engine.current_connection);
    if (!data) return DM_DRIVER_FAILED;
    connection_rec& connection = *engine.current_connection;
    if (equals_caseless(name, empty_string_option)) {
        connection.flags =
            (connection.flags & ~DM_CONNECTION_BLANK_FOR_EMPTY) | (value ? DM_CONNECTION_BLANK_FOR_EMPTY : 0);
        return 0;
    }
    if (equals_caseless(name, case_option)) {
        if (value < 0 || value >= std::ssize(case_handlings)) return DM_DRIVER_FAILED;
        connection.case_handling = case_handlings[value];
        return 0;
    }
    const auto member = find_option(dialect_options, name);
    const bool is_concurrency = member == &Dialect::concurrency;
    if (!member || (is_concurrency && (value < 0 || value > SQL_CONCUR_VALUES))) return DM_DRIVER_FAILED;
    data->source.dialect.*member = value;
    if (is_concurrency) spread_concurrency(engine, *data);
    return 0;
}

int get_connection_option(const engine_rec& engine, std::string_view name, int& value) {
    const odbc_conn_rec* const data = data_of(engine.current_connection);
    if (!data) return DM_DRIVER_FAILED;
    const connection_rec& connection = *engine.current_connection;
    if (equals_caseless(name, empty_string_option)) {
        value = (connection.flags & DM_CONNECTION_BLANK_FOR_EMPTY) != 0;
    } else if (equals_caseless(name, case_option)) {
        const int* const found = std::ranges::find(case_handlings, connection.case_handling);
        value = found == std::end(case_handlings) ? 0 : static_cast<int>(found - case_handlings);
    } else if (const auto member = find_option(dialect_options, name)) {
        value = data->source.dialect.*member;
    } else {
        return DM_DRIVER_FAILED;
    }
    return 0;
}

}  // namespace kov::odbc
