#include "menus/wrap/wrapped_text.h"

#include <algorithm>
#include <utility>

namespace kov {

WrappedText::WrappedText(std::unique_ptr<WrapStore> store, const WrapStyle& style)
    : store_(std::move(store)), style_(style) {
    rebuild();
}

void WrappedText::set_style(const WrapStyle& style) {
    style_ = style;
    rebuild();
}

bool WrappedText::replace_store(const std::function<std::unique_ptr<WrapStore>()>& create) {
    store_ = WrapStore::create(scrl_memory_wrap_store, 0, 0);
    std::unique_ptr<WrapStore> store = create();
    const bool created = store != nullptr;
    if (created) store_ = std::move(store);
    rebuild();
    return created;
}

int WrappedText::line_start(int line) const {
    return line > line_count() ? length_ : starts_[static_cast<size_t>(std::max(line, 1) - 1)];
}

int WrappedText::line_of(int offset) const {
    return std::max(1, static_cast<int>(std::ranges::upper_bound(starts_, offset) - starts_.begin()));
}

std::string WrappedText::raw_line(int line) const {
    if (line > line_count()) return {};
    return store_->read(line_start(line), line_start(line + 1) - line_start(line));
}

std::string WrappedText::line_end() const {
    constexpr int batch = 256;
    for (int offset = 0; offset < length_; offset += batch) {
        const std::string piece = store_->read(offset, batch + 1);
        const std::size_t end = piece.find_first_of("\r\n");
        if (end == std::string::npos || end >= batch) continue;
        if (piece[end] == '\n') return "\n";
        return end + 1 < piece.size() && piece[end + 1] == '\n' ? "\r\n" : "\r";
    }
    return "\n";
}

TextEdit WrappedText::insert(int offset, std::string_view text) {
    if (offset > length_) return overwrite(offset, text);
    return reflow({offset, offset, store_->insert(offset, text)});
}

TextEdit WrappedText::overwrite(int offset, std::string_view text) {
    const int written = store_->overwrite(offset, text);
    if (written == 0) return {};
    const int start = std::min(offset, length_);  // The store fills a gap with blanks.
    return reflow({start, std::min(offset + written, length_), offset + written - start});
}

TextEdit WrappedText::remove(int offset, int count) {
    return reflow({offset, offset + store_->remove(offset, std::min(count, length_ - offset)), 0});
}

void WrappedText::rebuild() {
    starts_ = {0};
    length_ = 0;
    reflow({0, 0, store_->length()});
}

// An edit can move words back by one line at most. From there lines are broken until one starts where an old one did
// in the unchanged rest of the text, whose lines then stay as they are.
TextEdit WrappedText::reflow(const TextEdit& edit) {
    if (edit.empty()) return edit;
    const int growth = edit.inserted - (edit.end - edit.start);
    const bool reaches_end = edit.end == length_;
    length_ += growth;

    std::vector<int> later;
    if (!reaches_end) later.assign(std::ranges::lower_bound(starts_, edit.end), starts_.end());
    for (int& start : later) start += growth;

    starts_.resize(static_cast<size_t>(std::max(line_of(edit.start) - 1, 1)));
    for (;;) {
        const FormattedLine line = format_wrapped_line(*store_, starts_.back(), style_);
        const int next = starts_.back() + line.consumed;
        if (line.ends_text || next > length_) return edit;

        const auto kept = std::ranges::lower_bound(later, next);
        if (kept != later.end() && *kept == next) {
            starts_.insert(starts_.end(), kept, later.end());
            return edit;
        }
        starts_.push_back(next);
    }
}

}  // namespace kov
