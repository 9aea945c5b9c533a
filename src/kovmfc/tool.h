#pragma once

#include <string>

namespace kov::mfc {

class SMPxMwToolBar;

// A menu item as a toolbar shows it.
struct SMPxMwToolInfo {
    SMPxMwToolBar* toolbar = nullptr;
    bool is_separator = false;
    bool active = true;
    bool checked = false;
    int command = 0;  // that the button sends: the item's id, or the edit command that the item stands for
    int item_id = 0;
    std::string picture, hot_picture, inactive_picture;
    std::string label, tooltip;
};

}  // namespace kov::mfc
