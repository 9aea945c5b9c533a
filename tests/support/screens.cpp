#include "support/screens.h"

#include <map>
#include <stdexcept>

#include "kovpack/compilers.h"
#include "objects/names.h"
#include "runtime/memory.h"
#include "runtime/qz/memory_images.h"
#include "screen/windows/window_open.h"

namespace kov::test {

std::string compile_screen(std::string_view toml) { return pack::compile_screen({"screen.toml", std::string(toml)}); }

void define_screen(std::string_view name, std::string_view toml) {
    // The run-time's table owns neither names nor images.
    using Images = std::multimap<std::string, std::string>;
    const auto& [kept_name, image] = *immortal<Images>().emplace(name, compile_screen(toml));
    memres_add(kept_name.c_str(), image.data(), image.size());
}

screen_rec& open_screen(std::string_view toml, std::string_view name) { return open_window(toml, name); }

screen_rec& open_form(std::string_view toml, std::string_view name) { return open_window(toml, name, -1, -1); }

screen_rec& open_window(std::string_view toml, std::string_view name, int line, int column) {
    if (win_open_image(compile_screen(toml), name, {line, column}) != 0 || !current_screen) {
        throw std::runtime_error("the screen did not open");
    }
    return *current_screen;
}

field_rec& field_named(std::string_view name) {
    field_rec* const field = current_screen ? fld_find_record_by_name(*current_screen, name) : nullptr;
    if (!field) throw std::runtime_error("no field is named " + std::string(name));
    return *field;
}

}  // namespace kov::test
