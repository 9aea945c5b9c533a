#include <algorithm>
#include <unordered_map>
#include <vector>

#include <kov/dialogue.h>
#include <kov/events.h>

#include "fields/field_info.h"
#include "menus/arrays/items.h"
#include "menus/arrays/scrolling.h"
#include "menus/grids/grid_layout.h"
#include "menus/grids/grid_text.h"
#include "objects/ids.h"
#include "objects/presentation.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/leave_field.h"
#include "screen/dialogue/vacancy.h"
#include "screen/display/display.h"
#include "screen/objects/boxes.h"
#include "screen/properties/object_operations.h"
#include "screen/properties/rebuild.h"
#include "screen/windows/viewport.h"

namespace kov {
namespace {

// Synchronised arrays need as many rows as the fullest of them.
int scr_shrink_rows_in_use(const field_rec& field) {
    const auto own_rows = [](const field_rec& array) { return ref_num_occurrences(ref_from_element(array.first())); };
    if (!field.scroll) return own_rows(field);
    int rows = 0;
    for (const scroll_rec* partner : scrl_ring(*field.scroll)) rows = std::max(rows, own_rows(*partner->field));
    return rows;
}

// An occurrence of a field that may be removed meanwhile.
struct RememberedOccurrence {
    RememberedOccurrence(field_rec* remembered, int remembered_occurrence)
        : id(remembered ? obj_id_of(*remembered) : 0), occurrence(remembered_occurrence) {}

    field_rec* field() const { return id != 0 ? object_cast<field_rec>(obj_from_id(id)) : nullptr; }
    ButtonOccurrence as_button() const {
        const field_rec* button = field();
        if (!button || occurrence > fld_max_occurrences(*button)) return {};
        return {button->number(), occurrence};
    }

    ObjectId id;
    int occurrence;
};

CellRect frame_of(const box_rec& box) { return {box.top, box.left, box.bottom, box.right}; }

int last_column_of(const element_rec& element) { return element.column + element.field->length - 1; }

// The row title and every cell of the first row, with a separator between each two.
int width_needed(const box_rec& grid) {
    int width = -1;
    for (int column = 0;; ++column) {
        const std::optional<std::string> text = grid_get_cell_value(grid, 1, column);
        if (!text && column > 0) return width;
        if (text) width += static_cast<int>(text->size()) + 1;
    }
}

class Shrinker {
public:
    explicit Shrinker(screen_rec& screen) : screen_(screen), vacancy_(screen) {}

    void shrink_grids() {
        std::vector<box_rec*> grids;
        for (const auto& box : screen_.boxes) {
            if (box->has(BoxFlag::grid)) grids.push_back(box.get());
        }
        for (box_rec* grid : grids) {
            const field_rec* member = grid_get_member(*grid, 1);
            const int rows = member ? scr_shrink_rows_in_use(*member) : 0;
            rows > 0 ? shrink_grid(*grid, rows) : drop_grid(*grid);
        }
    }

    void shrink_fields() {
        std::vector<field_rec*> fields;
        for (const element_rec* element : screen_.elements) {
            if (element->is_first()) fields.push_back(element->field);
        }
        for (const field_rec* field : fields) {
            kept_[field] = std::min(scr_shrink_rows_in_use(*field), field->element_count());
        }

        vacancy_.survey([this](const element_rec& element) { return element.index() < kept_[element.field]; });
        vacancy_.lines.keep(0, 0);
        vacancy_.lines.keep(screen_.lines - 1, screen_.lines - 1);
        vacancy_.columns.keep(0, 0);
        vacancy_.columns.keep(screen_.columns - 1, screen_.columns - 1);
        for (const field_rec* field : fields) {
            if (!field->grid) examine_unused_part(*field);
        }

        for (const field_rec* field : fields) kept_[field] = field->scroll ? rows_of_ring(*field) : rows_left(*field);
        remove_elements(fields);
    }

    void cut_vacant_lines_and_columns() {
        announce_moves();
        const auto move = [this](std::uint8_t& line, std::uint8_t& column) {
            line = static_cast<std::uint8_t>(vacancy_.lines.moved(line));
            column = static_cast<std::uint8_t>(vacancy_.columns.moved(column));
        };
        for (const auto& box : screen_.boxes) {
            move(box->top, box->left);
            move(box->bottom, box->right);
        }
        for (const auto& label : screen_.labels) move(label->line, label->column);
        for (element_rec* element : screen_.elements) move(element->line, element->column);
        move(screen_.cursor_line, screen_.cursor_column);
        move(screen_.lines, screen_.columns);
    }

