#include "kpl/modules/loader.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <kov/system.h>

#include "kpl/language/compiler.h"
#include "kpl/language/source_lines.h"
#include "kpl/language/stored_forms.h"
#include "kpl/run/call_text.h"
#include "kpl/run/error_report.h"
#include "kpl/trace/kpl_events.h"
#include "kpl/trace/passwords.h"
#include "objects/application.h"
#include "objects/item_list.h"
#include "runtime/files.h"
#include "runtime/messages.h"
#include "runtime/qz/search.h"

namespace kov {
namespace {

constexpr int max_include_depth = 8;

// A module on its way in.
struct Unit {
    std::string name;
    StoredModule code{};
    int error = 0;
};

Unit compile(std::string_view name, std::span<const std::string_view> lines) {
    CompileResult compiled = kpl_compile(lines, !app_flag(AppFlag::strip_sql_semicolon));
    if (compiled.error == 0) return {std::string(name), {std::move(compiled.procedures)}};
    show_kpl_error(msg_format(SM_1KPL_ERR, sm_msg_get(compiled.error), compiled.error_line_number, name,
                              mask_passwords(compiled.error_line)));
    return {.name = std::string(name), .error = SM_NOCOMPILE};
}

Unit read_unit(const std::string& name) {
    if (const Stream member = qz_find_open(name, FileKind::kpl)) {
        std::optional<StoredModule> code = kpl_read_module_member(*member);
        if (!code) return {.name = name, .error = SM_FILEIO};
        trace(KplTrace::module_info, name.c_str(), static_cast<int>(code->source_form));
        trace(KplTrace::member_module);
        return {name, std::move(*code)};
    }

    const char* const found = sm_fi_path(name.c_str());
    const std::string path = found ? found : "";
    const std::optional<std::string> source = found ? read_file(path) : std::nullopt;
    if (!source) return {.name = name, .error = SM_NOFILE};
    trace(KplTrace::module_info, name.c_str(), static_cast<int>(SourceForm::with_source));
    trace(KplTrace::file_module, path.c_str());
    return compile(name, split_source_lines(*source));
}

void resolve_includes(Unit& unit, int depth);

Unit read_included(const Unit& includer, const kpl_statement_rec& include, int depth) {
    std::string_view cursor = include.text;
    const std::string name(scan_module_name(cursor));
    if (depth > max_include_depth) {
        show_kpl_error(format_text("%s File: %s line: %d include %s", "Exceeds allowable stack depth.", includer.name,
                                   include.position.line, include.text));
        return {.name = name, .error = SM_NOFILE};
    }
    Unit included = name.empty() ? Unit{.name = includer.name, .error = SM_NOARGS} : read_unit(name);
    resolve_includes(included, depth);
    return included;
}

// Puts the entry code of an included module in the place of the include statement.
void splice(std::vector<kpl_statement_rec>& statements, std::size_t index, std::vector<kpl_statement_rec> entry_code) {
    if (entry_code.empty()) return;
    if (!trc_recorder_active()) {
        for (kpl_statement_rec& statement : entry_code) statement.position.line = statements[index].position.line;
    }
    const auto place = statements.erase(statements.begin() + static_cast<std::ptrdiff_t>(index));
    statements.insert(place, std::move_iterator(entry_code.begin()), std::move_iterator(entry_code.end()));
}

// The last include is taken first, so its procedures hide those of the same name from an earlier one.
void resolve_includes(Unit& unit, int depth) {
    Procedures& procedures = unit.code.procedures;
    for (std::size_t p = procedures.size(); p-- > 0;) {
        for (std::size_t s = procedures[p].statements.size(); s-- > 0;) {
            if (procedures[p].statements[s].kind != StatementKind::include) continue;
            Unit included = read_included(unit, procedures[p].statements[s], depth + 1);
            if (included.error != 0) {
                unit = {.name = included.name, .error = included.error};
                return;
            }
            Procedures& added = included.code.procedures;
            const bool has_entry_code = !added.empty() && !added.front().head;
            if (has_entry_code) splice(procedures[p].statements, s, std::move(added.front().statements));
            std::move(added.begin() + (has_entry_code ? 1 : 0), added.end(), std::back_inserter(procedures));
        }
    }
}

LoadResult finish(Unit unit) {
    resolve_includes(unit, 0);
    if (unit.error != 0) return {.error = unit.error, .culprit = unit.name};
    return {std::make_shared<kpl_module_rec>(unit.name, std::move(unit.code.procedures), unit.code.source_form)};
}

}  // namespace

LoadResult kpl_load_module(std::string_view name) { return finish(read_unit(std::string(name))); }

LoadResult kpl_load_source(std::string_view name, std::span<const std::string_view> lines) {
    return finish(compile(std::string(name), lines));
}

LoadResult kpl_load_items(std::string_view name, const ItemList& items) {
    const std::vector<std::string_view> lines = items.texts(ItemCode::kpl_source);
    if (!items.has(ItemCode::kpl_procedure_index)) return kpl_load_source(name, lines);
    std::optional<Procedures> procedures = kpl_read_item_index(items, lines);
    if (!procedures) return {.error = SM_FILEIO, .culprit = std::string(name)};
    return finish({std::string(name), {std::move(*procedures)}});
}

}  // namespace kov
