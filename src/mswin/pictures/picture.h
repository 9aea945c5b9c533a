// Pictures, loaded by name and shared by all who use the name.
#pragma once

#include <windows.h>

#include <memory>
#include <string_view>

#include "mswin/gdi/handles.h"
#include "pictures/dib.h"

namespace kov {

struct picture_rec;

// Drops one use, after detaching the window if one is given. The last use detaches every window and frees the picture.
void mw_picture_release(picture_rec* picture, HWND window = nullptr);

struct PictureReleaser {
    void operator()(picture_rec* picture) const { mw_picture_release(picture); }
};
using Picture = std::unique_ptr<picture_rec, PictureReleaser>;

enum class PictureColors {
    own,
    button,  // a private copy whose black, greys and white are the system's button colours
};

// A bitmap resource of the program or of a loaded library, else a library member or a file. Null when none can be read.
Picture mw_picture_load(std::string_view name, PictureColors colors = PictureColors::own);

SIZE mw_picture_get_size(const picture_rec& picture);

// A picture of its own, made from rows in memory, that no name finds. Null when it cannot be made.
Picture mw_picture_from_dib(Dib dib);
// The still picture, or an animation's first frame.
const Dib& mw_picture_dib(const picture_rec& picture);

// An attached window runs through the frames of an animated picture from the first, and is invalidated for each.
// These do nothing for a still picture, or for null. Detach a window before it gives up its use.
void mw_picture_attach_window(picture_rec* picture, HWND window);
void mw_picture_stop_timer(picture_rec* picture, HWND window);
void mw_picture_detach_window(picture_rec* picture, HWND window);

// Stretches the window's current frame, or without a window the first, over the rectangle or the client area.
void mw_picture_draw(HDC dc, HWND window, const RECT& target, const picture_rec& picture);
void mw_picture_draw_in_window(HDC dc, HWND window, const picture_rec& picture);

// At the given size, or at its own when either extent is 0. Null when it cannot be loaded.
Bitmap mw_picture_to_bitmap(std::string_view name, SIZE size = {});

}  // namespace kov
