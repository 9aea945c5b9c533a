// Screens for tests, written in the TOML of docs/screen-sources.md. A mistake in a source, or a screen that does not
// open, throws.
#pragma once

#include <string>
#include <string_view>

#include "objects/screen.h"

namespace kov::test {

// The bytes of the screen's file.
std::string compile_screen(std::string_view toml);

// The first lines of a bordered screen's source: its title and its size. The rest of the source follows it.
std::string bordered_screen(std::string_view title, int lines, int columns);

// A menu file's source: the menu bar "main", whose one item `label` drops the menu "pop" of those `items` (the
// contents of a TOML array of items).
std::string menu_bar_dropping(std::string_view label, std::string_view items);

// Lets the file be opened by that name, from memory. A name defined again takes its newest image, so that tests that
// run one after another in a process each see their own.
void define_memory_image(std::string_view name, std::string image);

// Lets the screen be opened by that name, as a file in memory.
void define_screen(std::string_view name, std::string_view toml);
// The same for a report file, whose source adds the report tables of docs/report-sources.md.
void define_report(std::string_view name, std::string_view toml);

// Each answers the screen that is current afterwards. `open_screen` makes the first screen the base form and any other
// a window at the top left corner.
screen_rec& open_screen(std::string_view toml, std::string_view name = "screen");
screen_rec& open_form(std::string_view toml, std::string_view name = "form");
screen_rec& open_window(std::string_view toml, std::string_view name = "window", int line = 0, int column = 0);

// On the current screen.
field_rec& field_named(std::string_view name);

}  // namespace kov::test
