// Finding a picture's file and the decoder that reads it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pictures/decoders.h"

namespace kov {

// Library members come before files, and the decoder that the extension suggests before the others. A name without an
// extension is also tried with that of each format.
std::optional<DecodedPicture> mw_picture_load_file(std::string_view name);

std::optional<std::string> read_picture_from_library(const std::string& name);
// The file that the search path leads to, else the one of that very name.
std::optional<std::string> read_picture_from_path(const std::string& name);

// TIFF files can be read only while kovjpeg.dll is loaded.
void mw_picture_library_open();
void mw_picture_library_close();

}  // namespace kov