    // Of a field that stays: how many of its elements it keeps.
    int kept(const field_rec& field) const {
        const auto found = kept_.find(&field);
        return found != kept_.end() ? found->second : field.element_count();
    }

private:
    void examine_with_all_fields(const CellRect& area) {
        vacancy_.survey([](const element_rec&) { return true; });
        vacancy_.examine(area);
    }

    void drop_grid(box_rec& grid) {
        while (field_rec* member = grid_get_member(grid, 1)) obj_delete_widget(*member);
        const CellRect frame = frame_of(grid);
        scr_box_free(grid);
        vacancy_.lines.forget(frame.top, frame.bottom);
        vacancy_.columns.forget(frame.left, frame.right);
        examine_with_all_fields(frame);
    }

    void shrink_grid(box_rec& grid, int rows_in_use) {
        const GridSize room = grid_data_size(grid);
        const int rows = std::min(rows_in_use, room.rows);
        const int width = std::min(width_needed(grid), room.width);
        if (rows == room.rows && width == room.width) return;

        const CellRect old_frame = frame_of(grid);
        grid_set_size(grid, rows, width);
        vacancy_.lines.keep(grid.top, grid.bottom);
        vacancy_.columns.keep(grid.left, grid.right);
        examine_with_all_fields({grid.bottom + 1, grid.right + 1, old_frame.bottom, old_frame.right});
    }

    // The lines below and the columns right of the elements that stay.
    CellRect unused_part(const field_rec& field) const {
        CellRect part{field.first().line, field.first().column, field.elements.back().line,
                      last_column_of(field.elements.back())};
        if (const int kept = kept_.at(&field); kept > 0) {
            part.top = field.elements[kept - 1].line + 1;
            part.left = last_column_of(field.elements[kept - 1]) + 1;
        }
        return part;
    }

    void examine_unused_part(const field_rec& field) {
        const CellRect unused = unused_part(field);
        vacancy_.lines.keep(field.first().line, unused.top - 1);
        vacancy_.columns.keep(field.first().column, unused.left - 1);
        vacancy_.examine(unused);
    }

    // An empty element stays unless a line or column that it needs is cut out.
    int rows_left(const field_rec& field) const {
        const CellRect unused = unused_part(field);
        const auto first_vacant = [](const AxisUse& axis, int position, int last) {
            while (position <= last && !axis.is_vacant(position)) ++position;
            return position;
        };
        const int line = first_vacant(vacancy_.lines, unused.top, unused.bottom);
        const int column = first_vacant(vacancy_.columns, unused.left, unused.right);

        int rows = field.element_count();
        const auto is_cut = [&](const element_rec& last) {
            return last.line >= line || last_column_of(last) >= column;
        };
        while (rows > kept_.at(&field) && is_cut(field.elements[rows - 1])) --rows;
        return rows;
    }

    int rows_of_ring(const field_rec& field) const {
        int rows = kept_.at(&field);
        for (const scroll_rec* partner : scrl_ring(*field.scroll)) {
            if (const auto kept = kept_.find(partner->field); kept != kept_.end()) rows = std::min(rows, kept->second);
        }
        return rows;
    }

