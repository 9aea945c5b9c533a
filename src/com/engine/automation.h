// The automation engine, where the platform has COM. It fills the request hook once the shell has started OLE.
#pragma once

#include <cstdint>

namespace kov {

// Offers the engine's start-up to the shell; nothing where there is no COM.
void com_install_engine();

// Set by the engine while COM is on: sm_com_load_picture's picture object, its id; -4 without the picture, -2 when
// OLE fails.
inline int (*com_load_picture_hook)(const char* name, int width, int height) = nullptr;

// Replaces the OLE build that start-up checks, as a test does to try builds it does not have.
inline std::uint32_t (*com_ole_build_version_hook)() = nullptr;

}  // namespace kov
