#include "com/agent/agent.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include <kov/cursor.h>
#include <kov/properties.h>

#include "fields/field_info.h"
#include "fields/put.h"
#include "fields/reference.h"
#include "menus/grids/grid.h"
#include "menus/grids/grid_text.h"
#include "mswin/context.h"
#include "mswin/ini.h"
#include "mswin/window_records.h"
#include "objects/ids.h"
#include "objects/properties.h"
#include "objects/screen.h"
#include "px/fields/field.h"
#include "px/fields/field_data.h"
#include "runtime/memory.h"
#include "runtime/os.h"
#include "runtime/setup/setup.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

// How every answer is addressed.
constexpr int answer_to = 16;
constexpr int agent_version = 2;
constexpr std::size_t longest_cell_text = 255;

struct AgentEntries {
    int(KOV_QAP_CALL* initialize)(int);
    void(KOV_QAP_CALL* terminate)();
    int(__cdecl* register_function)(const char* class_name, const char* name, QapFunction, int result, int count, ...);
    int(KOV_QAP_CALL* route_all)(const char* class_name);
    void(KOV_QAP_CALL* return_null)(int);
    void(KOV_QAP_CALL* return_boolean)(int, int);
    void(KOV_QAP_CALL* return_integer)(int, int);
    void(KOV_QAP_CALL* return_real)(int, double);
    void(KOV_QAP_CALL* return_string)(int, const char*);
    void(KOV_QAP_CALL* return_list_open)(int);
    void(KOV_QAP_CALL* return_list_close)(int);
};

// Kept for the life of the process; shut-down runs from atexit.
struct Agent {
    void* library = nullptr;
    bool has_entries = false;
    bool started = false;
    AgentEntries entries{};
};

Agent& agent() { return immortal<Agent>(); }
const AgentEntries& entries() { return agent().entries; }

void answer(int value) { entries().return_integer(answer_to, value); }
void answer(double value) { entries().return_real(answer_to, value); }
void answer(std::string_view value) { entries().return_string(answer_to, std::string(value).c_str()); }
void answer_text(const char* value) { entries().return_string(answer_to, value ? value : ""); }

// The call's arguments.
class Call {
public:
    explicit Call(const qap_call_rec& record) : record_(record) {}
    HWND window() const { return record_.window; }
    int integer(int index) const { return record_.arguments[index].value.integer; }
    double real(int index) const { return record_.arguments[index].value.real; }
    const char* text(int index) const {
        const char* value = record_.arguments[index].value.text;
        return value ? value : "";
    }

private:
    const qap_call_rec& record_;
};

// ---- The objects that a call addresses

ObjectId id_of(object_rec* object) { return object ? obj_id_of(*object) : 0; }

// The field of a control window.
field_rec* control_field(HWND window) {
    if (GetDlgCtrlID(window) <= 0) return nullptr;
    const mw_window_rec* record = mw_window_identify(window);
    return record && record->field ? &record->field->field() : nullptr;
}

// The screen of a screen window; the frame stands for the current screen.
screen_rec* window_screen(HWND window) {
    if (screen_rec* screen = mw_window_screen(window)) return screen;
    return window && window == mw_context().frame_wnd ? current_screen : nullptr;
}

box_rec* window_grid(HWND window) {
    const mw_window_rec* record = mw_window_identify(window);
    object_rec* object = record ? record->object() : nullptr;
    if (!object || object->kind != ObjectKind::box) return nullptr;
    auto* box = static_cast<box_rec*>(object);
    return box->has(BoxFlag::grid) && grid_get_record(*box) ? box : nullptr;
}

// The member at a visible position from 0.
field_rec* grid_member_at(const box_rec& grid, int position) { return grid_get_visible_member(grid, position + 1); }

// ---- Registered functions

template <auto body>
void KOV_QAP_CALL registered(const qap_call_rec* record) noexcept {
    try {
        if (record) body(Call(*record));
    } catch (...) {
    }
}

