#include "widgets/text/wrap_table.h"

#include <algorithm>
#include <climits>

namespace kov {
namespace {

// How many characters from `index` end a line, as the field breaks its lines: a line feed, a carriage return alone,
// or a carriage return and the line feed after it, which the field keeps in one column, also in its last; 0 for any
// other character.
int line_end_at(std::string_view text, int index) {
    if (text[index] == '\n') return 1;
    if (text[index] != '\r') return 0;
    return index + 1 < std::ssize(text) && text[index + 1] == '\n' ? 2 : 1;
}

// How much of `text`, which is what remains or one character more than a line can hold, makes a line. Blanks after the
// last word stay on its line, even beyond the edge.
int fit_line(std::string_view text, const WrapTable::Layout& layout) {
    const int available = std::min(static_cast<int>(text.size()), layout.max_line_length);
    int after_blank = 0;
    int x = 0;
    for (int index = 0; index < available; ++index) {
        const char character = text[index];
        if (const int line_end = line_end_at(text, index)) return index + line_end;
        x += layout.characters->advance(character, x);
        if (character == ' ' || character == '\t') {
            after_blank = index + 1;
        } else if (x > layout.width) {
            return after_blank != 0 ? after_blank : std::max(index, 1);
        }
    }
    return available == std::ssize(text) || after_blank == 0 ? available : after_blank;
}

}  // namespace

int CharacterWidths::extent(std::string_view text) const {
    int x = 0;
    for (const char character : text) x += advance(character, x);
    return x;
}

int CharacterWidths::index_at(std::string_view text, int x) const {
    int index = 0;
    for (int left = 0; index < std::ssize(text); ++index) {
        const int width = advance(text[index], left);
        if (2 * (x - left) < width || x <= left) break;
        left += width;
    }
    return index;
}

void WrapTable::note_edit(int start, int end, int inserted) {
    start = std::clamp(start, 0, noted_length_);
    end = std::clamp(end, start, noted_length_);
    const Untouched before = untouched_.value_or(Untouched{INT_MAX, INT_MAX});
    untouched_ = {std::min(before.head, start), std::min(before.tail, noted_length_ - end)};
    noted_length_ += inserted - (end - start);
}

void WrapTable::note_all_changed() { untouched_ = Untouched{}; }

void WrapTable::hold_in_one_line(int length) {
    starts_ = {0, length};
    untouched_.reset();
    noted_length_ = length;
}

int WrapTable::line_of(int offset) const {
    const auto after = std::upper_bound(starts_.begin() + 1, starts_.end() - 1, offset);
    return static_cast<int>(after - starts_.begin()) - 1;
}

WrapTable::ChangedLines WrapTable::update(const Layout& layout, const Reader& read, int length) {
    // A text of another length than the edits account for may have changed anywhere.
    const Untouched untouched = length == noted_length_ ? untouched_.value_or(Untouched{}) : Untouched{};
    untouched_.reset();
    noted_length_ = length;

    // A shorter first word may now fit on the line before.
    const int first = std::max(line_of(untouched.head) - 1, 0);
    const int shift = length - starts_.back();
    std::vector<int> fresh;
    auto kept = starts_.end() - 1;
    for (int start = starts_[first];;) {
        if (start >= length - untouched.tail && start < length && !fresh.empty()) {
            // From a line that begins where an old one did, the rest is as it was.
            const auto old = std::lower_bound(starts_.begin() + first + 1, starts_.end() - 1, start - shift);
            if (old != starts_.end() - 1 && *old == start - shift) {
                kept = old;
                break;
            }
        }
        fresh.push_back(start);
        const std::string text = read(start, std::min(layout.max_line_length + 1, length - start));
        const int size = fit_line(text, layout);
        start += size;
        if (size == 0 || (start >= length && line_end_at(text, size - 1) == 0)) break;
    }

    const bool same_count = kept - (starts_.begin() + first) == std::ssize(fresh);
    for (auto later = kept; later != starts_.end(); ++later) *later += shift;
    starts_.insert(starts_.erase(starts_.begin() + first, kept), fresh.begin(), fresh.end());
    return ChangedLines{first, same_count ? first + static_cast<int>(fresh.size()) - 1 : INT_MAX};
}

}  // namespace kov
