// The system's open, save and folder dialogs.
#pragma once

namespace kov {

struct FileDialogRequest;

inline constexpr int dialog_cancelled = -16;

// `flags` are those of sm_filebox. px_ok; dialog_cancelled when the user cancelled, and also when the dialog ended in
// an error (as it does when the name typed is longer than it takes), which the request is then marked with.
int mw_file_dialog(int flags, FileDialogRequest& request);

// The chosen folder becomes the request's directory. Answers 1, also when the user cancels, and when the folder has
// no path: the request is then marked failed, and the user told.
int mw_folder_dialog(FileDialogRequest& request);

}  // namespace kov
