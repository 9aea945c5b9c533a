// A window of the test's own that fills itself with one colour, for tests that read the display where it stands.
#pragma once

#include <windows.h>

#include "runtime/non_copyable.h"

namespace kov::test {

// Shown at once at `at`, `size` large, without being made active; destroyed with the object. `window` is null where
// it cannot be made.
class PlainWindow : NonCopyable {
public:
    PlainWindow(COLORREF colour, POINT at, SIZE size, DWORD extended_style = 0);
    ~PlainWindow();

    COLORREF colour() const;
    // Fills itself with `colour` from now on, and paints so before this returns.
    void paint_in(COLORREF colour);

    HWND window = nullptr;
};

}  // namespace kov::test
