#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "menus/wrap/line_format.h"
#include "menus/wrap/wrap_store.h"

namespace kov {

// The characters from `start` up to `end` were replaced by `inserted` others.
struct TextEdit {
    int start = 0;
    int end = 0;
    int inserted = 0;

    bool empty() const { return start == end && inserted == 0; }
};

// A text and where its lines start. An edit breaks only the lines around it anew, and answers what the store did.
// There is always a last line, perhaps empty, that holds the end of the text. Lines count from 1.
class WrappedText {
public:
    WrappedText(std::unique_ptr<WrapStore> store, const WrapStyle& style);

    const WrapStore& store() const { return *store_; }
    const WrapStyle& style() const { return style_; }
    void set_style(const WrapStyle& style);
    // The old store is freed before `create` is called. False when that gives none: the text is then empty, and stays
    // so.
    bool replace_store(const std::function<std::unique_ptr<WrapStore>()>& create);

    int length() const { return length_; }
    int line_count() const { return static_cast<int>(starts_.size()); }
    // Without an empty last line.
    int used_lines() const { return starts_.back() == length_ ? line_count() - 1 : line_count(); }
    // The end of the text for a line beyond the last.
    int line_start(int line) const;
    int line_of(int offset) const;
    FormattedLine format(int line) const { return format_wrapped_line(*store_, line_start(line), style_); }
    // As stored, with its tabs and its line break.
    std::string raw_line(int line) const;
    // The line end that the text keeps: its first one, as another program may end its lines with a carriage return
    // and a line feed or with a carriage return alone, so that a line break put in is of the same kind; a line feed
    // where it has none.
    std::string line_end() const;

    TextEdit insert(int offset, std::string_view text);
    TextEdit overwrite(int offset, std::string_view text);
    TextEdit remove(int offset, int count);

private:
    void rebuild();
    TextEdit reflow(const TextEdit& edit);

    std::unique_ptr<WrapStore> store_;
    WrapStyle style_;
    std::vector<int> starts_;
    int length_ = 0;
};

}  // namespace kov
