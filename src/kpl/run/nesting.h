#pragma once

#include <cstddef>

namespace kov {

// Counts the procedure calls and evaluations under way, so that endless recursion ends in an ordinary error
// (SM_TOO_DEEP) while there is stack left.
class [[nodiscard]] Nesting {
public:
    static constexpr std::size_t limit = 2000;

    Nesting() { ++depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    ~Nesting() { --depth_; }

    static std::size_t depth() { return depth_; }
    static bool too_deep() { return depth_ > limit; }

private:
    static inline std::size_t depth_ = 0;
};

}  // namespace kov
