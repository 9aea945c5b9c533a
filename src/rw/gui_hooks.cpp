#include "rw/gui_hooks.h"

namespace kov {

std::shared_ptr<rw_picture_rec> rw_picture_share(rw_picture_rec picture) {
    return std::shared_ptr<rw_picture_rec>(new rw_picture_rec(std::move(picture)), [](rw_picture_rec* shared) {
        if (shared->flags & rw_picture_flag::release) rw_call_gui(GuiOp::picture_release, nullptr, shared);
        delete shared;
    });
}

}  // namespace kov
