#include <windows.h>

#include <io.h>

#include "kdb/storage/storage_file.h"

namespace kov::kdb {
namespace {

HANDLE handle_of(std::FILE* file) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))); }

// The file pointer is moved, and the call then reads or writes there. A position given in an OVERLAPPED instead also
// posts a completion notice for every call, which some implementations of the interface send to a server and wait for.
bool move_to(HANDLE handle, int64_t position) {
    LARGE_INTEGER where{};
    where.QuadPart = position;
    return SetFilePointerEx(handle, where, nullptr, FILE_BEGIN);
}

}  // namespace

bool StorageFile::read_at(int64_t position, std::span<char> bytes) {
    const HANDLE handle = handle_of(file_.get());
    if (!move_to(handle, position)) return false;
    for (size_t done = 0; done < bytes.size();) {
        DWORD got = 0;
        if (!ReadFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr) || got == 0)
            return false;
        done += got;
    }
    return true;
}

bool StorageFile::write_at(int64_t position, std::string_view bytes) {
    const HANDLE handle = handle_of(file_.get());
    if (!move_to(handle, position)) return false;
    for (size_t done = 0; done < bytes.size();) {
        DWORD put = 0;
        if (!WriteFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &put, nullptr) || put == 0)
            return false;
        done += put;
    }
    return true;
}

}  // namespace kov::kdb
