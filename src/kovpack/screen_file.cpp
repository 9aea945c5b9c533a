// A screen is built as the run-time holds it, off the window stack, and saved by the run-time's writer.
#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <kov/tm.h>

#include "com/activex/properties.h"
#include "fields/install.h"
#include "fields/local_data_blocks.h"
#include "fields/sync_groups.h"
#include "java/web/web_properties.h"
#include "kovpack/compilers.h"
#include "kovpack/property_settings.h"
#include "kovpack/report_source.h"
#include "kovpack/screen_widgets.h"
#include "menus/grids/grid.h"
#include "menus/grids/grid_layout.h"
#include "menus/splitters/splitter.h"
#include "menus/splitters/splitter_properties.h"
#include "menus/tabs/tab.h"
#include "objects/field.h"
#include "objects/item_list.h"
#include "objects/names.h"
#include "objects/presentation.h"
#include "runtime/display_hook.h"
#include "runtime/format.h"
#include "runtime/qz/stream.h"
#include "runtime/run_mode.h"
#include "runtime/scope_guard.h"
#include "screen/dialogue/install.h"
#include "screen/file/screen_writer.h"
#include "screen/objects/boxes.h"
#include "screen/objects/buttons.h"
#include "screen/objects/table_views.h"
#include "screen/properties/rebuild.h"
#include "screen/windows/viewport.h"
#include "screen/windows/window_close.h"
#include "tm/install.h"
#include "widgets/chart/properties/property_handlers.h"

namespace kov::pack {
namespace {

// A binding's length byte also counts itself and the two terminators.
constexpr std::size_t max_binding_text = UINT8_MAX - 3;

std::span<const Value> elements_of(const Value& table, std::string_view key) {
    const Value* const value = table.find(key);
    return value ? value->elements() : std::span<const Value>();
}

Flags<GroupFlag> choice_of(const Value& table) {
    const Value* const choice = table.find("choice");
    if (!choice || choice->text() == "one") return GroupFlag::single_choice;
    if (choice->text() == "zero_or_one") return {GroupFlag::single_choice, GroupFlag::no_default};
    if (choice->text() != "any") choice->fail(format_text("unknown choice \"%s\"", choice->text()));
    return GroupFlag::multiple_choice;
}

control_string_rec binding_of(const Value& entry) {
    control_string_rec binding{key_code_of(entry.key(), entry), {}, {}};
    if (entry.type() == Value::Type::table) {
        entry.allow_only({"command", "label"});
        binding.command = entry.require("command").c_text();
        if (const Value* const label = entry.find("label")) binding.label = label->c_text();
    } else {
        binding.command = entry.c_text();
    }
    if (binding.command.size() + binding.label.value_or("").size() > max_binding_text)
        entry.fail("the control string is too long");
    return binding;
}

class ScreenCompiler {
public:
    ScreenCompiler(screen_rec& screen, const Value& source) : screen_(screen), source_(source) {}

    void build() {
        start_screen();
        make_widgets();
        make_groups();
        make_splitters();
        properties_.apply_possible();

        join_widgets();
        properties_.apply_all();
        for (const auto& [field, table] : fields_) fill_field(*field, *table);
        finish_screen();
    }

private:
    template <typename Record>
    using Made = std::vector<std::pair<Record*, const Value*>>;

    void start_screen() {
        screen_.lines = static_cast<std::uint8_t>(cells_of(source_, "lines", max_screen_size, 1));
        screen_.columns = static_cast<std::uint8_t>(cells_of(source_, "columns", max_screen_size, 1));
        screen_.attribute = attribute_of(source_, WHITE);
        screen_.window_attribute = WHITE;
        // As while a screen is read, tabs are laid out only when all their cards are there.
        screen_.flags.set(ScreenFlag::clear_area);
        attach_module(screen_, source_);
        properties_.collect(screen_, source_,
                            {"lines", "columns", "attribute", "default_button", "cancel_button", "kpl", "keys", "field",
                             "label", "box", "group", "sync", "table_view", "splitter", "report", "include",
                             "grid_width", "grid_height", "pixel_cell"});
        if (const Value* const cell = source_.find("pixel_cell")) set_pixel_cell(screen_, *cell);
        if (const Value* const keys = source_.find("keys")) {
            for (const Value& entry : keys->members()) screen_.control_strings.push_back(binding_of(entry));
        }
    }

