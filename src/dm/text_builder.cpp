#include "dm/text_builder.h"

#include <algorithm>
#include <climits>
#include <new>

namespace kov {

TextBuilder& TextBuilder::append(std::string_view text) {
    if (failed_ || text.empty()) return *this;
    try {
        if (!pieces_.empty()) {
            std::string& last = pieces_.back();
            const std::size_t room = last.capacity() > last.size() ? last.capacity() - last.size() : 0;
            const std::size_t taken = std::min(room, text.size());
            last.append(text.substr(0, taken));
            size_ += taken;
            text.remove_prefix(taken);
        }
        if (!text.empty()) {
            std::string& piece = pieces_.emplace_back();
            piece.reserve(std::max(piece_size_, text.size()));
            piece.append(text);
            size_ += text.size();
        }
    } catch (const std::bad_alloc&) {
        failed_ = true;
    }
    return *this;
}

std::optional<std::string> TextBuilder::take() {
    std::optional<std::string> text;
    if (!failed_ && size_ <= static_cast<std::size_t>(INT_MAX)) {
        try {
            text.emplace();
            text->reserve(size_);
            for (const std::string& piece : pieces_) text->append(piece);
        } catch (const std::bad_alloc&) {
            text.reset();
        }
    }
    pieces_.clear();
    size_ = 0;
    failed_ = false;
    return text;
}

}  // namespace kov