// Property functions, for an object that the window gives.
template <ObjectId (*object_of)(HWND)>
struct PropertyFunctions {
    static ObjectId id(const Call& call) { return object_of(call.window()); }
    static void get_int(const Call& c) { answer(sm_prop_get_int(id(c), c.integer(0))); }
    static void get_str(const Call& c) { answer_text(sm_prop_get_str(id(c), c.integer(0))); }
    static void get_dbl(const Call& c) { answer(sm_prop_get_dbl(id(c), c.integer(0))); }
    static void get_x_int(const Call& c) { answer(sm_prop_get_x_int(id(c), c.integer(0), c.integer(1))); }
    static void get_x_str(const Call& c) { answer_text(sm_prop_get_x_str(id(c), c.integer(0), c.integer(1))); }
    static void get_x_dbl(const Call& c) { answer(sm_prop_get_x_dbl(id(c), c.integer(0), c.integer(1))); }
    static void get_m_int(const Call& c) { answer(sm_prop_get_m_int(id(c), c.integer(0), c.integer(1))); }
    static void get_m_str(const Call& c) { answer_text(sm_prop_get_m_str(id(c), c.integer(0), c.integer(1))); }
    static void get_m_dbl(const Call& c) { answer(sm_prop_get_m_dbl(id(c), c.integer(0), c.integer(1))); }
    static void set_int(const Call& c) { answer(sm_prop_set_int(id(c), c.integer(0), c.integer(1))); }
    static void set_str(const Call& c) { answer(sm_prop_set_str(id(c), c.integer(0), c.text(1))); }
    static void set_dbl(const Call& c) { answer(sm_prop_set_dbl(id(c), c.integer(0), c.real(1))); }
    static void set_x_int(const Call& c) { answer(sm_prop_set_x_int(id(c), c.integer(0), c.integer(1), c.integer(2))); }
    static void set_x_str(const Call& c) { answer(sm_prop_set_x_str(id(c), c.integer(0), c.integer(1), c.text(2))); }
    static void set_x_dbl(const Call& c) { answer(sm_prop_set_x_dbl(id(c), c.integer(0), c.integer(1), c.real(2))); }
    static void set_m_int(const Call& c) { answer(sm_prop_set_m_int(id(c), c.integer(0), c.integer(1), c.integer(2))); }
    static void set_m_str(const Call& c) { answer(sm_prop_set_m_str(id(c), c.integer(0), c.integer(1), c.text(2))); }
    static void set_m_dbl(const Call& c) { answer(sm_prop_set_m_dbl(id(c), c.integer(0), c.integer(1), c.real(2))); }
};

// The four integers of pr_get_x_m and pr_set_x_m address a value in id space 0: object, item, property, index.
PropAddress address_of(const Call& call) {
    return {.object = call.integer(0), .property = call.integer(2), .item = call.integer(1), .index = call.integer(3)};
}

void get_sm_base(const Call&) { answer(cfg_zavozi()); }
void prop_error(const Call&) { answer(sm_prop_error()); }
void pr_err_msg(const Call& c) { answer(prop_error_message(c.integer(0))); }
void pr_get_x_m_int(const Call& c) { answer(prop_fetch_int(address_of(c))); }
void pr_get_x_m_str(const Call& c) { answer(prop_fetch_str(address_of(c)).value_or("")); }
void pr_get_x_m_dbl(const Call& c) { answer(prop_fetch_dbl(address_of(c))); }
void pr_set_x_m_int(const Call& c) { answer(prop_store(address_of(c), PropValue(c.integer(4)))); }
void pr_set_x_m_str(const Call& c) { answer(prop_store(address_of(c), PropValue(std::string(c.text(4))))); }
void pr_set_x_m_dbl(const Call& c) { answer(prop_store(address_of(c), PropValue(c.real(4)))); }

ObjectId control_object(HWND window) { return id_of(control_field(window)); }
ObjectId screen_object(HWND window) { return id_of(window_screen(window)); }
ObjectId grid_object(HWND window) { return id_of(window_grid(window)); }

// ---- Grid functions

// The text of a cell as the grid shows it; nothing when there is no such cell.
std::optional<std::string> shown_text(const box_rec& grid, int row, int column) {
    field_rec* member = row >= 1 && column >= 1 ? grid_get_visible_member(grid, column) : nullptr;
    if (!member) return grid_get_cell_value(grid, row, column);
    if (!ref_from_field(*member, row)) return std::nullopt;
    return px_field_display_text(member->first(), row).text;
}

