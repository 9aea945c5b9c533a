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

std::string bordered_screen(std::string_view title, int lines, int columns) {
    return "title = \"" + std::string(title) + "\"\nborder = true\nlines = " + std::to_string(lines) +
           "\ncolumns = " + std::to_string(columns) + "\n";
}

std::string menu_bar_dropping(std::string_view label, std::string_view items) {
    return "[[menu]]\nname = \"main\"\nitem = [{label = \"" + std::string(label) +
           "\", submenu = \"pop\"}]\n[[menu]]\nname = \"pop\"\nitem = [" + std::string(items) + "]\n";
}

void define_memory_image(std::string_view name, std::string image) {
    // The run-time's table owns neither names nor images, and finds any one of equal names: a name defined again
    // rebuilds it.
    using Images = std::map<std::string, std::string, std::less<>>;
    Images& images = immortal<Images>();
    const bool again = images.contains(name);
    const auto [kept, added] = images.insert_or_assign(std::string(name), std::move(image));
    if (!again) {
        memres_add(kept->first.c_str(), kept->second.data(), kept->second.size());
        return;
    }
    memres_clear();
    for (const auto& [kept_name, kept_image] : images) {
        memres_add(kept_name.c_str(), kept_image.data(), kept_image.size());
    }
}

void define_screen(std::string_view name, std::string_view toml) { define_memory_image(name, compile_screen(toml)); }

void define_report(std::string_view name, std::string_view toml) { define_screen(name, toml); }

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
