// What the two forms of the file box share: the presentation interface's dialog and the library screen.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/dialogs/dialog_requests.h"

namespace kov {

// The two check boxes that FB_BUTTON1 and FB_BUTTON2 ask for. One without a label is not shown.
struct FileBoxChecks {
    std::array<std::string, 2> labels;  // '&' marks an accelerator
    bool exclusive = false;             // at most one may be checked
};
const FileBoxChecks& scr_filebox_status_texts();

bool has_wildcard(std::string_view name);

// The directories in which files were chosen, the newest first.
const std::vector<std::string>& fbx_recent_directories();

// At a shut-down: forgets the directories and the check boxes that the application's file boxes used.
void fbx_forget();

// What a file box gave: the name chosen, of any length, or an empty text when none was; the check boxes' bits,
// FB_BUTTON1 and FB_BUTTON2, with a name.
struct FileBoxChoice {
    std::string name;
    int checked = 0;
};

// sm_filebox without its buffer, for the run-time's own dialogs: a name longer than `longest`, and one that the
// dialog could not give, are refused, and the user is told. Nothing when the box failed; it has told the user, or
// could not.
std::optional<FileBoxChoice> fbx_choose(std::string_view directory, std::string_view filter, std::string_view title,
                                        int flags, size_t longest = std::string::npos);

// Runs the dialog on the character display and fills in the request's answer. False when it could not be run.
bool fbx_run_screen(FileDialogRequest& request, int flags);

}  // namespace kov
