#include "menus/splitters/panes.h"

#include <algorithm>
#include <ranges>
#include <string>

#include "menus/splitters/splitter.h"
#include "menus/splitters/splitter_hook.h"
#include "objects/ids.h"
#include "objects/screen.h"
#include "runtime/run_mode.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "screen/windows/open_options.h"
#include "screen/windows/window_close.h"
#include "screen/windows/window_open.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

// The panes whose screens are being opened, and so have no link yet; the innermost comes first.
struct OpeningPane {
    std::string host_name;
    std::string screen_name;
    const OpeningPane* outer;
};
const OpeningPane* opening_pane = nullptr;

// While set, closing a window takes no others with it.
bool closing_pane = false;

bool has_splitters(const screen_rec& screen) { return attr_find<splitter_list_rec>(screen) != nullptr; }

screen_rec* host_of(const screen_rec& screen) {
    const pane_link_rec* link = attr_find<pane_link_rec>(screen);
    return link ? link->pane->owner : nullptr;
}

bool lies_in(const screen_rec& window, const screen_rec& host) {
    const screen_rec* outer = host_of(window);
    while (outer && outer != &host) outer = host_of(*outer);
    return outer != nullptr;
}

bool would_contain_itself(const pane_rec& pane, std::string_view name) {
    const auto is_it = [&](std::string_view other) { return rt_name_compare(other, name) == 0; };
    for (const screen_rec* host = pane.owner; host; host = host_of(*host)) {
        if (is_it(host->name)) return true;
    }
    for (const OpeningPane* opening = opening_pane; opening; opening = opening->outer) {
        if (is_it(opening->host_name) || is_it(opening->screen_name)) return true;
    }
    return false;
}

void open_screen_in(pane_rec& pane) {
    const OpeningPane opening{pane.owner->name, std::string(pane_content_name(pane, ObjectKind::screen)), opening_pane};
    if (opening.screen_name.empty() || pane.shown_screen || would_contain_itself(pane, opening.screen_name)) return;

    const ObjectId pane_id = obj_id_of(pane);
    const ScopedValue nesting(opening_pane, &opening);
    const ScreenHandle before = next_screen_handle();
    win_open_options.sibling = true;
    win_open_options.geometry.reset();
    if (win_open_by_name(opening.screen_name, {0, 0}) != 0) return;

    // Its entry function may have closed it, or opened others above it.
    screen_rec* opened = find_screen(before + 1);
    if (!opened || !obj_from_id(pane_id) || pane.shown_screen) return;
    pane.shown_screen = opened;
    attr_get_or_add<pane_link_rec>(*opened).pane = &pane;
}

void close_screen_in(pane_rec& pane) {
    screen_rec* shown = pane.shown_screen;
    if (!shown) return;
    const ObjectId pane_id = obj_id_of(pane);
    const ScreenHandle handle = shown->handle;

    const ScopedValue alone(closing_pane, true);
    if (shown != current_screen) win_select_screen(*shown);
    if (current_screen && current_screen->handle == handle) win_close_one();

    // A window that refused to close stays, on its own.
    if (!obj_from_id(pane_id) || !pane.shown_screen) return;
    attr_remove<pane_link_rec>(*std::exchange(pane.shown_screen, nullptr));
}

bool encloses(const splitter_rec& splitter, const pane_rec* pane) {
    while (pane && pane->splitter != &splitter) pane = pane->splitter->parent_pane;
    return pane != nullptr;
}

void nest_splitter_in(pane_rec& pane) {
    const std::string_view name = pane_content_name(pane, ObjectKind::splitter);
    if (name.empty() || pane.nested) return;
    const std::vector<splitter_rec*> splitters = splitters_of(*pane.owner);
    const auto named = std::ranges::find(splitters, name, &splitter_rec::object_name);
    if (named == splitters.end() || (*named)->parent_pane || encloses(**named, &pane)) return;
    pane.nested = *named;
    pane.nested->parent_pane = &pane;
}

// From the last pane back, so that the window of the first ends on top.
void collect_panes(const splitter_rec& splitter, std::vector<ObjectId>& panes) {
    for (const std::unique_ptr<pane_rec>& pane : splitter.panes | std::views::reverse) {
        if (pane->nested) {
            collect_panes(*pane->nested, panes);
        } else {
            panes.push_back(obj_id_of(*pane));
        }
    }
}

screen_rec* topmost_window_in(const screen_rec& host, bool may_be_split) {
    for (screen_rec* window = stack_top; window; window = window->below) {
        if (lies_in(*window, host) && (may_be_split || !has_splitters(*window))) return window;
    }
    return nullptr;
}

