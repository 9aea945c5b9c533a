#include "widgets/text/text_field.h"

#include <algorithm>

#include "menus/wrap/wrap.h"
#include "mswin/context.h"
#include "px/fields/field_data.h"
#include "px/forms/form.h"
#include "px/input/queue.h"
#include "widgets/fields/control.h"
#include "widgets/fields/placement.h"
#include "widgets/text/drag_drop.h"

namespace kov {
namespace {

class FieldSource : public TextOwner {
public:
    FieldSource(px_field_rec& field, bool multi_line) : field_(field), multi_line_(multi_line) {}

    std::string read_line(int line) override {
        return px_field_text_copy(field_.element(), multi_line_ ? line + 1 : 0);
    }
    std::string read_text(int offset, int count) override {
        return px_field_value_text(field_.element(), offset, count);
    }
    int text_length() override { return scrl_wrap_length(field_.element()); }

    void adjust_position(TextPosition& place) override {
        constexpr int own_occurrence = -1;
        int occurrence = multi_line_ ? place.line : own_occurrence;
        px_text_skip_blanks(field_.element(), occurrence, place.character);
        if (multi_line_) place.line = occurrence;
    }

    void followed_caret(int top) override {
        px_pkt_scroll_field(*field_.field().owner, field_.element().field_number, top + 1, no_shift_offset);
    }

private:
    px_field_rec& field_;
    bool multi_line_;
};

class LineField : public wc_control_rec {
public:
    bool prints_as_it_paints() const override { return true; }

    void describe(WindowSpec& spec) override {
        spec.class_name = text_window_class;
        spec.style = WS_BORDER | ES_AUTOHSCROLL;
        spec.parameter =
            std::make_shared<wc_text_create_rec>(wc_text_create_params(*field, field->is_multi_occ(), spec.style));
    }

    void attach(bool creating) override {
        if (creating) {
            wc_control_set_font(*this, window);
            wc_drop_target_register(window);
        } else {
            text().set_line_width(px_field_get_length(element()));
        }
        RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
        if (px_field_is_right_aligned(element())) put_caret({text().top(), px_field_get_length(element())});
    }

    void release() override { RevokeDragDrop(window); }

    int set_text(const FieldText& change) override {
        if (!window || text().is_wrapped()) return px_ok;
        const int line = field->is_multi_occ() ? change.occurrence - 1 : 0;
        const int first = std::max(change.first, 0);
        const int end = std::min({change.last + 1, static_cast<int>(change.text.size()), text().line_length(line)});
        if (first >= end || line > text().last_line()) return px_ok;
        text().replace(text().position_of({line, first}), text().position_of({line, end}),
                       change.text.substr(first, end - first));
        return px_ok;
    }

    // It has no caption, only its text.
    void set_caption(std::optional<int>) override {
        if (window) text().reload();
    }

    // The text of a non-display field changes with its attribute.
    void refresh(int occurrence) override {
        wc_control_rec::refresh(occurrence);
        if (window) text().reload();
    }

    void align(bool right) override {
        if (!window) return;
        wc_window_change_style(window, GWL_STYLE, right ? ES_RIGHT : 0, ES_RIGHT);
        text().reload();
        put_caret({text().top(), right ? px_field_get_length(element()) : 0});
    }

    int set_first_column(int column) override {
        if (text().is_wrapped()) return px_not_applicable;
        const int line = GetFocus() == window ? text().caret().line : text().top();
        // The far end first and then the column, so that both are in view; never beyond the data.
        const field_rec& shown = field->field();
        const int width = std::clamp(shown.data_length() - column, 0, static_cast<int>(shown.length));
        put_caret({line, column + width});
        put_caret({line, column});
        return px_ok;
    }

protected:
    // Only while there is a window.
    TextControl& text() const { return *TextControl::of(window); }

private:
    void put_caret(TextPosition place) {
        text().select(text().position_of(place), text().position_of(place));
        text().place_caret();
    }
};

class MultiLineField : public LineField {
public:
    void insert_occurrences(int count, const FieldOccurrenceText& place) override {
        if (window) text().insert_lines(place.occurrence - 1, count);
    }

    void update_batch(bool begin) override {
        if (!window) return;
        begin ? text().begin_insertions() : text().end_insertions();
    }

    int visible_range(FieldRange& range) const override {
        if (!window) return px_no_object;
        range.top = *top_occurrence();
        range.count = text().rows();
        return px_ok;
    }

    int row_height() const override { return window ? text().line_height() : px_no_object; }

    void scroll_to(int top) override {
        if (window && !text().is_wrapped()) text().scroll_lines(top - text().top());
    }

    int keep_scroll() override {
        if (!window) return px_window_not_made;
        if (text().is_wrapped()) return px_not_applicable;
        px_occ_set_scroll(*field, text().top(), text().rows());
        return px_ok;
    }

    std::optional<int> top_occurrence() const override {
        if (!text().is_wrapped()) return text().top();
        return field_position(text().line_start(text().top())).line - 1;
    }

