#include "objects/containers.h"

#include <algorithm>

#include "objects/screen.h"

namespace kov {
namespace {

CardPlace card_place(const object_rec& object) {
    return obj_card_place_hook ? obj_card_place_hook(object) : CardPlace{};
}

bool encloses(const box_rec& box, const ObjectExtent& extent) {
    return box.contains(extent.top, extent.left) && box.contains(extent.bottom, extent.right);
}

}  // namespace

ObjectExtent obj_extent(const object_rec& object) {
    if (const auto* field = object_cast<field_rec>(&object)) {
        const element_rec& first = field->first();
        const element_rec& last = field->elements.back();
        return {first.line, first.column, last.line, last.column + std::max<int>(field->length, 1) - 1};
    }
    if (const auto* label = object_cast<label_rec>(&object)) {
        return {label->line, label->column, label->line, label->column + std::max(label->length(), 1) - 1};
    }
    if (const auto* box = object_cast<box_rec>(&object)) return {box->top, box->left, box->bottom, box->right};
    return {};
}

box_rec* obj_enclosing_widget(const object_rec& object, Flags<BoxFlag> kinds) {
    if (const auto* field = object_cast<field_rec>(&object); field && field->grid) {
        return kinds.has(BoxFlag::grid) ? field->grid : obj_enclosing_widget(*field->grid, kinds);
    }
    const ObjectExtent extent = obj_extent(object);
    if (!object.owner || extent.bottom < extent.top) return nullptr;

    const CardPlace place = card_place(object);
    box_rec* innermost = kinds.has(BoxFlag::tab_control) ? place.control : nullptr;
    if (!kinds.has(BoxFlag::box)) return innermost;

    // An enclosing box comes before what it encloses, so the last one found is the innermost.
    constexpr Flags<BoxFlag> not_plain = {BoxFlag::generated, BoxFlag::grid, BoxFlag::chart, BoxFlag::tab_control};
    for (const auto& box : object.owner->boxes) {
        if (box.get() == &object || box->top > extent.top) break;
        if (!box->has(BoxFlag::box) || box->has(not_plain)) continue;
        if (encloses(*box, extent) && card_place(*box).card == place.card) innermost = box.get();
    }
    return innermost;
}

}  // namespace kov
