// The scroll method that presents the lines of a word-wrapped field as its occurrences.
#include <algorithm>

#include "menus/wrap/wrap_state.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

bool is_blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// Edits a field's text by whole lines, telling the display of each step.
class LineEditor {
public:
    explicit LineEditor(scroll_rec& scroll) : scroll_(scroll), text_(*wrapped_text_of(&scroll)) {}

    int store(int line, std::string_view item);
    int insert_lines(int line, int count);
    int delete_lines(int line, int count);

private:
    bool insert(int offset, std::string_view characters) {
        const TextEdit edit = text_.insert(offset, characters);
        wrap_announce_edit(scroll_.field->first(), edit);
        return edit.inserted == static_cast<int>(characters.size());
    }

    bool remove(int start, int end) {
        const TextEdit edit = text_.remove(start, end - start);
        wrap_announce_edit(scroll_.field->first(), edit);
        return edit.end == end;
    }

    void announce_typing() const {
        call_database_hook(DatabaseEvent::typing, 0, 0, 0, scroll_.field->first().data.data());
    }

    // Empty lines end with the line end that the text keeps, so that the text keeps one kind. Answers how many went in
    // whole; a line end that the store took only part of is taken out again.
    int insert_line_ends(int offset, int count) {
        const std::string line_end = text_.line_end();
        const auto size = static_cast<int>(line_end.size());
        std::string line_ends;
        for (int i = 0; i < count; ++i) line_ends += line_end;
        const TextEdit edit = text_.insert(offset, line_ends);
        wrap_announce_edit(scroll_.field->first(), edit);
        const int whole = edit.inserted / size;
        if (edit.inserted % size != 0) remove(offset + whole * size, offset + edit.inserted);
        return whole;
    }

    bool replace_line(int line, std::string_view item);
    bool settle_line_end(int line, int end);

    scroll_rec& scroll_;
    WrappedText& text_;
};

// The item is to end at `end`, where the next line should start.
bool LineEditor::settle_line_end(int line, int end) {
    if (line >= text_.line_count()) return true;
    const int next = text_.line_start(line + 1);
    if (next > end) return insert(end, std::string(static_cast<size_t>(next - end), ' '));

    const std::string overflow = text_.store().read(next, end - next);
    if (is_blank(overflow)) return remove(next, end);
    // A word has moved down; it must not run into the first word there.
    const std::string following = text_.store().read(end, 1);
    return overflow.back() == ' ' || following.find_first_not_of(" \t\r\n") == std::string::npos || insert(end, " ");
}

bool LineEditor::replace_line(int line, std::string_view item) {
    const int missing = line - 1 - text_.line_count();
    if (missing > 0 && insert_line_ends(text_.length(), missing) < missing) return false;

    int start = text_.line_start(line);
    if (!remove(start, text_.line_start(line + 1)) || !insert(start, item)) return false;

    // Blanks fill the line before, into which the item's first word would otherwise move.
    while (line > text_.line_count() || text_.line_start(line) > start) {
        if (!insert(start++, " ")) return false;
    }
    return settle_line_end(line, start + static_cast<int>(item.size()));
}

int LineEditor::store(int line, std::string_view item) {
    std::string present = text_.raw_line(line);
    present.resize(std::max(present.size(), item.size()), ' ');
    if (present == item) return 0;

    wrap_announce_write(scroll_);
    const bool stored = replace_line(line, item);
    wrap_finish_edit(scroll_);
    return stored ? 0 : -1;
}

int LineEditor::insert_lines(int line, int count) {
    count = std::min(count, scroll_.maximum - text_.used_lines());
    if (line > text_.line_count() || count <= 0) return 0;

    announce_typing();
    const int inserted = insert_line_ends(text_.line_start(line), count);
    wrap_finish_edit(scroll_);
    return inserted;
}

int LineEditor::delete_lines(int line, int count) {
    count = std::min(count, text_.used_lines() - line + 1);
    if (count <= 0) return 0;

    announce_typing();
    const bool removed = remove(text_.line_start(line), text_.line_start(line + count));
    wrap_finish_edit(scroll_);
    return removed ? count : -1;
}

int fetch_line(const WrappedText& text, scroll_method_call_rec& call) {
    std::fill_n(call.item_text, call.item_length, ' ');
    text.raw_line(call.occurrence).copy(call.item_text, static_cast<size_t>(call.item_length));
    return 0;
}

}  // namespace

int scrl_line_method(scroll_method_call_rec* call, int operation) {
    auto* state = static_cast<WrapState*>(call->state);
    switch (operation) {
        case SCROLL_OP_FETCH: return fetch_line(state->text, *call);
        case SCROLL_OP_STORE:
            return LineEditor(*state->owner)
                .store(call->occurrence, {call->item_text, static_cast<size_t>(call->item_length)});
        case SCROLL_OP_INSERT: return LineEditor(*state->owner).insert_lines(call->occurrence, call->count);
        case SCROLL_OP_DELETE: return LineEditor(*state->owner).delete_lines(call->occurrence, call->count);
        case SCROLL_OP_SET_COUNT: return call->count;
        case SCROLL_OP_FREE: delete state; return 0;
        default: return -1;
    }
}

}  // namespace kov