// The same, at most 255 characters.
std::optional<std::string> cell_text(const box_rec& grid, int row, int column) {
    std::optional<std::string> text = shown_text(grid, row, column);
    if (text && text->size() > longest_cell_text) text->resize(longest_cell_text);
    return text;
}

void get_cell_text(const Call& c) {
    const box_rec* grid = window_grid(c.window());
    answer(grid ? cell_text(*grid, c.integer(0), c.integer(1)).value_or("") : "");
}

void get_row_text(const Call& c) {
    const box_rec* grid = window_grid(c.window());
    entries().return_list_open(answer_to);
    const int columns = grid ? grid_visible_count(*grid) : 0;
    for (int column = 1; column <= columns; ++column) answer(cell_text(*grid, c.integer(0), column).value_or(""));
    entries().return_list_close(answer_to);
}

void set_cell_text(const Call& c) {
    const box_rec* grid = window_grid(c.window());
    const int row = c.integer(0);
    field_rec* member = grid && row >= 1 ? grid_get_visible_member(*grid, c.integer(1)) : nullptr;
    const std::optional<reference_rec> cell = member && c.integer(1) >= 1 ? ref_from_field(*member, row) : std::nullopt;
    answer(cell && fld_put_ref(*cell, c.text(2)) == 0 ? 0 : 1);
}

void get_column_count(const Call& c) {
    const box_rec* grid = window_grid(c.window());
    answer(grid ? grid_visible_count(*grid) : 0);
}

void get_column_name(const Call& c) {
    const box_rec* grid = window_grid(c.window());
    const grid_rec* record = grid ? grid_get_record(*grid) : nullptr;
    if (!record || record->column_titles == ColumnTitles::none) return answer("");
    answer(grid_column_title_text(*grid, c.integer(0)).value_or(""));
}

// The current field, at its first element.
field_rec* current_field() {
    const element_rec* element = current_screen ? current_screen->current_element : nullptr;
    return element ? element->field : nullptr;
}

void get_current_column(const Call& c) {
    const box_rec* grid = window_grid(c.window());
    const field_rec* field = current_field();
    if (!grid || !field || field->grid != grid) return answer(0);
    answer(std::max(grid_member_visible_position(*field) - 1, 0));
}

void get_current_row(const Call&) {
    const element_rec* element = current_screen ? current_screen->current_element : nullptr;
    answer(element ? fld_occurrence_of_element(*element) : 0);
}

void get_onscreen_row_count(const Call& c) {
    const box_rec* grid = window_grid(c.window());
    const grid_rec* record = grid ? grid_get_record(*grid) : nullptr;
    answer(record ? record->onscreen_rows : 0);
}

void get_total_row_count(const Call& c) {
    const box_rec* grid = window_grid(c.window());
    answer(grid ? grid_row_count(*grid) : 0);
}

// Kept as the tool knows it: no cell counts as empty.
void is_cell_empty(const Call&) { answer(0); }

// Kept as the tool knows it: the column after the one named, and the row before it.
void set_current_cell(const Call& c) {
    const box_rec* grid = window_grid(c.window());
    field_rec* member = grid ? grid_member_at(*grid, c.integer(1) + 1) : nullptr;
    screen_rec* screen = member ? static_cast<screen_rec*>(member->owner) : nullptr;
    if (!screen) return answer(0);
    const int field_number = member->number();
    const ScreenHandle handle = screen->handle;
    win_select_screen(*screen);
    if (is_current_screen(handle)) sm_o_gofield(field_number, c.integer(0) - 1);
    answer(0);
}

void set_current_row(const Call&) { answer(0); }

ObjectId column_object(const Call& c) {
    const box_rec* grid = window_grid(c.window());
    return id_of(grid ? grid_member_at(*grid, c.integer(0)) : nullptr);
}