    // An ActiveX control's stored properties as "(type)Name=value" texts: those that the "ax_" names reach, and those
    // that only the control's own loading reads.
    static void store_control_properties(field_rec& field, const Value& table) {
        constexpr std::pair<const char*, PxSetting> lists[] = {
            {"control_properties", PxSetting::activex_properties},
            {"loaded_properties", PxSetting::activex_more_properties},
            {"last_loaded_properties", PxSetting::activex_last_properties},
        };
        for (const auto& [key, setting] : lists) {
            const Value* const list = table.find(key);
            if (!list) continue;
            if (field.widget_kind != WidgetKind::activex) list->fail("only an ActiveX control has these");
            int position = 1;
            for (const Value& text : list->elements()) {
                if (!ax_property_parse_item(text.c_text())) text.fail("is no \"Name=value\" property");
                if (scr_item_put(field.items, ItemCode::presentation, static_cast<std::uint8_t>(setting), position++,
                                 text.c_text()) != 0) {
                    text.fail("is too long");
                }
            }
        }
    }

    void make_widgets() {
        for (const Value& table : elements_of(source_, "field")) {
            field_rec& field = make_field(screen_, table);
            fields_.emplace_back(&field, &table);
            attach_module(field, table);
            describe(field, table,
                     {"name",
                      "type",
                      "line",
                      "column",
                      "length",
                      "elements",
                      "line_step",
                      "column_step",
                      "max_occurrences",
                      "max_data_length",
                      "text",
                      "selected",
                      "attribute",
                      "kpl",
                      "card",
                      "link_type",
                      "pixels",
                      "control_properties",
                      "loaded_properties",
                      "last_loaded_properties"});
            store_control_properties(field, table);
            // A link's own "type" property would clash with the widget type.
            if (const Value* const link_type = table.find("link_type"))
                properties_.collect_as(field, *link_type, PR_TYPE);
        }
        obj_screen_rebuild(screen_);
        for (const auto& [field, table] : fields_) make_scrolling(*field, *table);

        for (const Value& table : elements_of(source_, "label")) {
            describe(make_label(screen_, table), table,
                     {"name", "line", "column", "text", "attribute", "card", "pixels"});
        }
        for (const Value& table : elements_of(source_, "box")) {
            box_rec& box = make_box(screen_, table);
            boxes_.emplace_back(&box, &table);
            attach_module(box, table);
            describe(box, table,
                     {"name", "type", "line", "column", "lines", "columns", "members", "attribute", "kpl", "card",
                      "pixels"});
        }
    }