    std::optional<int> first_column() const override {
        const TextPosition caret = text().caret();
        const auto [left, right] = text().edge_columns(caret.line);
        return right < caret.character ? std::max(right - field->field().length, 0) : left;
    }

    // The lines of a word-wrapped field are not the window's, so it follows by way of its cursor, which stays on the
    // lines that the field takes.
    void report_scrolled(int top) override {
        const element_rec* current = current_screen ? current_screen->current_element : nullptr;
        if (!text().is_wrapped() || !current || current->field != &field->field()) {
            return wc_control_rec::report_scrolled(top);
        }
        const int cursor = scrl_wrap_cursor_offset(*current);
        const int line = text().line_of(cursor);
        const int outside = std::clamp(line, text().top(), text().top() + text().rows() - 1) - line;
        const int kept = outside == 0 ? cursor : text().move_by_lines(cursor, outside);
        const WrapPosition position = field_position(scrl_wrap_held_offset(element(), kept));
        px_pkt_goto_field(screen(), element().field_number, position.line, position.column);
    }

private:
    WrapPosition field_position(int offset) const {
        return scrl_wrap_locate(element(), offset).value_or(WrapPosition{});
    }
};

TextControl* wrapped_text_of(const px_field_rec* field) {
    const wc_control_rec* control = wc_control_of(field);
    TextControl* text = control ? TextControl::of(control->window) : nullptr;
    return text && text->is_wrapped() ? text : nullptr;
}

TextControl* wrapped_text_of(const element_rec& element) {
    return wrapped_text_of(px_field_rec_of_field(&element.field->first()));
}

int replace_text(const TextReplacement& change) {
    TextControl* text = wrapped_text_of(change.field);
    if (!text) return px_no_object;
    text->replace(change.start, change.end, change.text);
    return px_ok;
}

int get_line_info(int before_break, LineInfo& request) {
    TextControl* text = wrapped_text_of(*request.element);
    if (!text) return px_no_object;
    const int line = text->line_of(request.offset);
    request.line_start = text->line_start(line);
    request.line_end = request.line_start + text->line_length(line);
    if (before_break && request.line_end > request.line_start && line < text->last_line()) {
        // A carriage return and a line feed end a line together, and the line ends before both.
        const int from = std::max(request.line_end - 2, request.line_start);
        const std::string last = px_field_value_text(*request.element, from, request.line_end - from);
        if (last.ends_with("\r\n")) {
            request.line_end -= 2;
        } else if (last.ends_with(' ') || last.ends_with('\n') || last.ends_with('\r')) {
            --request.line_end;
        }
    }
    return px_ok;
}

// From the top line, the view turns with it, as a page does: the caret that follows keeps its row.
int move_lines(int from_top, LineMove& request) {
    TextControl* text = wrapped_text_of(*request.element);
    if (!text) return px_no_object;
    request.new_offset = text->move_by_lines(from_top ? text->line_start(text->top()) : request.offset, request.lines);
    if (from_top) text->scroll_lines(text->line_of(request.new_offset) - text->top());
    return px_ok;
}

}  // namespace

wc_text_create_rec wc_text_create_params(px_field_rec& field, bool multi_line, DWORD& style) {
    const wc_control_rec* control = wc_control_of(&field);
    wc_text_create_rec settings;
    settings.owner = std::make_shared<FieldSource>(field, multi_line);
    settings.last_line = multi_line ? px_field_occ_in_use(field.field()) - 1 : 0;
    settings.line_width = px_field_get_length(field.element());
    settings.word_wrap = multi_line && px_field_is_wordwrap(field.element());
    settings.three_d = control && control->has_3d_form();

    if (px_field_is_right_aligned(field.element())) style |= ES_RIGHT;
    if (!multi_line) return settings;
    style |= ES_MULTILINE | ES_AUTOVSCROLL;
    if (px_widget_has_scrollbar(field, Axis::vertical)) style |= WS_VSCROLL;
    if (settings.word_wrap) {
        style &= ~ES_AUTOHSCROLL;
    } else if (px_widget_has_scrollbar(field, Axis::horizontal) &&
               (field.field().shift || !px_form_is_stacked(field.form()))) {
        style |= WS_HSCROLL;
    }
    return settings;
}

void wc_install_text_fields() {
    wc_register_class<LineField>(px_widget_kind::single_line_text);
    wc_register_class<MultiLineField>(px_widget_kind::multiline_text);
    mw_handlers().on<replace_text>(PX_OP_FIELD_REPLACE_TEXT);
    mw_handlers().on<get_line_info>(PX_OP_TEXT_LINE_INFO);
    mw_handlers().on<move_lines>(PX_OP_TEXT_MOVE_LINES);
    wc_install_drag_drop();
    mw_at_stage(ShellStage::register_classes, [] { wc_text_register_class(mw_context().instance); });
}

}  // namespace kov
