// Printing what the viewer shows and what a run prints: the print, printer set-up and page layout dialogs, the
// device a print job opens, and the spool command that receives its file afterwards.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rw/output/page_spec.h"

namespace kov {

// With `ask` and a GUI, decides whether the window system's own printer dialogs serve; answers that mode.
bool rw_print_windows_mode(bool ask);
// Fills the print slots and the KPL functions of the dialogs.
void rw_print_commands_start();
// At the program's end, once the devices have ended: the printing run under way is never spooled, and the file made
// for it is removed.
void rw_print_commands_shutdown();

// Asks the user for the name of the file that a print to file writes ("rwviewfn"): none when the user gave none.
std::optional<std::string> rw_print_ask_output_name();

// Whether the output file `path` that the user named may be written: an existing one that the user will not have
// overwritten cancels the output, with the warning "Output canceled.". The error state of a run under way stays as it
// was; its display threshold applies.
bool rw_output_file_accepted(const std::string& path);

// Tells the output layer that the device being opened fails because the user asked for nothing to be written, which
// is no failure to report; nothing is shown, whatever the display threshold.
void rw_output_cancel_quietly();

// The page the settings describe, in thousandths with unit bits, as a report's own layout would be.
rw_page_spec rw_print_default_page();

// Whether a replay shows the output's progress window, through which the user may stop it.
enum class ReplayProgress { shown, none };

// Plays pages `first` to `last` (-1: to the end) of a metafile file to a device of `driver` writing `output`
// (overwriting it). 0, or -1 with the error shown. The error state of a run under way stays as it was.
int rw_play_to_driver(std::string_view metafile, std::string_view driver, std::string_view output, int first, int last,
                      ReplayProgress progress = ReplayProgress::shown);

}  // namespace kov
