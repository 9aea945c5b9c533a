// Showing a help or selection screen over the screen that asked for it.
#pragma once

#include <string_view>

namespace kov {

struct element_rec;

enum class HelpPurpose { help, selection };
enum class HelpResult { failed = -1, unchanged = 0, value_put = 1, asking_screen_gone = 2 };

// `element`, which may be null, is the one that a value goes to.
HelpResult help_show_screen(std::string_view open_text, HelpPurpose purpose, const element_rec* element);

// Adds "target source" pairs to what the selection screen that is up will hand over. 0, or -2 for a malformed text.
int sm_transfer(const char* pairs);

// Keeps the menus of the character display out of the way for the length of a scope.
class [[nodiscard]] OutsideMenuMode {
public:
    OutsideMenuMode();
    OutsideMenuMode(const OutsideMenuMode&) = delete;
    OutsideMenuMode& operator=(const OutsideMenuMode&) = delete;
    ~OutsideMenuMode();

private:
    bool was_open_;
};

}  // namespace kov