    // Every member is found before the first of these objects is named, which would make the names be indexed anew.
    void make_groups() {
        const auto members_of = [this](std::span<const Value> tables) {
            std::vector<std::vector<std::pair<field_rec*, const Value*>>> members;
            for (const Value& table : tables) {
                auto& found = members.emplace_back();
                for (const Value& name : elements_of(table, "members")) found.emplace_back(&field_named(name), &name);
            }
            return members;
        };
        const std::span<const Value> groups = elements_of(source_, "group");
        const std::span<const Value> views = elements_of(source_, "table_view");
        const std::span<const Value> syncs = elements_of(source_, "sync");
        for (const Value& table : syncs) table.require("members");
        const auto group_members = members_of(groups);
        const auto view_members = members_of(views);
        const auto sync_members = members_of(syncs);

        for (std::size_t index = 0; index < groups.size(); ++index) {
            const Value& table = groups[index];
            group_rec& group = *screen_.groups.emplace_back(std::make_unique<group_rec>(&screen_));
            group.flags = choice_of(table);
            if (table.require("members").elements().empty()) table.fail("a group needs members");
            for (const auto& [field, name] : group_members[index]) join(field->group, group, *name);
            describe(group, table, {"name", "members", "choice"});
        }
        for (std::size_t index = 0; index < views.size(); ++index) {
            table_view_rec& view = tv_create(screen_, table_view_rec());
            for (const auto& [field, name] : view_members[index]) join(field->table_view, view, *name);
            describe(view, views[index], {"name", "members"});
        }
        for (std::size_t index = 0; index < syncs.size(); ++index) {
            sync_group_rec& group = fld_sync_new_group(screen_);
            for (const auto& [field, name] : sync_members[index]) {
                if (fld_sync_add_array(group, *field) < 0) fail_on(*name, "cannot scroll with the others");
            }
            describe(group, syncs[index], {"name", "members"});
        }
        obj_screen_rebuild(screen_);
    }

    void make_splitters() {
        for (const Value& table : elements_of(source_, "splitter")) {
            splitter_rec& splitter =
                splitter_create(screen_, cells_of(table, "rows", 1, 1), cells_of(table, "columns", 1, 1));
            describe(splitter, table, {"name", "rows", "columns", "pane"});
            for (const Value& pane : elements_of(table, "pane")) make_pane(splitter, pane);
        }
    }

    void make_pane(splitter_rec& splitter, const Value& table) {
        pane_rec* const pane = splitter.pane(cells_of(table, "row", 0), cells_of(table, "column", 0));
        if (!pane) table.fail("the pane lies outside its splitter");

        const Value* const nested = table.find("splitter");
        if (const Value* const content = nested ? nested : table.find("screen")) {
            const ObjectKind kind = nested ? ObjectKind::splitter : ObjectKind::screen;
            if (!pane_set_content(*pane, kind, content->c_text())) fail_on(*content, "is too long");
        }
        describe(*pane, table, {"name", "row", "column", "screen", "splitter"});
    }

    void join_widgets() {
        for (const auto& [box, table] : boxes_) {
            if (box->has(BoxFlag::grid)) {
                fill_grid(*box, *table);
                continue;
            }
            for (const Value& name : elements_of(*table, "members")) {
                if (tab_move_widget(*box, field_named(name), no_card) < 0)
                    fail_on(name, "cannot be a card of this box");
            }
        }
        for (const auto& [widget, name] : on_cards_) {
            tab_card_rec* const card = tab_get_card_record(field_named(*name));
            if (!card) fail_on(*name, "is no tab card");
            tab_add_widget_to_card(card, *widget);
        }
        for (const auto& [box, table] : boxes_) {
            if (box->has(BoxFlag::tab_control)) tab_select_default_card(*box);
        }
        obj_screen_rebuild(screen_);
    }

    // The frame keeps the size that the source gives it; otherwise it follows its rows and members.
    void fill_grid(box_rec& frame, const Value& table) {
        const grid_rec& grid = *grid_get_record(frame);
        const int rows_before = grid.onscreen_rows;
        if (table.find("lines")) scr_box_resize(frame, cells_of(table, "lines", 0), frame.width());

        for (const Value& name : elements_of(table, "members")) {
            field_rec& member = field_named(name);
            if (member.grid || !grid_is_member_kind(member.widget_kind) ||
                grid_set_membership(&frame, member, 0) != 0) {
                fail_on(name, "cannot be a member of this grid");
            }
        }
        const bool has_width = table.find("columns") || table.find("length") || table.find("onscreen_columns");
        grid_set_size(frame, grid.onscreen_rows, has_width ? grid.width : std::max(grid.total_width - 1, 1));
        grid_place_members(frame);
        // The rows are what the lines leave beside the frame and the titles; the page follows them unless the source
        // gives its own.
        if (!table.find("scroll_increment")) grid_page_with_rows(frame, rows_before);
    }

