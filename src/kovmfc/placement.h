// Where a toolbar is to stand. Placements are kept by name, and outlive the toolbars' windows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "kovmfc/sites.h"
#include "runtime/flags.h"

namespace kov::mfc {

inline constexpr std::size_t max_toolbar_name = 29;

enum class ToolbarState : std::uint32_t { hidden = 0x1, labels = 0x2 };

struct toolbar_rec {
    std::string name;         // empty for the first toolbar of every chain
    std::string dock_target;  // the toolbar beside which it is to dock
    int allowed_sites = 0;
    int site = PV_TOOLBAR_TOP;
    Flags<ToolbarState> state;
    // Floating, its frame on the display; docked, its window from the corner of the frame window.
    RECT rect{};
    bool changed = true;  // since it was last applied
};

// The order of a chain: floating toolbars, then each side's from the edge inwards.
bool comes_before(const toolbar_rec& one, const toolbar_rec& other);

}  // namespace kov::mfc
