// Long statement texts assembled from many small appends, in time that grows with the text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

// Collects a text in a chain of pieces. An append first fills the room left in the last piece and puts the rest in a
// new piece: one of `piece_size` characters, or exactly the rest when that is longer. When memory runs out the
// builder is failed: later appends are ignored and `take` yields nothing.
class TextBuilder {
public:
    explicit TextBuilder(std::size_t piece_size = 255) : piece_size_(piece_size) {}

    TextBuilder& append(std::string_view text);
    TextBuilder& operator<<(std::string_view text) { return append(text); }

    bool failed() const { return failed_; }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }

    // The whole text, after which the builder is empty again. Nothing after a failure, or when the text would be
    // longer than the largest int.
    std::optional<std::string> take();

private:
    std::size_t piece_size_;
    std::vector<std::string> pieces_;
    std::size_t size_ = 0;
    bool failed_ = false;
};

}  // namespace kov
