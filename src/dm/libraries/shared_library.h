// Loading a library that the INI file or a driver names. Every failure is shown to the user.
#pragma once

#include <memory>
#include <string_view>

#include <kov/install.h>

namespace kov {

struct LibraryUnloader {
    void operator()(void* module) const;
};
using LoadedLibrary = std::unique_ptr<void, LibraryUnloader>;

// The path may hold the word "$ZAVOZI". Null on failure.
LoadedLibrary dm_library_load(std::string_view path);
// `name` is written with an underscore in front, which the library's export lacks. `path` is for the message.
kov_function dm_library_entry(void* module, std::string_view name, std::string_view path);

}  // namespace kov
