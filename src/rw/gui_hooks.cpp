#include "rw/gui_hooks.h"

#include <utility>

namespace kov {

namespace {

constexpr int32_t held = rw_picture_flag::windows | rw_picture_flag::release;

void let_go(rw_picture_rec& picture) {
    if (picture.flags & rw_picture_flag::release) rw_call_gui(GuiOp::picture_release, nullptr, &picture);
}

}  // namespace

rw_picture_rec::rw_picture_rec(rw_picture_rec&& other) noexcept
    : row_bytes(other.row_bytes),
      height(other.height),
      width(other.width),
      colours(other.colours),
      bits(other.bits),
      palette(std::move(other.palette)),
      rows(std::move(other.rows)),
      gui_picture(std::exchange(other.gui_picture, nullptr)),
      flags(other.flags) {
    other.flags &= ~held;
}

rw_picture_rec& rw_picture_rec::operator=(rw_picture_rec&& other) noexcept {
    if (this == &other) return *this;
    let_go(*this);
    row_bytes = other.row_bytes;
    height = other.height;
    width = other.width;
    colours = other.colours;
    bits = other.bits;
    palette = std::move(other.palette);
    rows = std::move(other.rows);
    gui_picture = std::exchange(other.gui_picture, nullptr);
    flags = other.flags;
    other.flags &= ~held;
    return *this;
}

rw_picture_rec::~rw_picture_rec() { let_go(*this); }

}  // namespace kov