void col_get_int(const Call& c) { answer(sm_prop_get_int(column_object(c), c.integer(1))); }
void col_get_str(const Call& c) { answer_text(sm_prop_get_str(column_object(c), c.integer(1))); }
void col_get_dbl(const Call& c) { answer(sm_prop_get_dbl(column_object(c), c.integer(1))); }
void col_set_int(const Call& c) { answer(sm_prop_set_int(column_object(c), c.integer(1), c.integer(2))); }
void col_set_str(const Call& c) { answer(sm_prop_set_str(column_object(c), c.integer(1), c.text(2))); }
void col_set_dbl(const Call& c) { answer(sm_prop_set_dbl(column_object(c), c.integer(1), c.real(2))); }

// ---- Registration

struct Registration {
    const char* name;
    QapFunction function;
    int result;
    std::initializer_list<int> arguments;
};

constexpr int I = qap_integer_argument;
constexpr int R = qap_real_argument;
constexpr int T = qap_text_argument;

template <ObjectId (*object_of)(HWND)>
std::initializer_list<Registration> window_functions() {
    using P = PropertyFunctions<object_of>;
    static const std::initializer_list<Registration> rows = {
        {"get_sm_base", registered<get_sm_base>, qap_text, {}},
        {"prop_error", registered<prop_error>, qap_integer, {}},
        {"pr_err_msg", registered<pr_err_msg>, qap_integer, {I}},
        {"prop_get_int", registered<P::get_int>, qap_integer, {I}},
        {"prop_get_str", registered<P::get_str>, qap_text, {I}},
        {"prop_get_dbl", registered<P::get_dbl>, qap_real, {I}},
        {"prop_get_x_int", registered<P::get_x_int>, qap_integer, {I, I}},
        {"prop_get_x_str", registered<P::get_x_str>, qap_text, {I, I}},
        {"prop_get_x_dbl", registered<P::get_x_dbl>, qap_real, {I, I}},
        {"prop_get_m_int", registered<P::get_m_int>, qap_integer, {I, I}},
        {"prop_get_m_str", registered<P::get_m_str>, qap_text, {I, I}},
        {"prop_get_m_dbl", registered<P::get_m_dbl>, qap_real, {I, I}},
        {"prop_set_int", registered<P::set_int>, qap_integer, {I, I}},
        {"prop_set_str", registered<P::set_str>, qap_integer, {I, T}},
        {"prop_set_dbl", registered<P::set_dbl>, qap_integer, {I, R}},
        {"prop_set_x_int", registered<P::set_x_int>, qap_integer, {I, I, I}},
        {"prop_set_x_str", registered<P::set_x_str>, qap_integer, {I, I, T}},
        {"prop_set_x_dbl", registered<P::set_x_dbl>, qap_integer, {I, I, R}},
        {"prop_set_m_int", registered<P::set_m_int>, qap_integer, {I, I, I}},
        {"prop_set_m_str", registered<P::set_m_str>, qap_integer, {I, I, T}},
        {"prop_set_m_dbl", registered<P::set_m_dbl>, qap_integer, {I, I, R}},
        {"pr_get_x_m_int", registered<pr_get_x_m_int>, qap_integer, {I, I, I, I}},
        {"pr_get_x_m_str", registered<pr_get_x_m_str>, qap_text, {I, I, I, I}},
        {"pr_get_x_m_dbl", registered<pr_get_x_m_dbl>, qap_real, {I, I, I, I}},
        {"pr_set_x_m_int", registered<pr_set_x_m_int>, qap_integer, {I, I, I, I, I}},
        {"pr_set_x_m_str", registered<pr_set_x_m_str>, qap_integer, {I, I, I, I, T}},
        {"pr_set_x_m_dbl", registered<pr_set_x_m_dbl>, qap_integer, {I, I, I, I, R}},
    };
    return rows;
}

