#include "support/windows/drawn_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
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

DrawnPictures::DrawnPictures(HWND window, Of of) {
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
    looks->display = of == Of::display;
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

void DrawnPictures::count_paintings_of(const std::vector<HWND>& windows) {
    if (!looks_) return;
    EXPECT_LE(windows.size(), std::size(looks_->counted)) << "too many windows to count the paintings of";
    for (std::size_t window = 0; window < std::size(looks_->counted); ++window) {
        looks_->counted[window] = window < windows.size() ? reinterpret_cast<UINT_PTR>(windows[window]) : 0;
    }
    (void)paintings();
}

int DrawnPictures::paintings() {
    return looks_ ? InterlockedExchange(reinterpret_cast<volatile LONG*>(&looks_->paintings), 0) : 0;
}

namespace {

// The windows of the program's that show in front of the window.
std::vector<HWND> in_front_of(HWND window) {
    DWORD program = 0;
    GetWindowThreadProcessId(window, &program);
    std::vector<HWND> front;
    for (HWND above = GetWindow(window, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(above, &owner);
        if (owner == program && IsWindowVisible(above)) front.push_back(above);
    }
    return front;
}

// Where the window stands on the desktop, the parts of it past the desktop left out.
RECT shown_part_of(HWND window) {
    RECT place{};
    GetWindowRect(window, &place);
    const RECT desktop{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    IntersectRect(&place, &place, &desktop);
    return place;
}

}  // namespace

std::optional<DisplayChange> display_change_of(HWND window, const std::function<void()>& change,
                                               const std::function<bool()>& done,
                                               const std::function<RECT(RECT)>& place_of) {
    const auto still_display = [&] { return look_once_still(window, [] { return Picture::of_screen(); }); };
    DrawnPictures shown(window, DrawnPictures::Of::display);
    const std::optional<Picture> before = still_display();
    if (!shown || !before) {
        ADD_FAILURE() << "the display does not hold still before the change";
        return std::nullopt;
    }
    const std::vector<HWND> in_front = in_front_of(window);
    const auto none_came_in_front = [&] {
        return std::ranges::all_of(in_front_of(window),
                                   [&](HWND front) { return std::ranges::find(in_front, front) != in_front.end(); });
    };
    (void)shown.read();
    change();
    if (!wait_until([&] { return done() && none_came_in_front(); })) {
        std::string front;
        for (HWND above : in_front_of(window)) {
            char name[64] = "";
            GetClassNameA(above, name, sizeof name);
            front += std::string(" ") + name;
        }
        ADD_FAILURE() << "the change does not come" << (done() ? "" : " (not done)") << "; in front:" << front;
        return std::nullopt;
    }
    // The program may have drawn and answered while the display has yet to show what it drew: a loaded machine can
    // keep a picture from the display for a moment longer, and the display would hold still as it was before.
    if (!wait_until([&] { return !(Picture::of_screen() == *before); })) {
        ADD_FAILURE() << "the display shows no change";
        return std::nullopt;
    }
    const std::optional<Picture> after = still_display();
    if (!after) {
        ADD_FAILURE() << "the display does not hold still after the change";
        return std::nullopt;
    }
    const RECT place = place_of ? place_of(shown_part_of(window)) : shown_part_of(window);
    DisplayChange seen{place, before->part(place), after->part(place), {}};
    for (const DrawnPicture& look : shown.read()) seen.seen.push_back(look.picture.part(place));
    return seen;
}

::testing::AssertionResult shows_in_one_picture(const DisplayChange& change) {
    if (change.before == change.after) return ::testing::AssertionFailure() << "the place shows no change";
    std::string neither;
    const std::string kept = "display_change_" + std::to_string(GetTickCount()) + "_";
    for (std::size_t look = 0; look < change.seen.size(); ++look) {
        const Picture& seen = change.seen[look];
        if (seen == change.before || seen == change.after) continue;
        neither += " " + std::to_string(look);
        keep_picture(kept + std::to_string(look), seen);
    }
    if (neither.empty()) return ::testing::AssertionSuccess();
    keep_picture(kept + "before", change.before);
    keep_picture(kept + "after", change.after);
    return ::testing::AssertionFailure() << "of " << change.seen.size()
                                         << " looks at the display, these show the place neither as before nor as "
                                            "after:"
                                         << neither;
}

}  // namespace kov::test
