#pragma once

#include <windows.h>

#include <commctrl.h>

#include <array>
#include <memory>
#include <vector>

#include "kovmfc/service_table.h"
#include "kovmfc/tool.h"

namespace kov::mfc {

// The normal, hot and disabled image lists of a toolbar control, with one cell for each tool that is no separator.
class ButtonPictures {
public:
    static constexpr SIZE standard_cell{16, 15};

    ButtonPictures(const runtime_service_table& table, bool flat);

    void load(HWND control, const std::vector<SMPxMwToolInfo*>& tools);
    bool empty() const { return !kinds_.front().list; }
    // On a flat toolbar, the size of the first picture.
    SIZE cell() const { return cell_.cx > 0 && cell_.cy > 0 ? cell_ : standard_cell; }

private:
    struct ListDeleter {
        void operator()(HIMAGELIST list) const { ImageList_Destroy(list); }
    };
    using ImageList = std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, ListDeleter>;
    struct Kind {
        std::string SMPxMwToolInfo::*name;
        UINT set_list_message;
        bool used;  // never again, once a toolbar with pictures had none of this kind
        ImageList list{};
    };

    SIZE size_of(const picture_rec& picture) const;
    // Null when no tool has such a picture.
    ImageList make_list(const std::vector<SMPxMwToolInfo*>& buttons, std::string SMPxMwToolInfo::*name);

    const runtime_service_table& table_;
    bool flat_;
    SIZE cell_{};
    std::array<Kind, 3> kinds_;
};

}  // namespace kov::mfc
