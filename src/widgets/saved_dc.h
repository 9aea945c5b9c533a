// Keeps what a drawing sets in a device context (objects, colours, modes, clipping) from outliving it.
#pragma once

#include <windows.h>

namespace kov {

class [[nodiscard]] SavedDc {
public:
    explicit SavedDc(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
    SavedDc(const SavedDc&) = delete;
    SavedDc& operator=(const SavedDc&) = delete;
    ~SavedDc() {
        if (saved_ != 0) RestoreDC(dc_, saved_);
    }

private:
    HDC dc_;
    int saved_;
};

}  // namespace kov
