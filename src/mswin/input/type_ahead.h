// While a window that only shows progress is up, keys typed for the windows behind it wait in the window system's
// queue, in order, for the window that is active once it has gone. So their key state (Shift, Ctrl, Alt) is still
// right when they are read, and a menu or dialog that one of them opens gets the next.
#pragma once

#include <windows.h>

#include "objects/screen.h"

namespace kov {

// Holds nest. `window` is the screen of the window that only shows progress: a screen opened after it, shown and
// current, reads keys of its own, so none wait meanwhile.
void mw_hold_type_ahead(ScreenHandle window);
void mw_release_type_ahead(ScreenHandle window);

// Whether keyboard messages wait now.
bool mw_type_ahead_held();

// Whether the keyboard message at the head of the queue may be handled though keys wait: a key release, an Esc, or an
// Enter typed once the window had been up for the settling time; the Esc or Enter works the window's Cancel.
bool mw_type_ahead_passes(const MSG& message);
inline constexpr DWORD type_ahead_settling_time = 500;  // milliseconds

// Once the window has been up for the settling time, Esc is taken from the keyboard before it joins the keys that
// wait, so that it works the window's Cancel even behind them. Called by the pump before it looks at the queue.
void mw_type_ahead_watch_cancel_key();
// True when the message was that Esc, pressed while this program was in front (one pressed in another program went
// there as it was pressed), which is then queued for the window (or dropped once it has gone); or an Esc that came
// while the window's Cancel waited to be read, or a repeat of the Esc held down that went to the Cancel, which are
// dropped.
bool mw_type_ahead_take_cancel_key(const MSG& message);

// A menu or dialog loop of the system's runs, which must get its own Esc: true when the message was taken from it
// and given back as a plain Esc, or was a repeat of the Esc held down that went to the Cancel, which is dropped. An
// Esc taken before the loop began goes to the Cancel alone.
bool mw_type_ahead_in_modal_loop(const MSG& message);
// A dialog, message box or menu of the system's, or the drag of a window's frame, is about to run its loop: the keys
// that wait are set aside for after it (mw_type_ahead_set_aside), and an Esc taken before now is not its own.
void mw_type_ahead_loop_begins();

// A message posted to this thread in [first, last], taken as PeekMessage with PM_QS_POSTMESSAGE takes it. Such a look
// at the queue answers that none waits once it has handled a message that another thread sent meanwhile, as a program
// that asks one of our windows for its text does; this one looks again while a posted message waits.
bool mw_peek_posted(MSG& message, UINT first, UINT last, UINT removal);

// A message box, dialog or menu of the system's, or the drag of a window's frame, is about to run a loop of its own,
// which would read the keys that wait as if typed for it. They are set aside until that loop has ended, and are read
// after it in their place, each with the keyboard state of its time; the loop reads only keys typed while it runs.
// True when there were keys to set aside.
bool mw_type_ahead_set_aside();
bool mw_type_ahead_keys_set_aside();
// The next key set aside, when it may be handled now (removal as for PeekMessage). False when none waits, or while
// keys are held and it may not pass. The keys in the window system's queue wait behind these.
bool mw_type_ahead_next_set_aside(MSG& message, UINT removal);
// Once the keys set aside have been handled, the keyboard's state is its own again. Called by the pump before it
// looks at the queue.
void mw_type_ahead_restore_keyboard();
// A dialog, message box or menu of the system's runs, which a key set aside opened once the hold had ended: the keys
// still set aside are its own, as they would be in the window system's queue. Its loop is handed them one at a time,
// each once what the one before gave (its character) has been read. Called for every message the loop looks at.
void mw_type_ahead_feed_loop(const MSG& message);
// True when the message is the key last handed to a dialog, which is then read with the keyboard state of its time.
// Called by the pump too, for a key that reaches it after the dialog has ended.
bool mw_type_ahead_handed_key_arrives(const MSG& message);

// The user drags the window of `screen`, and has stopped. Ended by Esc, a drag of the window that only shows progress
// also works its Cancel.
void mw_type_ahead_drag_begins(ScreenHandle screen);
void mw_type_ahead_drag_ends(ScreenHandle screen);

}  // namespace kov
