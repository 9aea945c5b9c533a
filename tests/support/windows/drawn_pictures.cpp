#include "support/windows/drawn_pictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "support/windows/desktop.h"
#include "support/windows/sheet_hook.h"

namespace kov::test {
namespace {

// Room for a few dozen pictures of a frame on the test's desktop.
constexpr DWORD room_bytes = 96u << 20;

// The hook's library, loaded into the tests once and for good, as the window system loads it into the program.
HMODULE sheet_hook_library() {
    static const HMODULE library = LoadLibraryA("Z:" KOV_SHEET_HOOK_LIBRARY);
    return library;
}

HOOKPROC hook_procedure(const char* name) {
    const HMODULE library = sheet_hook_library();
    // Through a pointer to a function of no arguments, as that of a procedure whose type the library alone knows.
    using AnyProcedure = void (*)();
    return library ? reinterpret_cast<HOOKPROC>(reinterpret_cast<AnyProcedure>(GetProcAddress(library, name)))
                   : nullptr;
}

}  // namespace

DrawnPictures::DrawnPictures(HWND window) {
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    char name[64];
    std::snprintf(name, sizeof name, SHEET_LOOKS_FORMAT, static_cast<unsigned long>(thread));
    memory_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, room_bytes, name);
    auto* looks = memory_ ? static_cast<SheetLooks*>(MapViewOfFile(memory_, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
    const HOOKPROC sent = hook_procedure(SHEET_SENT_PROCEDURE);
    const HOOKPROC taken = hook_procedure(SHEET_TAKEN_PROCEDURE);
    if (!looks || !sent || !taken) {
        ADD_FAILURE() << "the hook that reads the window's pictures cannot be loaded: error " << GetLastError();
        if (looks) UnmapViewOfFile(looks);
        return;
    }
    looks->window = reinterpret_cast<UINT_PTR>(window);
    looks->size = room_bytes;
    looks->on = 1;
    sent_ = SetWindowsHookExA(WH_CALLWNDPROC, sent, sheet_hook_library(), thread);
    taken_ = SetWindowsHookExA(WH_GETMESSAGE, taken, sheet_hook_library(), thread);
    if (!sent_ || !taken_) {
        ADD_FAILURE() << "the hook that reads the window's pictures cannot be set: error " << GetLastError();
        UnmapViewOfFile(looks);
        return;
    }
    looks_ = looks;
    // The library comes into the program with the next message that its thread handles, which is looked at.
    PostMessageA(window, WM_NULL, 0, 0);
    if (!wait_until([&] { return looks_->count > 0; }))
        ADD_FAILURE() << "the hook that reads the window's pictures has not come into its program";
}

DrawnPictures::~DrawnPictures() {
    if (looks_) {
        looks_->on = 0;
        looks_->ended = 1;
        UnmapViewOfFile(looks_);
    }
    if (sent_) UnhookWindowsHookEx(sent_);
    if (taken_) UnhookWindowsHookEx(taken_);
    if (memory_) CloseHandle(memory_);
}

std::vector<DrawnPicture> DrawnPictures::read() {
    std::vector<DrawnPicture> pictures;
    if (!looks_) return pictures;
    InterlockedExchange(reinterpret_cast<volatile LONG*>(&looks_->on), 0);
    while (looks_->busy) Sleep(1);
    const char* at = reinterpret_cast<const char*>(looks_ + 1);
    for (int32_t look = 0; look < looks_->count; ++look) {
        SheetLook header{};
        std::memcpy(&header, at, sizeof header);
        at += sizeof header;
        pictures.push_back({Picture::of_pixels(header.width, header.height, reinterpret_cast<const uint32_t*>(at)),
                            header.message, header.sent != 0,
                            reinterpret_cast<HWND>(static_cast<UINT_PTR>(header.to))});
        at += static_cast<size_t>(header.width) * static_cast<size_t>(header.height) * sizeof(uint32_t);
    }
    EXPECT_EQ(looks_->lost, 0) << "pictures of the window drawn had no room to be kept";
    looks_->count = 0;
    looks_->lost = 0;
    looks_->used = 0;
    InterlockedExchange(reinterpret_cast<volatile LONG*>(&looks_->on), 1);
    return pictures;
}

}  // namespace kov::test