// False when a screen function has freed the splitter.
bool empty_panes(splitter_rec& splitter, bool screen_closing) {
    const ObjectId id = obj_id_of(splitter);
    for (size_t index = 0; index < splitter.panes.size(); ++index) {
        pane_rec& pane = *splitter.panes[index];
        pane.nested ? splitter_free(*pane.nested, screen_closing) : close_screen_in(pane);
        if (!obj_from_id(id)) return false;
    }
    return true;
}

}  // namespace

void splitter_open_panes(screen_rec& screen, bool open_screens) {
    const std::vector<splitter_rec*> splitters = splitters_of(screen);
    for (const splitter_rec* splitter : splitters) {
        for (const std::unique_ptr<pane_rec>& pane : splitter->panes | std::views::reverse) nest_splitter_in(*pane);
    }
    if (!open_screens || !rt_busy_flags.empty()) return;

    std::vector<ObjectId> panes;
    for (const splitter_rec* splitter : splitters) {
        if (!splitter->parent_pane) collect_panes(*splitter, panes);
    }
    for (const ObjectId id : panes) {
        if (pane_rec* pane = object_cast<pane_rec>(obj_from_id(id))) open_screen_in(*pane);
    }
}

void splitter_reopen_pane(pane_rec& pane) {
    if (pane.nested || !current_screen || !rt_busy_flags.empty()) return;
    const ObjectId pane_id = obj_id_of(pane);
    const ScreenHandle was_current = current_screen->handle;

    close_screen_in(pane);
    if (!obj_from_id(pane_id)) return;
    // The new window becomes a sibling of the current one, which must therefore be of the same split window.
    if (&splitter_top_screen(*current_screen) != &splitter_top_screen(*pane.owner)) win_select_screen(*pane.owner);
    if (obj_from_id(pane_id)) open_screen_in(pane);

    const screen_rec* previous = find_screen(was_current);
    if (previous && previous != current_screen) win_select_screen(*previous);
}

screen_rec& splitter_top_screen(screen_rec& screen) {
    screen_rec* host = host_of(screen);
    return host ? splitter_top_screen(*host) : screen;
}

screen_rec* splitter_active_window(const screen_rec& screen) { return topmost_window_in(screen, false); }

bool splitter_select_group() {
    if (!current_screen || closing_pane) return false;
    const ScreenHandle top_handle = splitter_top_screen(*current_screen).handle;
    const screen_rec* top = find_screen(top_handle);
    if (!top || !has_splitters(*top)) return false;

    const screen_rec* active = splitter_active_window(*top);
    if (!active) active = topmost_window_in(*top, true);
    if (!active) return false;
    if (active != current_screen) win_select_screen(*active);

    top = find_screen(top_handle);
    if (!top) return false;
    std::vector<const screen_rec*> order{top};
    for (const screen_rec* window = base_screen; window; window = window->above) {
        if (lies_in(*window, *top)) order.push_back(window);
    }
    std::ranges::stable_partition(order, [](const screen_rec* window) { return has_splitters(*window); });

    const ScopedValue quiet(win_quiet_reorder, true);
    for (const screen_rec* window : order) win_select_screen(*window);
    return true;
}

void splitter_free(splitter_rec& splitter, bool screen_closing) {
    if (!empty_panes(splitter, screen_closing)) return;
    for (const std::unique_ptr<pane_rec>& pane : splitter.panes) obj_release_links(*pane);
    obj_release_links(splitter);

    call_splitter_hook(SplitterEvent::freed, screen_closing, splitter);
    if (pane_rec* parent = splitter.parent_pane) {
        parent->nested = nullptr;
        parent->items = splitter.panes.front()->items;
    }
    std::erase_if(attr_find<splitter_list_rec>(*splitter.owner)->splitters,
                  [&](const std::unique_ptr<splitter_rec>& listed) { return listed.get() == &splitter; });
}

void splitter_free_screen(screen_rec& screen) {
    if (const std::unique_ptr<pane_link_rec> link = attr_remove<pane_link_rec>(screen)) {
        if (link->pane->shown_screen == &screen) link->pane->shown_screen = nullptr;
    }
    const splitter_list_rec* list = attr_find<splitter_list_rec>(screen);
    if (!list) return;

    // The screen functions of the panes' windows may close the screen before this does.
    const ObjectId id = obj_id_of(screen);
    while (obj_from_id(id) && !list->splitters.empty()) splitter_free(*list->splitters.front(), true);
}

}  // namespace kov
