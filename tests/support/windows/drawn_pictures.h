#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "runtime/non_copyable.h"
#include "support/windows/picture.h"

// Shared with the hook that reads the pictures.
struct SheetLooks;

namespace kov::test {

// A picture that a window has drawn, and the message at which its thread read it.
struct DrawnPicture {
    Picture picture;
    UINT message;
    bool sent;  // or taken from the queue
    HWND to;    // the window that the message was for
};

// The pictures that a window of another program has drawn, as its own thread reads them at each message it handles,
// from the object's making until it is read: what the window system may put on the display at any moment, however
// the program's drawings and the display's updates fall. A look at the display sees only some of them: those that
// the window system happened to show while the test looked. Each differs from the one before it.
class DrawnPictures : NonCopyable {
public:
    // What is read: the window's own picture, or what the display shows as its thread goes from message to message
    // (the whole display, which shows the window's drawings once the window system has put them there).
    enum class Of { window, display };
    explicit DrawnPictures(HWND window, Of of = Of::window);
    ~DrawnPictures();
    // False, with a failure added, where the hook that reads them cannot be set in the window's thread.
    explicit operator bool() const { return looks_ != nullptr; }

    // The pictures of the whole window, with its frame, drawn since the object was made or last read (or of the
    // display); a failure is added where some had no room.
    std::vector<DrawnPicture> read();

    // Counts from now on the WM_PAINT and WM_NCPAINT messages that the thread hands to the windows (eight at most),
    // sent or taken from its queue: each time that one of them paints on the display.
    void count_paintings_of(const std::vector<HWND>& windows);
    // How many of those messages they have been handed since they were named or last asked about.
    int paintings();

private:
    HANDLE memory_ = nullptr;
    ::SheetLooks* looks_ = nullptr;
    HHOOK sent_ = nullptr;
    HHOOK taken_ = nullptr;
};

// What the display shows where a window comes to stand as `change` changes it: the picture of that place once the
// display held still before the change, once it holds still after it, and what it showed there as the window's thread
// went from message to message in between, from the change until `done` held and no window of the program stood in
// front of the window but those that stood there before.
struct DisplayChange {
    RECT place;  // on the desktop
    Picture before;
    Picture after;
    std::vector<Picture> seen;
};
// The place is the part of the desktop that the window covers once the change is done, or what `place` makes of it.
// Nothing, with a failure added, where the display does not hold still, or `done` does not come, within wait_until's
// time.
std::optional<DisplayChange> display_change_of(HWND window, const std::function<void()>& change,
                                               const std::function<bool()>& done,
                                               const std::function<RECT(RECT)>& place = {});
// Whether each picture seen shows the place as before or as after: the change comes into view in one picture. A
// failure names the pictures that do neither, which KOV_TEST_PICTURES keeps.
::testing::AssertionResult shows_in_one_picture(const DisplayChange& change);

}  // namespace kov::test
