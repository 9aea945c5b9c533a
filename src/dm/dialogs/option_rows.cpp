#include "dm/dialogs/option_rows.h"

#include <algorithm>

#include <kov/cursor.h>
#include <kov/dialogs.h>
#include <kov/fields.h>
#include <kov/properties.h>

#include "dm/connection.h"
#include "dm/connection_options.h"
#include "dm/dialogs/common.h"
#include "fields/reference.h"
#include "kpl/functions/rows.h"
#include "runtime/messages.h"
#include "runtime/text.h"
#include "screen/properties/object_operations.h"

namespace kov {
namespace {

constexpr dm_connection_option display_order[] = {
    DM_OPTION_USER,     DM_OPTION_INTERFACES, DM_OPTION_SERVER,  DM_OPTION_DATABASE, DM_OPTION_DICTIONARY,
    DM_OPTION_PASSWORD, DM_OPTION_SECURE,     DM_OPTION_CURSORS, DM_OPTION_TIMEOUT,
};

struct Option {
    std::string name;
    std::optional<std::string> file_filter;
};

struct Arrays {
    const char* names;
    const char* values;
};

std::vector<Option> listed;
int browse_row = 0;  // from 1; 0: none

Arrays arrays() {
    return ref_resolve("conn_values") ? Arrays{"conn_texts", "conn_values"} : Arrays{"dbi_con_text", "dm_con_values"};
}

const Option* option_in_row(int row) {
    return row >= 1 && row <= std::ssize(listed) ? &listed[static_cast<std::size_t>(row) - 1] : nullptr;
}

Option make_option(const char* name, const char* const* filters, int index) {
    const char* filter = filters ? filters[index] : nullptr;
    if (!filter) return {name, std::nullopt};
    return {name, *filter != '\0' ? filter : "*"};
}

std::vector<Option> options_of(const Engine& engine) {
    std::vector<Option> options;
    for (const int code : display_order) {
        const char* name = std::ranges::find(dm_standard_options(), code, &dm_keyword::code)->name;
        if (engine.option_mask & 1 << code) options.push_back(make_option(name, engine.option_filters, code));
    }
    for (int i = 0; i < engine.option_count; ++i) {
        const int row = engine.option_display_order ? engine.option_display_order[i] : i;
        if (row >= 0) options.push_back(make_option(engine.option_table[row].name, engine.engine_option_filters, row));
    }
    return options;
}

void offer_browsing(int row) {
    const Option* option = option_in_row(row);
    browse_row = option && option->file_filter ? row : 0;
    dm_set_field_property("browse_button", PR_ACTIVE, browse_row != 0);
}

bool is_yes_or_no(char letter) { return msg_cached_letters().is_yes(letter) || msg_cached_letters().is_no(letter); }

int dm_ff_dmconn(int, char*, int occurrence, int) {
    offer_browsing(occurrence);
    return 0;
}

int dm_browse_dmconn(const char*) {
    dm_browse_option();
    return 0;
}

// The dialogs' screens hold what a stored field can; a value may be longer.
void widen_values(const char* values) {
    const std::optional<reference_rec> reference = ref_resolve(values);
    if (!reference || !reference->field) return;
    field_rec& field = *reference->field;
    obj_set_field_length(field, field.length, dm_longest_option_value, dm_longest_option_value);
}

}  // namespace

void dm_list_options(const Engine& engine, bool editable) {
    const auto [names, values] = arrays();
    listed = options_of(engine);
    offer_browsing(0);
    widen_values(values);
    sm_n_1clear_array(names);
    sm_n_1clear_array(values);

    for (int row = 1; row <= sm_n_max_occur(values); ++row) {
        const Option* option = option_in_row(row);
        if (option) sm_i_putfield(names, row, option->name.c_str());
        dm_set_field_property(values, PR_FOCUS_PROTECTION, !option || !editable, row);
        dm_set_field_property(values, PR_PASSWORD_FIELD, option && option->name == "PASSWORD", row);
    }
}

void dm_show_option_values(const Connection* connection) {
    const char* values = arrays().values;
    sm_n_1clear_array(values);
    for (int row = 1; connection && option_in_row(row); ++row) {
        const std::string& name = option_in_row(row)->name;
        const char* value = dm_connection_option_value(*connection, name);
        if (!value) value = dm_connection_engine_option_value(*connection, name);
        if (value) sm_i_putfield(values, row, value);
    }
}

std::optional<std::string> dm_entered_options() {
    const char* values = arrays().values;
    std::string options;
    for (int row = 1; option_in_row(row); ++row) {
        const std::string& name = option_in_row(row)->name;
        const std::string value = dm_field_text(values, row);
        if (value.empty()) continue;
        if (name == "SECURE" && !is_yes_or_no(value.front())) {
            sm_i_gofield(values, row);
            sm_fquiet_err(SM_BAD_YN, nullptr);
            return std::nullopt;
        }
        options += ' ' + name + ' ' + dm_quoted(value);
    }
    return options;
}

void dm_browse_option() {
    const int row = browse_row;
    if (!option_in_row(row)) return;
    const Option option = *option_in_row(row);
    sm_i_gofield(arrays().values, row);
    if (const auto path = dm_choose_file(nullptr, option.file_filter->c_str(), option.name.c_str())) {
        sm_i_putfield(arrays().values, row, path->c_str());
    }
}

void dm_install_option_rows() {
    install_kpl_functions({KPL_FUNCTION_NO_RESULT(dm_browse_dmconn, "(s)")});
    install_functions(HookKind::field, {hook_row("dm_ff_dmconn", dm_ff_dmconn)});
}

}  // namespace kov
