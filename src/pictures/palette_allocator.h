// Hands out the entries of a palette, counts their uses, and reuses those that have none.
#pragma once

#include <optional>
#include <vector>

#include "pictures/color_model.h"

namespace kov {

// A background's contrasting colour is kept in the palette with it, for the caret.
enum class Partner { none, contrasting };

class PaletteDevice {
public:
    // Gives an entry its colour; the entry after the last makes the palette grow. False when the device refuses.
    virtual bool store(int index, Rgb color) = 0;

protected:
    ~PaletteDevice() = default;
};

class PaletteAllocator {
public:
    // The system's own colours take the first entries and stay for good. `precision` is how many bits of each
    // component the device tells apart.
    PaletteAllocator(PaletteDevice& device, const std::vector<Rgb>& static_colors, int capacity, int precision);

    // The entry that holds the colour or, once the palette is full, the nearest one. It has one more use.
    int acquire(Rgb color);
    void release(int index);

    // Nothing for an entry that is free.
    std::optional<Rgb> color_of(int index) const;

private:
    struct Entry {
        Rgb color;
        int uses;
    };

    int size() const { return static_cast<int>(entries_.size()); }
    std::optional<int> nearest(Rgb color) const;
    std::optional<int> store_new(Rgb color);

    PaletteDevice& device_;
    std::vector<Entry> entries_;
    int static_count_;
    int capacity_;
    Rgb significant_bits_;
};

}  // namespace kov
