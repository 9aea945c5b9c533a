// The part of a screen that its window shows, and the size of screens.
#pragma once

namespace kov {

struct screen_rec;

struct Viewport {
    int line = 0;  // of the window on the display
    int column = 0;
    int lines = 0;  // 0: all
    int columns = 0;
    int line_offset = 0;  // of the first cell shown within the screen
    int column_offset = 0;

    bool operator==(const Viewport&) const = default;
};

struct ScreenSize {
    int lines = 0;
    int columns = 0;

    bool operator==(const ScreenSize&) const = default;
};

// Where the window is now.
Viewport win_viewport_of(const screen_rec& screen);

// Places the window, as near to `wanted` as the screen and the display allow. Its offsets count the border's width
// (win_border_width) more than those of win_viewport_of, as the application's own viewport calls count them.
void win_set_viewport(screen_rec& screen, Viewport wanted);
// The same for a viewport as win_viewport_of gives it, with offsets that leave the border out: a window placed again
// where it is stays there.
void win_place_viewport(screen_rec& screen, const Viewport& wanted);
// The lines and columns that the screen's border takes on the character display: 1 or 0.
int win_border_width(const screen_rec& screen);

// Moves the cursor of the current screen into its viewport.
void win_keep_cursor_visible();

// Moves the viewport so that the cursor and its field are in it.
void win_follow_cursor(screen_rec& screen);

// The smallest size that holds the screen's fields, labels and boxes.
ScreenSize scr_content_extent(const screen_rec& screen);

// Bits of the result of `scr_set_size_of`: the size was raised to hold the contents.
constexpr int size_lines_raised = 1;
constexpr int size_columns_raised = 2;

// Changes a screen's size after telling its resize function. 0 or the bits above; -1 for a size out of range, or when
// the resize function closed the screen.
int scr_set_size_of(screen_rec& screen, int lines, int columns);

// The same for the current screen.
int scr_set_size(int lines, int columns);

// Whether a change of the screen's window size is for its resize function to hear.
bool scr_hears_window_size(const screen_rec& screen);
// Tells the screen's resize function that its window went from showing `from` to showing `to`, with the screen
// current, as `scr_set_size_of` does; the screen keeps its size. False when the function closed the screen.
bool scr_window_resized(screen_rec& screen, ScreenSize from, ScreenSize to);

// Sets the size of the character display and fits every window into it. 0, or -1 for a size out of range.
int disp_set_size(int lines, int columns);

}  // namespace kov
