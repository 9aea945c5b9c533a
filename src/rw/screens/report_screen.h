// A report file loaded for a run: its screen, its structure, its compiled layout and its named areas. Report screens
// stay open, taken off the window stack, while a run does not show them, and are closed when the root run that
// loaded them ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "objects/screen.h"
#include "rw/engine/handles.h"
#include "rw/layout/layout.h"
#include "rw/pictures/pictures.h"

namespace kov {

struct rw_node_rec;

namespace rw_load_flag {
inline constexpr int32_t from_memory = 0x1;
inline constexpr int32_t select_window = 0x2;
inline constexpr int32_t current_screen = 0x3;
inline constexpr int32_t how_mask = 0x3;
inline constexpr int32_t xml = 0x80;
inline constexpr int32_t shown = 0x100;       // the screen is not hidden
inline constexpr int32_t without_tm = 0x400;  // the transaction manager's hook rests while the screen opens
inline constexpr int32_t run = 0x800;
inline constexpr int32_t character_cells = 0x1000;
inline constexpr int32_t hypertext = 0x2000;
inline constexpr int32_t document = 0x8000;
}  // namespace rw_load_flag

struct rw_area_line {
    int32_t line = 0;
    int32_t limit = 0;  // print limit in columns; 0x7fff the whole line
};

struct rw_area_rec {
    std::string name;
    int32_t above = 0;  // hundredths of a line
    int32_t below = 0;
    int32_t height = 0;
    std::vector<rw_area_line> lines;
};

struct rw_report_screen_rec : rw_handle_object {
    static constexpr HandleType handle_type = HandleType::report_screen;
    ~rw_report_screen_rec() override;

    int32_t load_flags = 0;
    bool detached = false;
    // Application code closed the screen while the run worked on it: it is off the stack, its records whole until
    // the run frees it.
    bool closed = false;
    // How many runs were in progress as the screen loaded, its own run among them.
    int run_depth = 0;
    bool character_layout = false;
    std::string file_name;
    screen_rec* screen = nullptr;
    std::vector<rw_area_rec> areas;  // by name
    rw_node_rec* root = nullptr;
    std::unique_ptr<rw_layout> layout;
    std::vector<std::pair<object_rec*, int32_t>> page_numbers;  // fields that count pages, once per screen
    rw_picture_cache pictures;                                  // decoded once per picture file name
    // For XML output: the element of each widget that has an XML tag, prefix or postfix.
    std::unordered_map<const object_rec*, std::unique_ptr<rw_xml_info>> widget_xml;

    // Made once per report screen, on first use: the history and total widgets that each node initialises and
    // updates, the fields whose values each Group or Format keeps for its footer, and where each history goes on.
    bool links_built = false;
    std::unordered_map<const rw_node_rec*, std::vector<const rw_layout_item*>> initialized;
    std::unordered_map<const rw_node_rec*, std::vector<const rw_layout_item*>> updated;
    std::unordered_map<const rw_node_rec*, std::vector<std::pair<int32_t, int32_t>>> context_fields;
    std::unordered_map<int32_t, int32_t> history_next;  // by field number: the occurrence the next value takes
};

inline rw_report_screen_rec* rw_report_screen_get(rw_handle handle) {
    return rw_handle_get<rw_report_screen_rec>(handle);
}

// 0 when the file does not open or holds no report structure. `running` tells the inclusion merge which report
// files the run and its parents are running.
rw_handle rw_report_screen_load(std::string_view file, int32_t flags, const std::vector<std::string>& running);
void rw_report_screen_free(rw_handle handle);
void rw_report_screen_attach(rw_report_screen_rec& record);
void rw_report_screen_detach(rw_report_screen_rec& record);
// Told that application code closes `screen` (as a jump to a form closes every window): true when it is a report
// screen that a run still works on, which is then marked closed and keeps its records.
bool rw_report_screen_closed(const screen_rec& screen);
// Whether a run holds the screen as a report screen it loaded: its structure is then in use.
bool rw_report_screen_in_use(const screen_rec& screen);
// Compiles the layout and the areas, in character cells or in the screen's own geometry. Links into the layout
// are made again when next asked for.
void rw_report_screen_compile(rw_report_screen_rec& record, bool character_layout);
const rw_area_rec* rw_area_find(const rw_report_screen_rec& record, std::string_view name);
// Areas from the dividers (boxes of kind area, in order), else from "<<name" tags.
std::vector<rw_area_rec> rw_area_list_build(const screen_rec& screen, const rw_layout& layout);

// The cell size of a report screen from its items 9 and 10, into its report extension.
void rw_cell_size_compute(screen_rec& screen);
// Takes away an empty first line and column of a decorated report screen.
void rw_screen_trim_origin(screen_rec& screen);
// Moves the rows of a screen with pixel geometry to whole lines; a row that would fall on the line of the row
// above it goes to the next line.
void rw_screen_snap_rows(screen_rec& screen);
// -1 for a character-cell screen.
int32_t rw_cell_width(const screen_rec& screen);
int32_t rw_cell_height(const screen_rec& screen);

}  // namespace kov
