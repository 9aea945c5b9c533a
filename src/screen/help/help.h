// Help screens, item selection and help mode.
#pragma once

#include <optional>
#include <string>

namespace kov {

struct HelpSession;

// HELP, FHLP, CSHLP, ITSEL, HARD_HELP or HARD_ITSEL for the current field. True when a value was put into it.
// Runs a dialogue of its own: the screen may be gone afterwards.
bool help_key(int key);

// Help was asked for on an item of the window system's menus: the next help key is about that item, not the field.
struct MenuHelp {
    std::string help_screen;  // an open text
    std::string tag;          // for the external help system
};
void help_set_pending_menu(std::optional<MenuHelp> help);

// Sets aside the help screens in progress while a nested dialogue loop runs.
class [[nodiscard]] HelpSuspension {
public:
    HelpSuspension();
    HelpSuspension(const HelpSuspension&) = delete;
    HelpSuspension& operator=(const HelpSuspension&) = delete;
    ~HelpSuspension();

private:
    HelpSession* suspended_;
};

// Registers the KPL functions and constants of help and the mouse.
void help_install_kpl();

// In help mode the next click shows help for what it hits.
void help_mode_set(bool on);
// At a shut-down: out of help mode, with no menu item's help pending.
void help_forget();
bool inp_help_mode_state();

}  // namespace kov
