#include "dm/odbc/environment.h"

#include <array>
#include <memory>
#include <system_error>

#include "dm/engine.h"
#include "dm/odbc/driver_manager.h"
#include "runtime/format.h"
#include "runtime/messages.h"
#include "runtime/text.h"

namespace kov::odbc {
namespace {

using JoinSyntax = std::array<outer_join_syntax_rec, DM_JOIN_KINDS>;

constexpr JoinSyntax join_syntax(const char* prefix, const char* suffix) {
    const auto with = [&](const char* words) {
        return outer_join_syntax_rec{prefix, words, "on ", suffix, " = ", "", ""};
    };
    return {with("left outer join"), with("right outer join"), with("full outer join")};
}

constexpr JoinSyntax short_joins = join_syntax("{oj ", "}");
constexpr JoinSyntax long_joins = join_syntax("--(*vendor(Microsoft), product(ODBC) oj", " *)--");

}  // namespace

odbc_env_rec& environment() { return *static_cast<odbc_env_rec*>(dm_current_engine->private_area); }

int open_environment(engine_rec& engine) {
    std::construct_at(&environment());
    apply_escape_style(engine);
    return 0;
}

int make_environment() {
    odbc_env_rec& shared = environment();
    if (shared.handle) return 0;
    if (const int error = load_driver_manager()) {
        return record_error(
            error, msg_format(SM_DLL_LOAD_ERR, driver_manager_library) +
                       format_text(" LoadLibrary = %d.  %s", error, trim(std::system_category().message(error))));
    }
    EnvironmentHandle handle;
    const SQLRETURN allocated = handle.allocate(SQL_NULL_HANDLE);
    if (const int error = handle.check(allocated)) return error;
    shared.is_version_3_80 = SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, sql_number(version_3_80), 0) != SQL_ERROR;
    if (!shared.is_version_3_80) SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, sql_number(SQL_OV_ODBC3), 0);
    shared.handle = std::move(handle);
    return 0;
}

void close_environment() { std::destroy_at(&environment()); }

void apply_escape_style(engine_rec& engine) {
    const JoinSyntax& syntax = environment().long_escapes ? long_joins : short_joins;
    for (size_t kind = 0; kind < syntax.size(); ++kind) engine.outer_joins[kind] = &syntax[kind];
}

std::string escape_sequence(std::string_view contents) {
    const std::string text(contents);
    return environment().long_escapes ? "--(*vendor(Microsoft), product(ODBC) " + text + " *)--" : "{" + text + "}";
}

}  // namespace kov::odbc
