#pragma once

#include <cstdint>
#include <vector>

namespace kov::grid {

// The sizes of a grid's rows, or of its columns, numbered 0 to last(). Changing one size, adding one at the end and
// finding a position each cost the logarithm of their number.
class Axis {
public:
    explicit Axis(int first_size) { append(1, first_size); }

    int last() const { return static_cast<int>(sizes_.size()) - 1; }
    bool holds(int index) const { return index >= 0 && index <= last(); }
    int clamp(int index) const { return index < 0 ? 0 : index > last() ? last() : index; }

    // An index outside the axis stands for no room at all, at the nearer end.
    int size(int index) const { return holds(index) ? sizes_[index] : 0; }
    int start(int index) const;
    int end(int index) const { return index > last() ? total() : start(index + 1); }
    int total() const { return start(last() + 1); }
    // The first or the last one for a position outside.
    int index_at(int position) const;

    void set_size(int index, int size);
    void append(int count, int size);
    void insert(int index, int count, int size);
    void erase(int index, int count);

private:
    int64_t sum_before(int index) const;
    void sum_up_from(int index);

    std::vector<int> sizes_;
    std::vector<int64_t> sums_;  // a Fenwick tree: entry i sums the sizes from (i & (i + 1)) to i
};

}  // namespace kov::grid
