#include <windows.h>

#include <io.h>

#include "kdb/storage/storage_file.h"

namespace kov::kdb {
namespace {

HANDLE handle_of(std::FILE* file) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))); }

OVERLAPPED at(int64_t position) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(position);
    where.OffsetHigh = static_cast<DWORD>(position >> 32);
    return where;
}

}  // namespace

bool StorageFile::read_at(int64_t position, std::span<char> bytes) {
    for (size_t done = 0; done < bytes.size();) {
        OVERLAPPED where = at(position + static_cast<int64_t>(done));
        DWORD got = 0;
        if (!ReadFile(handle_of(file_.get()), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got,
                      &where) ||
            got == 0)
            return false;
        done += got;
    }
    return true;
}

bool StorageFile::write_at(int64_t position, std::string_view bytes) {
    for (size_t done = 0; done < bytes.size();) {
        OVERLAPPED where = at(position + static_cast<int64_t>(done));
        DWORD put = 0;
        if (!WriteFile(handle_of(file_.get()), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &put,
                       &where) ||
            put == 0)
            return false;
        done += put;
    }
    return true;
}

}  // namespace kov::kdb
