// The entry, exit, expose and hide functions of the current screen's tab cards. `flags` are K_ flags. Each call answers
// 0, or a negative number when a function has changed the current screen or field: the caller starts afresh.
#pragma once

#include <kov/tab_event.h>

namespace kov {

struct tab_card_rec;
struct tab_control_rec;

// The arguments of the card function that is running; null outside one.
extern const tab_event_rec* tab_current_event;

// Hides the cards that are no longer current, then exposes those that now are: the pending card step.
int tab_visibility_pass(int flags);
// Hides every exposed card, as the screen closes.
int tab_hide_all_cards(int flags);

// Enters the cards around `card` that are not entered yet, outermost first, and then `card`.
int tab_enter_card_chain(tab_card_rec& card, int flags);
// Leaves `card` and those around it, until one also holds `stop` (which may be null).
int tab_raise_card_chain(tab_card_rec& card, const tab_card_rec* stop, int flags);

// The exit function of the control's entered card, and the hide function of its exposed card.
int tab_run_exit_function(tab_control_rec& control, int flags);
int tab_run_hide_function(tab_control_rec& control, int flags);

}  // namespace kov
