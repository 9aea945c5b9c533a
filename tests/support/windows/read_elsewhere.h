// A file that another program holds open to read it, as a test plays that program.
#pragma once

#include <windows.h>

#include <memory>

namespace kov::test {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
// A handle closed as it goes.
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

// Opens the file or folder as another program that reads it does, sharing it with others for `shared`
// (FILE_SHARE_...; 0 keeps everyone else from opening it, to read it or to list it). Null when it cannot be opened so.
inline OwnedHandle read_elsewhere(const char* path, DWORD shared) {
    const HANDLE file =
        CreateFileA(path, GENERIC_READ, shared, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    return OwnedHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

}  // namespace kov::test
