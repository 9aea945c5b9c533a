#include "kovmfc/button_pictures.h"

#include <memory>

#include "kovmfc/window.h"
#include "mswin/gdi/handles.h"

namespace kov::mfc {
namespace {

// A white bitmap of cells side by side, with a device context to draw on it.
class Strip {
public:
    Strip(SIZE cell, int count)
        : bitmap_(CreateCompatibleBitmap(WindowDc(nullptr), cell.cx * count, cell.cy)),
          dc_(CreateCompatibleDC(nullptr)) {
        SelectObject(dc(), bitmap_.get());
        PatBlt(dc(), 0, 0, cell.cx * count, cell.cy, WHITENESS);
    }

    HDC dc() const { return dc_.get(); }
    HBITMAP finish() {
        dc_.reset();
        return bitmap_.get();
    }

private:
    Bitmap bitmap_;
    OwnedDc dc_;
};

}  // namespace

SIZE ButtonPictures::size_of(const picture_rec& picture) const {
    int width = 0;
    int height = 0;
    table_.picture_size(&picture, &width, &height);
    return {width, height};
}

ButtonPictures::ButtonPictures(const runtime_service_table& table, bool flat)
    : table_(table),
      flat_(flat),
      kinds_{{{&SMPxMwToolInfo::picture, TB_SETIMAGELIST, true},
              {&SMPxMwToolInfo::hot_picture, TB_SETHOTIMAGELIST, true},
              {&SMPxMwToolInfo::inactive_picture, TB_SETDISABLEDIMAGELIST, *table.mode == 0}}} {}

ButtonPictures::ImageList ButtonPictures::make_list(const std::vector<SMPxMwToolInfo*>& buttons,
                                                    std::string SMPxMwToolInfo::*name) {
    const int count = static_cast<int>(buttons.size());
    std::unique_ptr<Strip> strip;
    for (int index = 0; index < count; ++index) {
        const std::string& picture_name = buttons[static_cast<std::size_t>(index)]->*name;
        picture_rec* picture =
            picture_name.empty() ? nullptr : table_.load_picture(picture_name.c_str(), KOVMFC_PICTURE_BUTTON_COLORS);
        if (!picture) continue;
        if (cell_.cx == 0) cell_ = flat_ ? size_of(*picture) : standard_cell;
        if (!strip) strip = std::make_unique<Strip>(cell(), count);
        const RECT target = rect_at({index * cell().cx, 0}, cell());
        table_.draw_picture(strip->dc(), 0, &target, picture);
        table_.release_picture(picture, 0);
    }
    if (!strip) return nullptr;
    ImageList list(ImageList_Create(cell().cx, cell().cy, ILC_COLORDDB | ILC_MASK, 0, count));
    ImageList_AddMasked(list.get(), strip->finish(), GetSysColor(COLOR_BTNFACE));
    return list;
}

void ButtonPictures::load(HWND control, const std::vector<SMPxMwToolInfo*>& tools) {
    std::vector<SMPxMwToolInfo*> buttons = tools;
    std::erase_if(buttons, [](const SMPxMwToolInfo* tool) { return tool->is_separator; });
    cell_ = {};
    for (Kind& kind : kinds_) {
        const bool wanted = kind.used && (&kind == &kinds_.front() || !empty());
        ImageList list = wanted ? make_list(buttons, kind.name) : nullptr;
        if (list || kind.list) SendMessageA(control, kind.set_list_message, 0, reinterpret_cast<LPARAM>(list.get()));
        kind.list = std::move(list);
        if (!empty()) kind.used = kind.list != nullptr;
    }
}

}  // namespace kov::mfc
