#pragma once

#include "objects/screen.h"

namespace kov {

// Finds an element again after application code has run, which may have closed its screen.
class WidgetPlace {
public:
    explicit WidgetPlace(const element_rec& element)
        : screen_(element.field->owner->handle), field_(element.field), field_number_(element.field_number) {}

    // Null when it is gone.
    element_rec* element() const {
        const screen_rec* const screen = find_screen(screen_);
        element_rec* const element = screen ? screen->element(field_number_) : nullptr;
        return element && element->field == field_ ? element : nullptr;
    }

private:
    ScreenHandle screen_;
    const field_rec* field_;
    int field_number_;
};

}  // namespace kov
