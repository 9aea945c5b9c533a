#include <array>

#include <kov/bundle.h>
#include <kov/fields.h>
#include <kov/messages.h>
#include <kov/tm.h>

#include "fields/bundles.h"
#include "fields/colon_expansion.h"
#include "kpl/calls.h"
#include "kpl/functions/registry.h"
#include "kpl/statement_hooks.h"
#include "runtime/format.h"
#include "rw/exec/exec.h"
#include "rw/output/output_context.h"
#include "rw/run/run.h"
#include "rw/screens/report_screen.h"
#include "rw/structure/node.h"
#include "screen/messages/message_display.h"

namespace kov {
namespace {

// Results of opening and fetching.
constexpr int row = 0;
constexpr int no_row = 3;
constexpr int failure = -1;

int sql_cursor_counter = 0;
constexpr int max_tm_views = 100;
std::array<std::string, max_tm_views> tm_views;
int tm_depth = 0;

bool rows_fetched() { return sm_n_intval("@dmrowcount") > 0; }

// A statement through the database manager; 0 when done. Without a database manager it counts as done.
int dbms(std::string text, DbiRequest request) {
    if (!dbi_hook) {
        rw_error_raise(rw_error(ErrorContext::call, RwMessage::db_not_installed));
        return 0;
    }
    const int prefix = dbi_hook(DbiRequest::parse_prefix, 0, text.data());
    if (prefix != dbi_engine_changed && prefix != dbi_engine_unchanged) return prefix;
    return dbi_hook(request, 0, text.data());
}

int dbms_command(const std::string& text) { return dbms(text, DbiRequest::run_dbms); }

int bad_query(const std::string& query) {
    rw_error_arg_text(ErrorSlot::statement, query);
    rw_error_raise(rw_error(ErrorContext::detail, RwMessage::bad_query));
    return failure;
}

int tm_command(const std::string& text) {
    const installed_function_rec* row = find_installed_row(HookKind::prototyped, "sm_tm_command");
    if (!row || !row->function) {
        rw_error_arg_text(ErrorSlot::extra, "sm_tm_command");
        rw_error_raise(rw_error(ErrorContext::call, RwMessage::function_not_installed));
        return -1;
    }
    return function_as<int(const char*)>(row->function)(text.c_str());
}

bool tm_has_occurrences() {
    const installed_function_rec* row = find_installed_row(HookKind::prototyped, "sm_tm_inquire");
    if (!row || !row->function) {
        rw_error_arg_text(ErrorSlot::extra, "sm_tm_inquire");
        rw_error_raise(rw_error(ErrorContext::call, RwMessage::function_not_installed));
        return false;
    }
    return function_as<int(int)>(row->function)(TM_OCC_COUNT) > 0;
}

}  // namespace

struct rw_detail_source_rec : rw_handle_object {
    static constexpr HandleType handle_type = HandleType::detail_source;
    rw_handle run = 0;
    rw_node_rec* detail = nullptr;
    int32_t rows = 0;
    std::string query;
    std::string second;
    std::string state;  // the cursor name, or the statement that fetches
    SourceKind kind = SourceKind::sql;
    bool default_cursor = false;
    bool open = false;
};

namespace {

int sql_open(rw_detail_source_rec& source) {
    const std::string cursor = format_text("%s%04x", "_RWC_", sql_cursor_counter++);
    if (dbms_command(format_text("DECLARE %s CURSOR FOR %s", cursor, source.query)) != 0 ||
        dbms_command(format_text("with cursor %s execute", cursor)) != 0) {
        return bad_query(source.query);
    }
    source.state = cursor;
    return rows_fetched() ? row : no_row;
}

int sql_fetch(rw_detail_source_rec& source) {
    const std::string statement =
        source.state.empty() ? std::string("CONTINUE") : format_text("WITH CURSOR %s CONTINUE", source.state);
    if (dbms_command(statement) != 0) return failure;
    return rows_fetched() ? row : no_row;
}

int sql_close(rw_detail_source_rec& source) {
    int result = no_row;
    if (!source.state.empty() && dbms_command(format_text("CLOSE CURSOR %s", source.state)) != 0) result = failure;
    source.state.clear();
    --sql_cursor_counter;
    return result;
}

int default_open(rw_detail_source_rec& source) {
    if (dbms(source.query, DbiRequest::run_sql) != 0) return bad_query(source.query);
    return rows_fetched() ? row : no_row;
}

int default_fetch() {
    if (dbms_command("CONTINUE") != 0) return failure;
    return rows_fetched() ? row : no_row;
}

int cursor_open(rw_detail_source_rec& source) {
    const std::string& text = source.query;
    size_t at = text.find_first_not_of(' ');
    at = at == std::string::npos ? text.size() : text.find(' ', at);
    if (at == std::string::npos) at = text.size();
    const size_t arguments = text.find_first_not_of(' ', at);
    std::string name = arguments == std::string::npos ? text : text.substr(0, arguments - 1);
    const std::string statement = arguments == std::string::npos
                                      ? format_text("WITH CURSOR %s EXECUTE", name)
                                      : format_text("WITH CURSOR %s EXECUTE USING %s", name, text.substr(arguments));
    if (dbms_command(statement) != 0) {
        rw_error_arg_text(ErrorSlot::statement, text);
        rw_error_raise(rw_error(ErrorContext::detail, RwMessage::bad_cursor));
        return failure;
    }
    source.state = format_text("WITH CURSOR %s CONTINUE", name);
    return rows_fetched() ? row : no_row;
}

int cursor_fetch(rw_detail_source_rec& source) {
    if (source.state.empty() || dbms_command(source.state) != 0) return failure;
    return rows_fetched() ? row : no_row;
}

int tm_open(rw_detail_source_rec& source) {
    const std::string view = source.query.substr(0, source.query.find(' '));
    // The Detail keeps only the first word of its text, as it stands before expansion: a view named by a field is
    // the one the field names at each opening.
    const std::string own(rw_node_text_view(source.detail, rw_attr_of::query));
    rw_node_set_text(source.detail, rw_attr_of::query, own.substr(0, own.find(' ')).c_str());
    if (tm_depth >= max_tm_views) {
        rw_error_raise(rw_error(ErrorContext::detail, RwMessage::tm_error));
        return failure;
    }
    tm_views[static_cast<size_t>(tm_depth)] = format_text("%s%d", "_RWT_", tm_depth);
    const std::string name = tm_views[static_cast<size_t>(tm_depth)];
    ++tm_depth;
    bool failed = tm_command(format_text("START %s %s", name, view)) != 0;
    if (!failed && tm_command("VIEW") != 0) {
        tm_command("FINISH");
        failed = true;
    }
    if (failed) {
        tm_views[static_cast<size_t>(--tm_depth)].clear();
        rw_error_arg_text(ErrorSlot::statement, source.query);
        rw_error_raise(rw_error(ErrorContext::detail, RwMessage::tm_error));
        return failure;
    }
    source.state = format_text("CONTINUE %s", view);
    return tm_has_occurrences() ? row : no_row;
}

int tm_fetch(rw_detail_source_rec& source) {
    if (source.state.empty() || tm_command(source.state) != 0) return failure;
    return tm_has_occurrences() ? row : no_row;
}

int tm_close(rw_detail_source_rec& source) {
    source.state.clear();
    if (tm_command("FINISH") != 0) return failure;
    tm_views[static_cast<size_t>(--tm_depth)].clear();
    if (tm_depth > 0 && tm_command(format_text("CHANGE %s", tm_views[static_cast<size_t>(tm_depth - 1)])) != 0) {
        return failure;
    }
    return no_row;
}

int bundle_fetch(const rw_detail_source_rec& source) {
    const int taken = bnd_receive_next(source.second);
    if (taken < 0) {
        msg_show(sm_msg_get(bnd_last_error()));
        return failure;
    }
    return taken > 0 ? row : no_row;
}

int bundle_open(rw_detail_source_rec& source) {
    const std::string text = format_text("bundle \"%s\" data %s", source.second, source.query);
    rw_error_arg_text(ErrorSlot::statement, text);
    if (bnd_receive_text(text, true).message != 0) {
        rw_error_raise(rw_error(ErrorContext::detail, RwMessage::bad_bundle));
        return failure;
    }
    return bundle_fetch(source);
}

int function_call(const rw_detail_source_rec& source) {
    std::optional<std::string> expanded;
    const std::string text =
        ref_colon_expand(expanded, source.query) == COLON_EXPANDED && expanded ? *expanded : source.query;
    if (text.empty()) return no_row;
    return rw_control_call(text);
}

int open_source(rw_detail_source_rec& source) {
    switch (source.kind) {
        case SourceKind::cursor: return cursor_open(source);
        case SourceKind::receive: return bundle_open(source);
        case SourceKind::tm: return tm_open(source);
        case SourceKind::function: return function_call(source);
        default: return source.default_cursor ? default_open(source) : sql_open(source);
    }
}

int fetch_source(rw_detail_source_rec& source) {
    switch (source.kind) {
        case SourceKind::cursor: return cursor_fetch(source);
        case SourceKind::receive: return bundle_fetch(source);
        case SourceKind::tm: return tm_fetch(source);
        case SourceKind::function: return function_call(source);
        default: return source.default_cursor ? default_fetch() : sql_fetch(source);
    }
}

int close_source(rw_detail_source_rec& source) {
    switch (source.kind) {
        case SourceKind::cursor: source.state.clear(); return no_row;
        case SourceKind::receive: return sm_free_bundle(source.second.c_str()) < 0 ? failure : no_row;
        case SourceKind::tm: return tm_close(source);
        case SourceKind::function: return no_row;
        default: return source.default_cursor ? no_row : sql_close(source);
    }
}

bool expand(std::string& text) {
    std::optional<std::string> expanded;
    const int result = ref_colon_expand(expanded, text);
    if (result == COLON_EXPANDED && expanded) text = *expanded;
    if (result >= COLON_NOTHING_TO_EXPAND) return true;
    rw_error_arg_text(ErrorSlot::extra, text);
    rw_error_raise(rw_error(ErrorContext::call, RwMessage::colon_expansion));
    return false;
}

rw_detail_source_rec* parent_source(const rw_run_rec& run) {
    const rw_run_rec* parent = rw_run_get(run.parent);
    return parent ? rw_handle_get<rw_detail_source_rec>(parent->detail_source) : nullptr;
}

}  // namespace

void rw_tm_reselect() {
    if (tm_depth > 0) tm_command(format_text("CHANGE %s", tm_views[static_cast<size_t>(tm_depth - 1)]));
}

int32_t rw_row_counter(const rw_run_rec& run) {
    const auto* source = rw_handle_get<rw_detail_source_rec>(run.detail_source);
    return source ? source->rows : 0;
}

void rw_row_counter_add(const rw_run_rec& run) {
    if (auto* source = rw_handle_get<rw_detail_source_rec>(run.detail_source)) ++source->rows;
}

rw_handle rw_detail_source_open(rw_handle run_handle, rw_node_rec& detail) {
    rw_run_rec* run = rw_run_get(run_handle);
    if (!run) return 0;
    auto source = std::make_unique<rw_detail_source_rec>();
    source->run = run_handle;
    source->detail = &detail;
    if (const rw_detail_source_rec* parent = parent_source(*run)) source->rows = parent->rows;
    if (const rw_report_screen_rec* screen = rw_run_screen(*run)) rw_widgets_initialize(*screen, detail);
    source->query = rw_node_text_view(&detail, rw_attr_of::query);
    source->second = rw_node_text_view(&detail, rw_attr_of::bundle);
    source->kind = detail.source();
    source->default_cursor = rw_node_flag(&detail, rw_attr_of::use_default_cursor);
    if (source->kind != SourceKind::function && (!expand(source->query) || !expand(source->second))) return 0;
    // A source of a kind none of the others is read as SQL is, an empty query included.
    const bool read_as_sql =
        source->kind != SourceKind::receive && source->kind != SourceKind::tm && source->kind != SourceKind::function;
    const bool empty_text = read_as_sql && source->query.find_first_not_of(' ') == std::string::npos;
    if (empty_text) return 0;
    const int opened = open_source(*source);
    if (opened == row) {
        source->open = true;
        return rw_handle_new(std::move(source));
    }
    if (opened == no_row) {
        if (rw_run_get(run_handle)->parent == 0) {
            rw_error_arg_text(ErrorSlot::statement, source->query);
            rw_error_arg(ErrorSlot::call_node, &detail);
            rw_error_raise(rw_error(ErrorClass::warning, ErrorContext::structure, RwMessage::no_rows));
        }
        close_source(*source);
    }
    return 0;
}

int rw_detail_source_next(rw_handle handle) {
    auto* source = rw_handle_get<rw_detail_source_rec>(handle);
    if (!source) return 1;
    const rw_handle run_handle = source->run;
    rw_node_rec& detail = *source->detail;
    const int32_t remembered = source->rows;

    bool calls_done = true;
    // The row's Prints and group headers named themselves in errors; a failing pre-break call names the Detail.
    rw_error_arg(ErrorSlot::call_node, &detail);
    const std::string pre_break(rw_node_text_view(&detail, rw_attr_of::pre_break_call));
    for (size_t start = 0; start < pre_break.size() && calls_done;) {
        size_t end = start;
        char quote = 0;
        for (; end < pre_break.size(); ++end) {
            const char c = pre_break[end];
            if (c == '\\') {
                ++end;
                continue;
            }
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == ';') {
                break;
            }
        }
        const std::string call = pre_break.substr(start, end - start);
        start = end + 1;
        if (call.find_first_not_of(' ') == std::string::npos) continue;
        if (const int value = rw_control_call(call); value != 0) {
            rw_call_status(run_handle, value, rw_run_get(run_handle)->mode == RunMode::command);
            calls_done = false;
        }
    }
    if (source->rows > 0 && rw_node_flag(&detail, rw_attr_of::one_per_page)) {
        rw_output_end_page(rw_run_get(run_handle)->output, true);
    }
    rw_page_totals_row(run_handle, true);
    if (calls_done && rw_error_lowest_class() == 0) {
        const bool footers_output = rw_break_process(run_handle, source->rows);
        source = rw_handle_get<rw_detail_source_rec>(handle);
        if (!footers_output) source->rows = remembered;
    }
    bool output = false;
    if (rw_error_lowest_class() == 0) {
        const rw_xml_element element(run_handle, detail);
        rw_run_rec* run = rw_run_get(run_handle);
        if (const rw_report_screen_rec* screen = rw_run_screen(*run)) rw_widgets_update(*screen, detail);
        for (rw_node_rec* print = detail.prints.get(); print && rw_error_lowest_class() == 0;
             print = print->next.get()) {
            rw_run_get(run_handle)->output_written = false;
            if (rw_exec_print_node(run_handle, *print) != 0) break;
            output = output || rw_run_get(run_handle)->output_written;
        }
    }
    rw_page_totals_row(run_handle, false);
    const int status = rw_error_lowest_class();
    if (status == static_cast<int>(ErrorClass::end_instance_call) ||
        status == static_cast<int>(ErrorClass::end_instance)) {
        rw_error_clear_lowest_class();
    }
    source = rw_handle_get<rw_detail_source_rec>(handle);
    if (!source) return 1;
    if (source->rows == remembered && output) ++source->rows;
    rw_group_contexts_rebuild(*rw_run_get(run_handle));
    if (rw_error_lowest_class() != 0) return 1;
    switch (fetch_source(*source)) {
        case row: return 0;
        case 2: rw_error_raise(rw_stop(ErrorClass::end_instance)); return 1;
        case 4: rw_error_raise(rw_stop(ErrorClass::end_report_quiet)); return 1;
        case 5: rw_error_raise(rw_stop(ErrorClass::stop_all)); return 1;
        case failure:
            // A function that closed the report's screen failed for that: the run stops as the close asked.
            rw_error_raise(rw_stop(rw_run_screen_closed(run_handle) ? ErrorClass::stop_all : ErrorClass::abort_run));
            return 1;
        default: return 1;
    }
}

int rw_detail_source_close(rw_handle handle) {
    auto* source = rw_handle_get<rw_detail_source_rec>(handle);
    if (!source) return 0;
    const int closed = close_source(*source);
    if (rw_run_rec* run = rw_run_get(source->run)) {
        if (rw_detail_source_rec* parent = parent_source(*run)) parent->rows = source->rows;
    }
    rw_handle_free(handle);
    return closed == failure ? 1 : 0;
}

}  // namespace kov
