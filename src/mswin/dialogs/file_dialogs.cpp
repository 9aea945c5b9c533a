#include "mswin/dialogs/file_dialogs.h"

#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include <optional>
#include <string>

#include <kov/dialogs.h>
#include <kov/status_line.h>

#include "mswin/context.h"
#include "mswin/dialogs/file_check_boxes.h"
#include "mswin/dialogs/file_types.h"
#include "mswin/gdi/cursors.h"
#include "mswin/gdi/modal_guard.h"
#include "runtime/file_name.h"
#include "runtime/text.h"
#include "screen/dialogs/dialog_requests.h"
#include "screen/messages/message_display.h"
#include "screen/messages/status_line.h"

namespace kov {
namespace {

// Each text with its terminator; the string's own ends the list.
std::string filter_list(const std::vector<FileType>& types) {
    std::string list;
    for (const auto& [description, pattern] : types) list += description + '\0' + pattern + '\0';
    return list;
}

// The file chosen; nothing when the user cancelled or, with `failed` set, when the dialog ended in an error.
std::optional<std::string> run_file_dialog(int flags, const FileDialogRequest& request, FileCheckBoxes& check_boxes,
                                           bool& failed) {
    const std::vector<FileType> types = mw_file_types(request.filter);
    const std::string filters = filter_list(types);
    const std::string extension = mw_file_dialog_default_ext(types);
    char file[MAX_PATH];
    copy_text(file, request.filter);

    const ModalGuard modal;
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = modal.owner();
    dialog.hInstance = mw_context().instance;
    dialog.lpstrFilter = filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file;
    dialog.lpstrInitialDir = request.start_directory.c_str();
    dialog.lpstrTitle = request.title.empty() ? " " : request.title.c_str();
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_EXTENSIONDIFFERENT | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_EXPLORER;
    check_boxes.add_to(dialog);

    const bool saves = flags & FB_SAVE;
    if (!saves) dialog.Flags |= OFN_FILEMUSTEXIST;
    const bool chosen = saves ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
    if (chosen) return std::string(file);
    failed = CommDlgExtendedError() != 0;
    return std::nullopt;
}

}  // namespace

int mw_file_dialog(int flags, FileDialogRequest& request) {
    sm_flush();
    FileCheckBoxes check_boxes(flags);
    bool failed = false;
    const std::optional<std::string> file = run_file_dialog(flags, request, check_boxes, failed);
    request.file = file.value_or("");
    request.directory = directory_part(request.file);
    request.failed = failed;
    if (!file) return dialog_cancelled;

    request.checked = check_boxes.checked();
    sm_delay_cursor(delay_cursor_show);
    mw_cursor_apply();
    return px_ok;
}

int mw_folder_dialog(FileDialogRequest& request) {
    const auto browse = [&request] {
        const ModalGuard modal;
        BROWSEINFOA dialog{};
        dialog.hwndOwner = modal.owner();
        dialog.lpszTitle = request.title.empty() ? nullptr : request.title.c_str();
        dialog.ulFlags = BIF_RETURNONLYFSDIRS;
        return SHBrowseForFolderA(&dialog);
    };
    if (const auto folder = browse()) {
        char path[MAX_PATH + 1];
        if (SHGetPathFromIDListA(folder, path)) {
            request.directory = path;
        } else {
            // The folder is none of the file system's, or its path is longer than a path can be here.
            request.failed = true;
            SHFILEINFOA shown{};
            const bool named = SHGetFileInfoA(reinterpret_cast<const char*>(folder), 0, &shown, sizeof shown,
                                              SHGFI_PIDL | SHGFI_DISPLAYNAME) != 0 &&
                               *shown.szDisplayName;
            msg_show("The folder " + std::string(named ? shown.szDisplayName : "chosen") +
                     " has no path that can be used.");
        }
        CoTaskMemFree(folder);
    }
    return 1;
}

}  // namespace kov