std::initializer_list<Registration> grid_functions() {
    using P = PropertyFunctions<grid_object>;
    static const std::initializer_list<Registration> rows = {
        {"get_cell_text", registered<get_cell_text>, qap_text, {I, I}},
        {"get_row_text", registered<get_row_text>, qap_text_list, {I}},
        {"set_cell_text", registered<set_cell_text>, qap_integer, {I, I, T}},
        {"get_column_count", registered<get_column_count>, qap_integer, {}},
        {"get_column_name", registered<get_column_name>, qap_text, {I}},
        {"get_current_column", registered<get_current_column>, qap_integer, {}},
        {"get_current_row", registered<get_current_row>, qap_integer, {}},
        {"get_onscreen_row_count", registered<get_onscreen_row_count>, qap_integer, {}},
        {"get_total_row_count", registered<get_total_row_count>, qap_integer, {}},
        {"is_cell_empty", registered<is_cell_empty>, qap_integer, {I, I}},
        {"set_current_cell", registered<set_current_cell>, qap_integer, {I, I}},
        {"set_current_row", registered<set_current_row>, qap_integer, {I}},
        {"prop_get_int", registered<P::get_int>, qap_integer, {I}},
        {"prop_get_str", registered<P::get_str>, qap_text, {I}},
        {"prop_get_dbl", registered<P::get_dbl>, qap_real, {I}},
        {"prop_set_int", registered<P::set_int>, qap_integer, {I, I}},
        {"prop_set_str", registered<P::set_str>, qap_integer, {I, T}},
        {"prop_set_dbl", registered<P::set_dbl>, qap_integer, {I, R}},
        {"prop_col_get_int", registered<col_get_int>, qap_integer, {I, I}},
        {"prop_col_get_str", registered<col_get_str>, qap_text, {I, I}},
        {"prop_col_get_dbl", registered<col_get_dbl>, qap_real, {I, I}},
        {"prop_col_set_int", registered<col_set_int>, qap_integer, {I, I, I}},
        {"prop_col_set_str", registered<col_set_str>, qap_integer, {I, I, T}},
        {"prop_col_set_dbl", registered<col_set_dbl>, qap_integer, {I, I, R}},
    };
    return rows;
}

// The argument types go as the variable part of the call; at most five.
void register_class(const char* class_name, std::initializer_list<Registration> rows) {
    const auto register_one = entries().register_function;
    for (const Registration& row : rows) {
        int types[5] = {};
        int count = 0;
        for (int type : row.arguments) types[count++] = type;
        register_one(class_name, row.name, row.function, row.result, count, types[0], types[1], types[2], types[3],
                     types[4]);
    }
}

template <typename Entry>
bool look_up(void* library, const char* name, Entry& entry) {
    entry = reinterpret_cast<Entry>(os::module_entry(library, name));
    return entry != nullptr;
}

bool find_entries(void* library, AgentEntries& found) {
    bool all = true;
    all &= look_up(library, "QAP_InitializeV", found.initialize);
    all &= look_up(library, "QAP_Terminate", found.terminate);
    all &= look_up(library, "QAP_RegisterClassFun", found.register_function);
    all &= look_up(library, "QAP_RouteAllClassFun", found.route_all);
    all &= look_up(library, "QAP_ReturnNull", found.return_null);
    all &= look_up(library, "QAP_ReturnBoolean", found.return_boolean);
    all &= look_up(library, "QAP_ReturnInteger", found.return_integer);
    all &= look_up(library, "QAP_ReturnReal", found.return_real);
    all &= look_up(library, "QAP_ReturnString", found.return_string);
    all &= look_up(library, "QAP_ReturnListOpen", found.return_list_open);
    all &= look_up(library, "QAP_ReturnListClose", found.return_list_close);
    return all;
}

void qap_agent_start() {
    Agent& state = agent();
    state.library = os::load_module("assist.dll");
    if (!state.library) return;
    state.has_entries = find_entries(state.library, state.entries);
    if (!state.has_entries || state.entries.initialize(agent_version) == 0) return;
    for (const char* window_class : {"Control", "ChildWin", "MainWin"}) {
        const std::string_view name(window_class);
        register_class(window_class,
                       name == "Control" ? window_functions<control_object>() : window_functions<screen_object>());
        state.entries.route_all(window_class);
    }
    register_class("CustomWin", grid_functions());
}

void qap_agent_stop() {
    const Agent& state = agent();
    if (state.library && state.entries.terminate) state.entries.terminate();
}

}  // namespace

void agent_install() {
    mw_at_stage(ShellStage::started, [] {
        agent().started = mw_option_begins_with("QAP", "ty1", "No");
        if (agent().started) qap_agent_start();
    });
    mw_at_stage(ShellStage::closing, [] {
        if (agent().started) qap_agent_stop();
    });
}

}  // namespace kov
