#pragma once

namespace kov {

// Writes what the windows show to a temporary file, between two lines of '-', and hands that to the print command.
void scr_print_display();

}  // namespace kov
