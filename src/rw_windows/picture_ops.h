// The window system's side of report pictures: pictures it holds for the engine, their bytes in metafiles, BMP
// files, PostScript grey data and the engine's raw form.
#pragma once

#include "rw/gui_hooks.h"

namespace kov {

// Loads the entry's file as a held picture and describes it. 0, or 1 when it cannot be loaded.
int rw_gui_picture_load(rw_picture_arg* argument);
// Writes the palette and rows of a held picture to the stream. 0, or 1 when there is nothing to write or a write
// falls short.
int rw_gui_picture_write(rw_picture_arg* argument);
// Reads what the write gave into a new held picture, after the picture's description. 1 when there is no stream or
// entry. A block that cannot be read is left where it was, for the caller to read or pass.
int rw_gui_picture_read(rw_picture_arg* argument);
// A held picture as a BMP file. 0, or 1 when there is no name or picture or the file cannot be written.
int rw_gui_picture_bmp(rw_picture_arg* argument);
// The picture's grey levels as hexadecimal image data, top row first. Always 1.
int rw_gui_picture_grey(rw_picture_arg* argument);
// Lets go of a held picture, giving it back when the record owns it. 0.
int rw_gui_picture_release(rw_picture_rec* picture);
// Turns a held picture into palette and rows and lets go of it, giving it back when the record owns it; unchanged
// when it cannot. 0.
int rw_gui_picture_raw(rw_picture_rec* picture);

}  // namespace kov