    void finish_screen() {
        const ScreenSize needed = scr_content_extent(screen_);
        if (screen_.lines == max_screen_size && !source_.find("lines")) screen_.lines = fitted(needed.lines);
        if (screen_.columns == max_screen_size && !source_.find("columns")) screen_.columns = fitted(needed.columns);
        for (const auto& box : screen_.boxes) {
            if (box->has(BoxFlag::full_width)) box->right = static_cast<std::uint8_t>(screen_.columns - 1);
        }
        if (const Value* const name = source_.find("default_button"))
            scr_set_default_button(screen_, button_named(*name), 1);
        if (const Value* const name = source_.find("cancel_button"))
            scr_set_cancel_button(screen_, button_named(*name), 1);
    }

    static std::uint8_t fitted(int needed) { return static_cast<std::uint8_t>(std::max(needed, 1)); }

    // Names the object at once, so that others can refer to it, and notes the rest for later.
    void describe(object_rec& object, const Value& table, std::initializer_list<std::string_view> own_keys) {
        if (const Value* const name = table.find("name")) {
            if (!names_.insert(name->c_text()).second) fail_on(*name, "is the name of another object");
            if (!scr_item_set_text(object.items, ItemCode::name, name->text())) fail_on(*name, "is too long");
        }
        properties_.collect(object, table, own_keys);
        if (table.find("pixels")) set_pixel_geometry(object, table, screen_);
        if (const Value* const card = table.find("card")) on_cards_.emplace_back(&object, card);
    }

    template <typename Record>
    static void join(Record*& membership, Record& record, const Value& name) {
        if (membership) fail_on(name, "is a member already");
        membership = &record;
    }

    field_rec& field_named(const Value& name) const {
        field_rec* const field = fld_find_record_by_name(screen_, name.text());
        if (!field) fail_on(name, "is the name of no field");
        return *field;
    }

    int button_named(const Value& name) const {
        const field_rec& field = field_named(name);
        if (field.widget_kind != WidgetKind::push_button) fail_on(name, "is no push button");
        return field.number();
    }

    [[noreturn]] static void fail_on(const Value& name, std::string_view problem) {
        name.fail(format_text("\"%s\" %s", name.text(), problem));
    }

    screen_rec& screen_;
    const Value& source_;
    PropertySettings properties_;
    std::unordered_set<std::string> names_;
    Made<field_rec> fields_;
    Made<box_rec> boxes_;
    Made<object_rec> on_cards_;  // with the name of the card
};

}  // namespace

std::string compile_screen(const Source& source) {
    const Value description = parse_toml(source);
    fields_install();
    dialogue_install();
    chart_props_install();  // and the base properties
    splitter_install_properties();
    tm_install_properties();
    report_install();
    ax_properties_install();
    web_props_register();

    // Tests compile screens while others are open. Nothing of theirs may hear of this one.
    const ScopedValue no_display(display_hook, nullptr);
    const ScopedValue unlinked(ldb_link_switch, true);
    const ScopedValue no_dialogue(rt_busy_flags,
                                  {BusyFlag::busy, BusyFlag::no_screen_functions, BusyFlag::no_presentation});

    screen_rec& screen = *new screen_rec;
    const ScopeExit destroy([&screen] { scr_destroy_screen(screen); });
    const CurrentScreenScope scope(screen);
    // A report's structure first: its widgets' report settings apply only on a report screen.
    build_report(screen, description);
    ScreenCompiler(screen, description).build();

    const Stream stream = qz_mem_create();
    if (scr_write_screen_file(screen, *stream) != 0) description.fail("the screen is too large for a screen file");
    return qz_contents(*stream).value();
}

}  // namespace kov::pack
