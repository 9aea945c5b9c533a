#include "support/presentation/recording_windows.h"

#include <stdexcept>

#include <kov/keys.h>
#include <kov/mouse.h>
#include <kov/presentation.h>

#include "menus/wrap/wrap.h"
#include "objects/ids.h"
#include "px/fields/field.h"
#include "px/fields/field_data.h"
#include "px/forms/form.h"
#include "px/handler_table.h"
#include "px/input/callback.h"
#include "px/input/queue.h"
#include "px/menus/menus.h"
#include "px/widgets/label.h"
#include "px/widgets/widget.h"
#include "runtime/text.h"
#include "screen/dialogs/dialog_requests.h"

namespace kov::test {
namespace {

constexpr PixelSize display_size{1024, 768};
constexpr PixelSize grid_size{200, 100};

RecordingWindows* system = nullptr;

template <typename Record>
FakeWindow& of(Record& record) {
    if (!record.wdata) record.wdata = std::make_unique<FakeWindow>();
    return *window_data<FakeWindow>(&record);
}

template <typename Request>
int with_window(Request& request, auto action) {
    if (!request.record->wdata) return px_no_object;
    action(of(*request.record));
    return px_ok;
}

int get_size(auto& request) {
    return with_window(request, [&](FakeWindow& w) { request.size = w.rect.size; });
}
int get_position(auto& request) {
    return with_window(request, [&](FakeWindow& w) { request.point = w.rect.origin; });
}
int move(auto& request) {
    return with_window(request, [&](FakeWindow& w) { w.rect.origin = request.point; });
}

PixelSize cell_of(const px_form_rec& form) { return form.memo.font.empty() ? system->cell : system->large_cell; }
std::string trimmed(std::string_view text) { return std::string(trim_trailing(text)); }

int process_messages(int wait) {
    if (!wait) return 0;
    if (system->user.empty()) {
        px_inq_put(ABORT);
        return 1;
    }
    const std::function<void()> step = std::move(system->user.front());
    system->user.pop_front();
    step();
    return 1;
}

void add_services(HandlerTable& table) {
    table.on<[] { return px_failed; }>(PX_OP_ALIAS_BEGIN);
    table.on<[](BaseColorTexts& texts) {
        for (int index = 0; std::string & text : texts) text = "color" + std::to_string(index++);
    }>(PX_OP_BASE_COLORS);
    // Only the base colours and "r / g / b" triples name colours here.
    table.on<[](const char* text) {
        return text && (std::string_view(text).starts_with("color") ||
                        std::string_view(text).find('/') != std::string_view::npos);
    }>(PX_OP_COLOR_TEXT_VALID);
    table.on<process_messages>(PX_OP_PROCESS_MESSAGES);
    table.on<[] { return 0; }>(PX_OP_PROCESS_MESSAGES_LEAVING_KEYS);
    table.on<[] { return -1; }>(PX_OP_TIMER_PENDING);
    table.on<[](const StatusText& status) { system->status_text = status.request->cache.text; }>(PX_OP_STATUS_TEXT);
    table.on<[](int kind, const MessageRequest& message) {
        system->message_boxes.push_back(message.text);
        system->message_kinds.push_back(MessageKind{kind});
        px_inq_put(message.buttons.empty() ? ' ' : message.buttons.back().key);
    }>(PX_OP_MESSAGE_BOX);
    table.on<[](const CaretRequest& caret) { system->caret = caret; }>(PX_OP_CARET_MOVE);
    table.on<[](const HelpRequest& help) { system->help = help; }>(PX_OP_HELP);
    table.on<[](SelectionRequest& request) {
        request.text = system->clipboard;
        request.separators = "\n";
    }>(PX_OP_CLIP_GET);
    table.on<[](SelectionRequest& request) { of(*request.field).selection = request; }>(PX_OP_SEL_SET);
    table.on<[](SelectionRequest& request) { of(*request.field).selection.reset(); }>(PX_OP_SEL_CLEAR);
    table.on<[](SelectionRequest& request) {
        const std::optional<SelectionRequest>& selection = of(*request.field).selection;
        if (!selection) return false;
        request.start = selection->start;
        request.end = selection->end;
        request.raw_start = selection->raw_start;
        request.raw_end = selection->raw_end;
        return true;
    }>(PX_OP_SEL_GET);
}

void add_forms(HandlerTable& table) {
    table.on<[](px_form_rec& form) {
        ++system->form_windows;
        of(form).text = px_form_get_title(form);
    }>(PX_OP_FORM_CREATE);
    table.on<[] { --system->form_windows; }>(PX_OP_FORM_DESTROY);
    table.on<[](px_form_rec* form) { system->active_form = form; }>(PX_OP_FORM_ACTIVATE);
    table.on<[](px_form_rec& form) { of(form).visible = true; }>(PX_OP_FORM_SHOW);
    table.on<[](px_form_rec& form) { of(form).visible = false; }>(PX_OP_FORM_HIDE);
    table.on<[](px_form_rec& form) { of(form).text = px_form_get_title(form); }>(PX_OP_FORM_TITLE);
    table.on<[](px_form_rec& form) { return form.wdata != nullptr; }>(PX_OP_FORM_HAS_WINDOW);
    table.on<[](FormSize& request) { request.size = cell_of(*request.record); }>(PX_OP_FORM_FONT_CELL);
    table.on<get_position<FormPoint>>(PX_OP_FORM_GET_POS);
    table.on<move<FormPoint>>(PX_OP_FORM_MOVE);
    table.on<get_size<FormSize>>(PX_OP_FORM_GET_OUTER_SIZE);
    table.on<get_size<FormSize>>(PX_OP_FORM_GET_CLIENT_SIZE);
    table.on<[](FormSize& request) { of(*request.record).rect.size = request.size; }>(PX_OP_FORM_RESIZE);
    table.on<[](FormSize& request) { request.size = of(*request.record).contents; }>(PX_OP_FORM_GET_SIZE);
    table.on<[](FormSize& request) { of(*request.record).contents = request.size; }>(PX_OP_FORM_SET_SIZE);
    table.on<[](FormPoint& request) { of(*request.record).scroll = request.point; }>(PX_OP_FORM_SCROLL_TO);
    table.on<[](FormPoint& request) {
        request.point = {-of(*request.record).scroll.x, -of(*request.record).scroll.y};
    }>(PX_OP_FORM_GET_SCROLL);
    table.on<[](PixelRect& area) { area = {{}, display_size}; }>(PX_OP_FORM_AREA);
    table.on<[] { return 1; }>(PX_OP_FORM_SUPPORTED);
}

void open_field(px_field_rec& field) {
    FakeWindow& window = of(field);
    const element_rec& element = field.element();
    window.rect.size = *px_field_get_size(field);
    window.visible = !px_field_window_suppressed(field);
    if (px_field_is_wordwrap(element)) {
        window.text = px_field_value_text(element, 0, scrl_wrap_length(element));
    } else if (field.is_multi_occ()) {
        for (int row = 1; row <= px_field_occ_in_use(field.field()); ++row) {
            window.items.push_back(trimmed(px_field_text_copy(element, row)));
        }
    } else {
        window.text = trimmed(px_field_text_copy(element));
    }
}

void set_text(const FieldText& change) {
    FakeWindow& window = of(*change.field);
    std::string& text =
        change.field->is_multi_occ() ? window.items.at(std::size_t(change.occurrence - 1)) : window.text;
    const auto first = static_cast<std::size_t>(change.first);
    const auto count = static_cast<std::size_t>(change.last - change.first + 1);
    text.resize(change.text.size(), ' ');
    text = trimmed(text.replace(first, count, change.text.substr(first, count)));
}

void change_items(int count, const FieldOccurrenceText& change) {
    FakeWindow& window = of(*change.field);
    const auto place = window.items.begin() + (change.occurrence - 1);
    count > 0 ? window.items.insert(place, trimmed(change.text)) : window.items.erase(place, place - count);
    if (window.marks.empty() || *window.marks.rbegin() < change.occurrence) return;
    std::set<int> marks;
    for (const int mark : window.marks) {
        if (mark < change.occurrence) marks.insert(mark);
        if (mark >= change.occurrence - std::min(count, 0)) marks.insert(mark + count);
    }
    window.marks = marks;
}

void add_fields(HandlerTable& table) {
    table.on<[](px_field_rec& field) { of(field); }>(PX_OP_FIELD_CREATE);
    table.on<open_field>(PX_OP_FIELD_OPEN);
    table.on<[](FieldCells& cells) {
        const PixelSize cell = cell_of(cells.field->form());
        cells.size = {cells.columns * cell.width + system->field_frame.width,
                      cells.rows * cell.height + system->field_frame.height};
    }>(PX_OP_FIELD_DEFAULT_SIZE);
    table.on<get_size<FieldSize>>(PX_OP_FIELD_GET_SIZE);
    table.on<get_position<FieldPoint>>(PX_OP_FIELD_GET_POS);
    table.on<move<FieldPoint>>(PX_OP_FIELD_MOVE);
    table.on<[](const FieldResize& r) { of(*r.field).rect.size = *px_field_get_size(*r.field); }>(PX_OP_FIELD_RESIZE);
    table.on<set_text>(PX_OP_FIELD_SET_TEXT);
    table.on<change_items>(PX_OP_FIELD_INSERT_OCC);
    table.on<[](int selected, const FieldOccurrenceText& mark) {
        selected ? void(of(*mark.field).marks.insert(mark.occurrence))
                 : void(of(*mark.field).marks.erase(mark.occurrence));
    }>(PX_OP_FIELD_SET_MARK);
    table.on<[](const TextReplacement& r) {
        of(*r.field).text.replace(std::size_t(r.start), std::size_t(r.end - r.start), r.text);
    }>(PX_OP_FIELD_REPLACE_TEXT);
    table.on<[](int top, px_field_rec& field) { of(field).top = top; }>(PX_OP_FIELD_SCROLL_TO);
    table.on<[](FieldRange& range) {
        range = {range.field, of(*range.field).top, std::min(range.field->field().element_count(), system->most_rows)};
    }>(PX_OP_FIELD_VISIBLE_RANGE);
    table.on<[](int hidden, px_field_rec& field) { of(field).visible = !hidden; }>(PX_OP_FIELD_SHOW);
    table.on<[] { return system->item_height; }>(PX_OP_FIELD_METRIC);
    // As the native drop-down answers: its own list is in use.
    table.on<[](int, px_field_rec& field) { return field.wdata ? 1 : px_no_object; }>(PX_OP_COMBO_DROP_DOWN);
    table.on<[](int release, ListSelection& selection) {
        if (!release)
            selection.occurrences.assign(of(*selection.field).marks.begin(), of(*selection.field).marks.end());
    }>(PX_OP_LIST_GET_SELECTION);
}

void show_label(px_label_rec& label) {
    const PixelSize cell = cell_of(*label.form);
    of(label).text = px_label_text(*label.label);
    of(label).rect.size = {label.label->length() * cell.width, cell.height};
}

void add_labels_and_widgets(HandlerTable& table) {
    table.on<show_label>(PX_OP_LABEL_CREATE);
    table.on<show_label>(PX_OP_LABEL_REFRESH);
    table.on<get_size<LabelSize>>(PX_OP_LABEL_GET_SIZE);
    table.on<get_position<LabelPoint>>(PX_OP_LABEL_GET_POS);
    table.on<move<LabelPoint>>(PX_OP_LABEL_MOVE);
    table.on<[](px_widget_rec& widget) {
        of(widget).rect.size = widget.type == GraphType::grid ? grid_size : widget.rect.size;
    }>(PX_OP_WIDGET_CREATE);
    table.on<[](WidgetGeometry& geometry) { of(*geometry.widget).rect = geometry.rect; }>(PX_OP_WIDGET_SET_RECT);
    table.on<[](WidgetGeometry& geometry) {
        geometry = {geometry.widget, of(*geometry.widget).rect, {1, 1}, {1, 1}};
    }>(PX_OP_WIDGET_GET_RECT);
}

FakeMenu& menu_of(const px_menu_request_rec& request) { return *static_cast<FakeMenu*>(request.handle); }

FakeMenu* build_menu(menu_instance_rec* instance) {
    if (!instance) return nullptr;
    FakeMenu& menu = system->menus.emplace_back();
    px_menu_build(*instance, &menu);
    return &menu;
}

void insert_entry(const px_menu_request_rec& request) {
    FakeMenu* submenu = build_menu(request.instance);
    if (!request.handle) return;
    auto& entries = menu_of(request).entries;
    entries.insert(entries.begin() + request.index, {request.item, px_menu_item_label(*request.item), submenu});
}

void delete_entry(const px_menu_request_rec& request) {
    menu_of(request).entries.erase(menu_of(request).entries.begin() + request.index);
}

void add_menus(HandlerTable& table) {
    table.on<insert_entry>(PX_OP_MENU_CREATE);
    table.on<insert_entry>(PX_OP_TOOL_CREATE);
    table.on<delete_entry>(PX_OP_MENU_ITEM_DELETE);
    table.on<delete_entry>(PX_OP_TOOL_DELETE);
    table.on<[](const px_menu_request_rec& request) {
        menu_of(request).entries.at(std::size_t(request.index)).label = px_menu_item_label(*request.item);
    }>(PX_OP_MENU_ITEM_CHANGE);
    table.on<[](const px_menu_request_rec& r) { system->menu_bar = static_cast<FakeMenu*>(r.handle); }>(
        PX_OP_MENU_INSTALL);
    table.on<[](const px_menu_request_rec& r) { system->toolbar = static_cast<FakeMenu*>(r.handle); }>(
        PX_OP_TOOLBAR_SHOW);
    table.on<[](px_menu_request_rec& r) { return px_menu_toolbar_fill(r, &system->menus.emplace_back()); }>(
        PX_OP_TOOLBAR_CREATE);
    table.on<[](int fill, menu_instance_rec&) {
        if (fill || !system->popup) px_menu_popup_fill(system->popup = &system->menus.emplace_back());
    }>(PX_OP_MENU_POPUP);
}

int dispatch(unsigned opcode, int argument, void* data) {
    static const HandlerTable table = [] {
        HandlerTable all;
        for (const auto add : {add_services, add_forms, add_fields, add_labels_and_widgets, add_menus}) add(all);
        return all;
    }();
    if (!system) return 0;
    system->sent.push_back(opcode);
    const int result = table.run(opcode, argument, data);
    if (system->window_procedure) system->window_procedure(opcode, argument);
    return result;
}

template <typename Record>
FakeWindow& existing(Record* record, std::string_view name) {
    if (!record || !record->wdata) throw std::runtime_error("no window shows " + std::string(name));
    return of(*record);
}

}  // namespace

std::vector<std::string> FakeMenu::labels() const {
    std::vector<std::string> all;
    for (const Entry& entry : entries) all.push_back(entry.label);
    return all;
}

RecordingWindows::RecordingWindows() {
    system = this;
    px_set_dispatch(dispatch);
    sm_px_setup(nullptr, nullptr);
    static DisplayHook interface_hook = nullptr;
    interface_hook = display_hook;
    display_hook = [](unsigned code, int argument, void* data) {
        if (system) system->notices.push_back(code);
        return interface_hook(code, argument, data);
    };
}

RecordingWindows::~RecordingWindows() { system = nullptr; }

FakeWindow& RecordingWindows::window(std::string_view name, int element) {
    object_rec* object = obj_from_id(obj_widget_id_by_name(current_screen_id, name));
    if (const label_rec* label = object_cast<label_rec>(object)) return existing(px_label_rec_of_object(*label), name);
    if (const box_rec* box = object_cast<box_rec>(object)) return existing(px_widget_rec_of_object(*box), name);
    const field_rec* field = object_cast<field_rec>(object);
    return existing(field ? px_field_rec_of_field(&field->elements.at(std::size_t(element))) : nullptr, name);
}

FakeWindow& RecordingWindows::form_window() { return existing(px_form_of_object(current_screen), "the screen"); }

// The session has put its scripted terminal in the interface's place.
PresentationSession::PresentationSession() {
    rt_platform_hook = px_input_callback;
    sm_mouse_init();
}

}  // namespace kov::test
