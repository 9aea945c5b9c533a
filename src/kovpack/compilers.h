// Each compiler answers the bytes of the file that the run-time reads, or throws PackError. The same sources always
// give the same bytes. docs/kovpack.md describes the sources.
#pragma once

#include <span>
#include <string>

#include "kovpack/source.h"

namespace kov::pack {

std::string compile_messages(std::span<const Source> sources);
std::string compile_keys(const Source& source);
std::string compile_video(const Source& source);
std::string compile_setup(const Source& source);
std::string compile_color_map(const Source& source);
std::string compile_menus(const Source& source);
std::string compile_kpl(const Source& source);
std::string compile_screen(const Source& source);  // docs/screen-sources.md
std::string compile_device(const Source& source);
std::string compile_styles(const Source& source);  // styles.sty

// A key given by its code or by a name such as "XMIT" or "Ctrl-PF5".
int key_code_of(std::string_view name, const Value& place);

}  // namespace kov::pack