    // Deleting a field can free others (the fields of a tab card go with it), so the fields are found by id.
    void remove_elements(const std::vector<field_rec*>& fields) {
        std::vector<ObjectId> ids;
        for (field_rec* field : fields) ids.push_back(obj_id_of(*field));
        const auto field_of = [](ObjectId id) { return object_cast<field_rec>(obj_from_id(id)); };
        for (const ObjectId id : ids) {
            if (field_rec* field = field_of(id); field && kept_[field] == 0) obj_delete_widget(*field);
        }

        std::vector<field_rec*> staying;
        for (const ObjectId id : ids) {
            field_rec* field = field_of(id);
            if (!field || kept_[field] == 0) continue;
            staying.push_back(field);
            if (field->scroll && kept_[field] < field->element_count()) scrl_show_occurrence(field->first(), 1);
        }
        std::erase_if(screen_.elements,
                      [this](const element_rec* element) { return element->index() >= kept_[element->field]; });
        // The window of every array without a scroll record is made again; one that scrolls only when it shrank.
        std::vector<field_rec*> shortened;
        for (field_rec* field : staying) {
            const bool shrinks = kept_[field] < field->element_count();
            if (!field->scroll || shrinks) send_notice(PX_EV_ARRAY_DESTROY, 1, field);
            if (!shrinks) continue;
            shortened.push_back(field);
            field->elements.resize(kept_[field]);
            if (field->shift) field->shift->indicators.resize(kept_[field]);
        }
        obj_renumber_fields(screen_);
        for (field_rec* field : shortened) {
            if (field->scroll) scrl_sync_item_counts(*field->scroll, scr_shrink_rows_in_use(*field));
        }
    }

    void announce_moves() const {
        if (!display_hook) return;
        const auto moves = [this](int line) { return vacancy_.lines.moved(line) != line; };
        for (const auto& box : screen_.boxes) {
            if (moves(box->bottom)) send_notice(PX_EV_WIDGET_MOVE, 0, box.get());
        }
        for (const auto& label : screen_.labels) {
            if (moves(label->line)) send_notice(PX_EV_LABEL_MOVE, 0, label.get());
        }
        for (const auto& field : screen_.fields) {
            if (moves(field->elements.back().line)) send_notice(PX_EV_WIDGET_MOVE, 0, field.get());
        }
    }

    screen_rec& screen_;
    Vacancy vacancy_;
    std::unordered_map<const field_rec*, int> kept_;  // how many of its elements a field keeps
};

// The window is to take its size from the screen again.
void announce_new_size(screen_rec& screen, ScreenSize old_size) {
    constexpr PxSetting sizes[] = {PxSetting::width, PxSetting::window_width, PxSetting::height,
                                   PxSetting::window_height};
    for (const PxSetting size : sizes) scr_px_flag_set(screen, size, "");
    for (const PxSetting size : sizes) send_notice(PX_EV_SETTING, static_cast<int>(size), &screen);
    screen.add_in_byte = 1;
    send_notice(PX_EV_FORM_SIZE, 0, {&screen, old_size.lines, old_size.columns, screen.lines, screen.columns, {}, {}});
}

void shrink_screen(screen_rec& screen) {
    const ScreenSize old_size{screen.lines, screen.columns};
    const auto remember_button = [&screen](ButtonOccurrence button) {
        return RememberedOccurrence(screen.field(button.field_number), button.occurrence);
    };
    const RememberedOccurrence default_button = remember_button(screen.default_button);
    const RememberedOccurrence cancel_button = remember_button(screen.cancel_button);
    const element_rec* element = screen.current_element;
    const RememberedOccurrence cursor(element ? element->field : nullptr,
                                      element ? fld_occurrence_of_element(*element) : 0);

    win_invalidate(screen);
    display_state.full_repaint = true;
    scr_update_cursor_position(screen);
    scr_set_current_field(screen, nullptr);

    Shrinker shrinker(screen);
    shrinker.shrink_grids();
    shrinker.shrink_fields();
    shrinker.cut_vacant_lines_and_columns();
    obj_screen_rebuild(screen);

    win_place_viewport(screen, win_viewport_of(screen));
    if (const field_rec* field = cursor.field()) inp_goto_field(*field, cursor.occurrence);
    // A button whose element went is forgotten.
    const auto still_there = [&shrinker](const RememberedOccurrence& button) {
        const field_rec* field = button.field();
        return field && button.occurrence > shrinker.kept(*field) ? ButtonOccurrence{} : button.as_button();
    };
    screen.default_button = still_there(default_button);
    screen.cancel_button = still_there(cancel_button);
    obj_store_field_anchors(screen);
    if (display_hook) announce_new_size(screen, old_size);
}

}  // namespace
}  // namespace kov

using namespace kov;

void sm_shrink_to_fit() try {
    if (!current_screen) return;
    const ScreenHandle handle = current_screen->handle;
    inp_leave_field(K_OTHER, false, nullptr);
    if (current_screen && current_screen->handle == handle) shrink_screen(*current_screen);
}
KOV_BOUNDARY_VOID
