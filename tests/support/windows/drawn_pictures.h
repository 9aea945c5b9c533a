#pragma once

#include <windows.h>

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
    explicit DrawnPictures(HWND window);
    ~DrawnPictures();
    // False, with a failure added, where the hook that reads them cannot be set in the window's thread.
    explicit operator bool() const { return looks_ != nullptr; }

    // The pictures of the whole window, with its frame, drawn since the object was made or last read; a failure is
    // added where some had no room.
    std::vector<DrawnPicture> read();

private:
    HANDLE memory_ = nullptr;
    ::SheetLooks* looks_ = nullptr;
    HHOOK sent_ = nullptr;
    HHOOK taken_ = nullptr;
};

}  // namespace kov::test
