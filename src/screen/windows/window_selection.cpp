// Bringing windows to the top and putting them back. A screen flagged as a sibling moves with the one below it.
#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include <kov/screens.h>

#include "fields/reference.h"
#include "menus/menu/manager.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/text.h"
#include "screen/display/display.h"
#include "screen/display/emphasis.h"
#include "screen/help/zoom.h"
#include "screen/messages/status_line.h"
#include "screen/windows/screen_entry.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

using Order = std::vector<screen_rec*>;
using Place = Order::iterator;

enum class Move {
    lift,  // the window alone goes to the top of its group
    turn   // the group turns round until the window is on top
};

// What it takes to undo a selection.
struct Selection {
    ScreenHandle selected = no_screen_handle;
    ScreenHandle next_sibling = no_screen_handle;  // the window of its group that was above it
    ScreenHandle above_group = no_screen_handle;
    ScreenHandle old_top = no_screen_handle;
};

// The last selections. One nested deeper than this overwrites the first.
constexpr std::size_t remembered_selections = 21;

class SelectionRing {
public:
    // What an advance overwrote, to take it back.
    struct Advance {
        std::size_t index;
        std::optional<Selection> overwritten;
    };

    std::optional<Selection>& level() { return levels_[index_]; }
    Advance advance() {
        index_ = (index_ + 1) % levels_.size();
        return {index_, std::exchange(level(), std::nullopt)};
    }
    // Unless other selections have advanced the ring since.
    void take_back(const Advance& advance) {
        if (index_ != advance.index) return;
        level() = advance.overwritten;
        step_back();
    }
    void step_back() { index_ = (index_ + levels_.size() - 1) % levels_.size(); }

private:
    std::array<std::optional<Selection>, remembered_selections> levels_{};
    std::size_t index_ = 0;
};

SelectionRing ring;

Place place_of(Order& order, ScreenHandle handle) {
    return std::find_if(order.begin(), order.end(), [handle](const screen_rec* s) { return s->handle == handle; });
}

Place group_begin(Order& order, Place member) {
    while (member != order.begin() && (*member)->has(ScreenFlag::sibling)) --member;
    return member;
}

Place group_end(Order& order, Place member) {
    return std::find_if(member + 1, order.end(), [](const screen_rec* s) { return !s->has(ScreenFlag::sibling); });
}

// Makes the windows one group, whichever of them now lies at its bottom.
void regroup(Place begin, Place end) {
    for (Place member = begin; member != end; ++member) (*member)->flags.set(ScreenFlag::sibling, member != begin);
}

void mark_moved(Place begin, Place end) {
    if (win_quiet_reorder) return;
    for (Place moved = begin; moved != end; ++moved) (*moved)->flags.set(ScreenFlag::redraw_all);
}

void leave_top() {
    if (win_quiet_reorder) return;
    if (current_screen->has({ScreenFlag::zoom_window, ScreenFlag::zoom_open})) zoom_close_all();
    scr_cover_current_screen();
}

void enter_top(screen_rec* old_top, Exposure cause = Exposure::by_selecting) {
    screen_rec& top = *stack_top;
    const ScreenHandle handle = top.handle;

    win_emphasis_move(&top, old_top == &top ? nullptr : old_top);
    display_state.full_repaint = true;
    if (!top.has(ScreenFlag::internal)) top.flags.set(ScreenFlag::entry_pending);
    if (!win_quiet_reorder) {
        menu_activate_first_menu_bar();
        scr_status_redraw();
        scr_expose_current_screen(cause);
        send_notice(PX_EV_CARET_RESET);
    }
    if (is_current_screen(handle)) scr_refill_if_pending(top);
}

void enter_new_top(const Order& order) {
    screen_rec* const old_top = stack_top;
    win_restack(order);
    // The windows have moved whatever the new top makes of it: memory that runs out as that is entered is reported
    // here, and a refill cut short stays due.
    rt_boundary([old_top] { enter_top(old_top); });
}

// Leaves the top so that the windows can move, and answers their order then. Memory that runs out before they move
// leaves them where they were, with the top entered again.
Order leave_top_for_move() {
    try {
        leave_top();
        return win_open_screens();
    } catch (const std::exception&) {
        // Told once, by the caller; a refill cut short stays due.
        if (!win_quiet_reorder && stack_top && current_screen == stack_top) {
            const FailureOnItsWay told_by_the_caller;
            rt_boundary<OnFailure::quiet>([] { enter_top(stack_top, Exposure::by_staying); });
        }
        throw;
    }
}

