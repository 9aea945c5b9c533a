// Help screens, item selection and help mode.
#pragma once

namespace kov {

// HELP, FHLP, CSHLP, ITSEL, HARD_HELP or HARD_ITSEL for the current field. True when a value was put into it.
// Runs a dialogue of its own: the screen may be gone afterwards.
bool help_key(int key);

// In help mode the next click shows help for what it hits.
void help_mode_set(bool on);
bool inp_help_mode_state();

}  // namespace kov
