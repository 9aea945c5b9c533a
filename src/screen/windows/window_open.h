// Opening screens. The results are those of `sm_r_window`.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kov {

struct KFILE;
struct screen_rec;

// Where a screen is opened. With a negative line, or on an empty stack, it becomes the base form.
struct OpenPlace {
    int line = -1;
    int column = -1;
};

constexpr OpenPlace as_base_form{};

// The name that the screen being read will bear; error messages show it.
std::string& win_open_name();

// True until the screen's file has been read and its window is about to be shown.
bool scr_is_being_read(const screen_rec& screen);

// Just below the cursor, or beside the current item of a submenu.
OpenPlace win_cursor_position();

// Opens a kept screen, or else the screen file found by the search.
int win_open_by_name(std::string_view name, OpenPlace place);

// Opens the image of a screen file under a name, which may be empty. The image need not outlive the call.
int win_open_image(std::string_view image, std::string_view name, OpenPlace place);

// Reads a stream that the caller has opened, and closes it.
int scr_read_named_stream(std::unique_ptr<KFILE> stream, std::string_view name, OpenPlace place);

// Covers the current screen, or closes every screen, and puts `screen` on the stack, which takes it over. It is given
// a handle and a viewport; its entry processing is left to the caller. `kept` tells that the record was open before.
void win_open_screen(screen_rec& screen, OpenPlace place, bool kept);

}  // namespace kov