// False when application code closed the window before it could be moved.
bool bring_to_top(ScreenHandle handle, Move move) {
    // Exit functions may select windows too; this selection's level is the one in force now.
    std::optional<Selection>& record = ring.level();
    Order order = leave_top_for_move();
    const Place target = place_of(order, handle);
    if (target == order.end()) {
        if (!order.empty()) enter_new_top(order);
        return false;
    }
    const Place begin = group_begin(order, target);
    const Place end = group_end(order, target);
    if (move == Move::lift) {
        record = Selection{.selected = handle,
                           .next_sibling = target + 1 != end ? target[1]->handle : no_screen_handle,
                           .above_group = end != order.end() ? (*end)->handle : no_screen_handle,
                           .old_top = order.back()->handle};
    }

    std::rotate(move == Move::lift ? target : begin, target + 1, end);
    regroup(begin, end);
    mark_moved(begin, end);
    std::rotate(begin, end, order.end());
    enter_new_top(order);
    return true;
}

struct UndoPlaces {
    Place group;  // the bottom of the top group
    Place next_sibling;
    Place above_group;
};

// Where the windows of a selection are now; nothing when they are no longer as it left them.
std::optional<UndoPlaces> find_undo_places(Order& order, const Selection& selection) {
    if (order.empty() || order.back()->handle != selection.selected || !find_screen(selection.old_top)) return {};

    const Place top = order.end() - 1;
    const Place group = group_begin(order, top);
    UndoPlaces places{group, top, group};
    if (selection.next_sibling != no_screen_handle) {
        places.next_sibling = place_of(order, selection.next_sibling);
        if (places.next_sibling < group || places.next_sibling >= top) return {};
    }
    if (selection.above_group != no_screen_handle) {
        places.above_group = place_of(order, selection.above_group);
        if (places.above_group >= group) return {};
    }
    return places;
}

// `settled` is set once the undo is decided; from then on the selection is used up.
int undo(const Selection& selection, bool& settled) {
    Order order = win_open_screens();
    if (!find_undo_places(order, selection)) return -1;

    order = leave_top_for_move();
    const std::optional<UndoPlaces> places = find_undo_places(order, selection);
    settled = true;
    if (places) {
        const bool was_just_entered = order.back()->has(ScreenFlag::just_entered);
        std::rotate(places->next_sibling, order.end() - 1, order.end());
        regroup(places->group, order.end());
        std::rotate(places->above_group, places->group, order.end());
        mark_moved(places->above_group, order.end());
        if (!was_just_entered) order.back()->flags.set(ScreenFlag::just_entered);
    }
    if (!order.empty()) enter_new_top(order);
    return places ? 0 : -1;
}

}  // namespace

int win_select_screen(const screen_rec& screen) { return sm_wselect(win_stack_number(screen)); }

}  // namespace kov

using namespace kov;

int sm_wselect(int number) try {
    if (!current_screen || number < 0) return -1;

    const SelectionRing::Advance advance = ring.advance();
    try {
        const Order order = win_open_screens();
        const int top_number = static_cast<int>(order.size()) - 1;
        if (number >= top_number) return top_number;
        return bring_to_top(order[number]->handle, Move::lift) ? number : -1;
    } catch (const std::exception&) {
        // Memory that runs out before the windows move leaves the last selection the one to undo.
        ring.take_back(advance);
        throw;
    }
}
KOV_BOUNDARY(-1)

int sm_n_wselect(const char* name) try { return sm_wselect(ref_find_window_by_name(text_view(name))); }
KOV_BOUNDARY(-1)

int sm_wdeselect() try {
    std::optional<Selection>& level = ring.level();
    const std::optional<Selection> selection = std::exchange(level, std::nullopt);
    bool settled = false;
    try {
        const int result = selection && current_screen ? undo(*selection, settled) : -1;
        ring.step_back();
        return result;
    } catch (const std::exception&) {
        // Memory that runs out before the undo is settled has moved nothing: the selection is still to be undone, as
        // if not asked.
        if (settled) {
            ring.step_back();
        } else {
            level = selection;
        }
        throw;
    }
}
KOV_BOUNDARY(-1)

// A rotation takes the next level of the ring, as a selection does, and gives the index back at once: it is never
// undone, and in a full ring it takes the place of the oldest selection.
int sm_wrotate(int count) try {
    if (!current_screen || !stack_top) return -1;

    Order order = win_open_screens();
    const Place top = order.end() - 1;
    const int size = static_cast<int>(order.end() - group_begin(order, top));
    if (const int depth = (count % size + size) % size; depth != 0) {
        const SelectionRing::Advance advance = ring.advance();
        try {
            bring_to_top(top[-depth]->handle, Move::turn);
        } catch (const std::exception&) {
            // Memory that runs out before the windows move leaves the ring as it was.
            ring.take_back(advance);
            throw;
        }
        ring.step_back();
    }
    return size - 1;
}
KOV_BOUNDARY(-1)
