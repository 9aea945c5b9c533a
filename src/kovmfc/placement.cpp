// Requests change placements only; a synchronisation applies them and writes the outcome back.
#include "kovmfc/placement.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "kovmfc/library.h"
#include "mswin/boundary.h"

namespace kov {
namespace mfc {
namespace {

constexpr int sorts_last = 0x100;

std::tuple<int, LONG, LONG> sort_key(const toolbar_rec& placement) {
    enum Rank { floating, top, bottom, left, right, last };
    const RECT& rect = placement.rect;
    if (placement.site & sorts_last) return {last, 0, 0};
    switch (first_site(placement.site)) {
        case PV_TOOLBAR_TOP: return {top, rect.top, rect.left};
        case PV_TOOLBAR_BOTTOM: return {bottom, -rect.top, rect.left};
        case PV_TOOLBAR_LEFT: return {left, rect.right, rect.top};
        case PV_TOOLBAR_RIGHT: return {right, -rect.right, rect.top};
        default: return {floating, 0, 0};
    }
}

void float_as_recorded(SMPxMwToolBar& toolbar) {
    const RECT& rect = toolbar.placement().rect;
    toolbar.set_floating_width(static_cast<std::uint16_t>(width_of(rect)));
    toolbar.float_at({rect.left, rect.top});
}

// A toolbar that may float gives up its seat, and is placed afresh when it is shown again.
void hide(SMPxMwToolBar& toolbar) {
    if (!toolbar.is_shown()) return;
    toolbar.show(false);
    if (toolbar.is_floating() || !toolbar.may_float()) return;
    float_as_recorded(toolbar);
    toolbar.placement().changed = true;
}

void dock_beside(SMPxMwCFrameWnd& frame, SMPxMwToolBar& toolbar, const SMPxMwToolBar& target) {
    const int sides = toolbar.placement().allowed_sites & target.placement().site & all_sides;
    const int side = first_site(sides);
    if (!side) return;
    const int outwards = side & (PV_TOOLBAR_TOP | PV_TOOLBAR_LEFT) ? -1 : 1;
    const bool horizontal = (side & horizontal_sides) != 0;
    const RECT place = offset(window_rect(target.handle()), horizontal ? 0 : outwards, horizontal ? outwards : 0);
    toolbar.dock(target.docked_side(), place);
    if (!horizontal || !(sides & vertical_sides)) return;

    toolbar.show(true);
    frame.lay_out();
    const int width = width_of(window_rect(toolbar.handle()));
    toolbar.dock(target.docked_side(), offset(place, sides & PV_TOOLBAR_LEFT ? -width : width, 0));
}

enum class Outcome { nothing, placed, waits_for_target };

Outcome synchronise(toolbar_state_rec& library, SMPxMwToolBar& toolbar, bool wait_for_target) {
    toolbar_rec& placement = toolbar.placement();
    if (IsIconic(library.frame.window())) {
        placement.changed |= toolbar.is_shown();
        hide(toolbar);
        library.placements_held |= placement.changed;
        return Outcome::nothing;
    }
    if (!placement.changed) return Outcome::nothing;
    if (placement.state.has(ToolbarState::hidden)) {
        hide(toolbar);
        return Outcome::nothing;
    }
    toolbar.allow_sites(placement.allowed_sites);
    toolbar.show_labels(placement.state.has(ToolbarState::labels));

    const int wanted = placement.allowed_sites & placement.site;
    if (wanted & PV_TOOLBAR_FLOAT) {
        float_as_recorded(toolbar);
    } else if (!placement.dock_target.empty() && wait_for_target) {
        const SMPxMwToolBar* target = library.current->find(placement.dock_target);
        if (!target) return Outcome::nothing;
        if (target->placement().changed) return Outcome::waits_for_target;
        dock_beside(library.frame, toolbar, *target);
    } else {
        const RECT frame = window_rect(library.frame.window());
        toolbar.dock(first_site(wanted), offset(placement.rect, frame.left, frame.top));
    }
    toolbar.show(true);
    placement.changed = false;
    library.frame.request_layout();
    return Outcome::placed;
}

// Answers whether the frame was laid out.
bool apply_placements(toolbar_state_rec& library) {
    bool laid_out = false;
    const auto lay_out = [&] {
        if (!library.frame.layout_pending() || IsIconic(library.frame.window())) return;
        library.frame.lay_out();
        laid_out = true;
    };
    lay_out();
    for (bool again = true; again;) {
        bool progress = false;
        SMPxMwToolBar* waiting = nullptr;
        for (SMPxMwToolBar* toolbar : library.current_toolbars()) {
            const Outcome outcome = synchronise(library, *toolbar, true);
            progress |= outcome == Outcome::placed;
            if (outcome == Outcome::waits_for_target && !waiting) waiting = toolbar;
            lay_out();
        }
        // Its target will never be placed.
        if (waiting && !progress) synchronise(library, *waiting, false);
        lay_out();
        again = waiting != nullptr;
    }
    return laid_out;
}

template <typename Change>
void change_placement(const char* name, runtime_service_table* table, Change change) {
    if (!name) return;
    toolbar_rec& placement = *table->library->placement(name);
    change(placement);
    placement.changed = true;
}

}  // namespace

bool comes_before(const toolbar_rec& one, const toolbar_rec& other) { return sort_key(one) < sort_key(other); }

}  // namespace mfc

using namespace mfc;

int sm_PxMfcToolBarGetInfo(const char* name, int property, int* value, runtime_service_table* table) try {
    return mw_within_boundary(
        [&]() -> int {
            if (!name) return -1;
            const toolbar_rec& placement = *table->library->placement(name);
            switch (property) {
                case PR_TOOLBAR_ALLOWED_SITES: *value = placement.allowed_sites; break;
                case PR_TOOLBAR_CURRENT_SITE: *value = placement.site; break;
                case PR_TOOLBAR_HIDDEN: *value = placement.state.has(ToolbarState::hidden); break;
                case PR_TOOLBAR_SHOW_LABELS: *value = placement.state.has(ToolbarState::labels); break;
                case PR_TOOLBAR_X_POSITION: *value = placement.rect.left; break;
                case PR_TOOLBAR_Y_POSITION: *value = placement.rect.top; break;
                default: return KOVMFC_PROPERTY_UNKNOWN;
            }
            return KOVMFC_PROPERTY_DONE;
        },
        -1);
} catch (...) {
    return {};
}

int sm_PxMfcToolBarSetInfo(const char* name, int property, const int* value, runtime_service_table* table) try {
    return mw_within_boundary(
        [&]() -> int {
            if (!name) return -1;
            toolbar_rec& placement = *table->library->placement(name);
            switch (property) {
                case PR_TOOLBAR_ALLOWED_SITES: placement.allowed_sites = *value; break;
                case PR_TOOLBAR_CURRENT_SITE: placement.site = *value; break;
                case PR_TOOLBAR_HIDDEN: placement.state.set(ToolbarState::hidden, *value != 0); break;
                case PR_TOOLBAR_SHOW_LABELS: placement.state.set(ToolbarState::labels, *value != 0); break;
                case PR_TOOLBAR_X_POSITION: placement.rect.left = *value; break;
                case PR_TOOLBAR_Y_POSITION: placement.rect.top = *value; break;
                default: return KOVMFC_PROPERTY_UNKNOWN;
            }
            placement.changed = true;
            return KOVMFC_PROPERTY_DONE;
        },
        -1);
} catch (...) {
    return {};
}

void sm_PxMwShowToolBar(const char* name, int show, runtime_service_table* table) try {
    mw_within_boundary([&] {
        if (!name) return;
        toolbar_rec& placement = *table->library->placement(name);
        placement.changed |= placement.state.has(ToolbarState::hidden) != !show;
        placement.state.set(ToolbarState::hidden, !show);
    });
} catch (...) {
}

void sm_PxMwFloatToolBar(const char* name, int x, int y, runtime_service_table* table) try {
    mw_within_boundary([&] {
        change_placement(name, table, [&](toolbar_rec& placement) {
            placement.site |= PV_TOOLBAR_FLOAT;
            placement.dock_target.clear();
            placement.rect = {x, y, 0, 0};
        });
    });
} catch (...) {
}

void sm_PxMwDockToolBar(const char* name, int site, const char* beside, runtime_service_table* table) try {
    mw_within_boundary([&] {
        if (site == 0) return;
        change_placement(name, table, [&](toolbar_rec& placement) {
            placement.site = site;
            placement.dock_target = cut_name(text_of(beside));
        });
    });
} catch (...) {
}

void sm_PxMfcHideToolBar(runtime_service_table* table) try {
    mw_within_boundary([&] {
        for (SMPxMwToolBar* toolbar : table->library->current_toolbars()) hide(*toolbar);
        table->library->current = nullptr;
    });
} catch (...) {
}

void sm_PxMfcDisplayToolBar(ToolbarChain* chain, runtime_service_table* table) try {
    mw_within_boundary([&] {
        if (chain != table->library->current) sm_PxMfcHideToolBar(table);
        table->library->current = chain;
        if (!chain) return;
        for (const auto& toolbar : chain->toolbars) {
            toolbar->placement().changed = true;
            toolbar->discard_buttons();
        }
    });
} catch (...) {
}

void sm_PxMfcGetClientRect(RECT* rest, runtime_service_table* table) try {
    mw_within_boundary([&] {
        toolbar_state_rec& library = *table->library;
        if (!library.frame.window()) return;
        // Bars that the minimised frame put away take their places again before the room they leave is measured.
        // Measured without them, the client would be laid out once more at the next synchronisation: sized twice, and
        // moved down under the bars with the pixels it showed, which leaves a picture of the bars over its windows.
        if (!IsIconic(library.frame.window()) && std::exchange(library.placements_held, false))
            apply_placements(library);
        *rest = library.frame.lay_out();
    });
} catch (...) {
}

void sm_PxMfcSyncToolBar(runtime_service_table* table) try {
    mw_within_boundary([&] {
        toolbar_state_rec& library = *table->library;
        if (!library.frame.window()) return;
        if (apply_placements(library)) library.frame.notify_host();
        if (!library.current) return;
        for (SMPxMwToolBar* toolbar : library.current_toolbars()) toolbar->write_placement();
        auto& toolbars = library.current->toolbars;
        std::ranges::stable_sort(toolbars.begin() + 1, toolbars.end(), comes_before, &SMPxMwToolBar::placement);
    });
} catch (...) {
}

}  // namespace kov
