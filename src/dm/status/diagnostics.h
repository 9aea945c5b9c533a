// Native errors and warnings, on their way from a driver to the application's variables.
#pragma once

namespace kov {

// Records the current engine's `error` (for DM_NOTE_ERROR) or `warning` as the next of this operation.
void dm_engine_note(int kind);
// Records the current engine's `error` after the others of this operation, as a note of its own on them: where they
// fill every occurrence, it takes the place of the last one, so that the first stays first.
void dm_engine_note_after_others();
// The next error and the next warning are the first again.
void dm_restart_notes();

// Forgets the last statement's outcome, in the current engine and in the variables.
void dm_status_reset();
// The variables alone. Does nothing in compatibility mode.
void dm_status_clear();

}  // namespace kov
