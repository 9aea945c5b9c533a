#include "kovgrid/axis.h"

#include <algorithm>
#include <bit>

namespace kov::grid {
namespace {

constexpr int largest_size = INT16_MAX;
// Positions stop here, so that sums and differences of a few of them still fit.
constexpr int64_t farthest_position = INT32_MAX / 4;

int bounded(int size) { return std::clamp(size, 0, largest_size); }

}  // namespace

int Axis::start(int index) const {
    return static_cast<int>(std::min(sum_before(std::clamp(index, 0, last() + 1)), farthest_position));
}

int Axis::index_at(int position) const {
    size_t passed = 0;
    int64_t rest = position;
    for (size_t step = std::bit_floor(sums_.size()); step > 0; step /= 2) {
        if (passed + step > sums_.size() || sums_[passed + step - 1] > rest) continue;
        passed += step;
        rest -= sums_[passed - 1];
    }
    return clamp(static_cast<int>(passed));
}

void Axis::set_size(int index, int size) {
    const int change = bounded(size) - sizes_[index];
    sizes_[index] += change;
    for (int entry = index; entry <= last(); entry |= entry + 1) sums_[entry] += change;
}

void Axis::append(int count, int size) { insert(last() + 1, count, size); }

void Axis::insert(int index, int count, int size) {
    sizes_.insert(sizes_.begin() + index, static_cast<size_t>(count), bounded(size));
    sum_up_from(index);
}

void Axis::erase(int index, int count) {
    sizes_.erase(sizes_.begin() + index, sizes_.begin() + index + count);
    sum_up_from(index);
}

int64_t Axis::sum_before(int index) const {
    int64_t sum = 0;
    for (; index > 0; index &= index - 1) sum += sums_[index - 1];
    return sum;
}

void Axis::sum_up_from(int index) {
    sums_.resize(sizes_.size());
    for (int entry = index; entry <= last(); ++entry) {
        sums_[entry] = sizes_[entry];
        for (int bit = 1; (entry & bit) != 0; bit *= 2) sums_[entry] += sums_[entry - bit];
    }
}

}  // namespace kov::grid
