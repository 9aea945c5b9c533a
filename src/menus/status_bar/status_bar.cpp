#include "menus/status_bar/status_bar.h"

#include <algorithm>
#include <ctime>
#include <list>

#include "fields/dates.h"
#include "kpl/functions/registry.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/memory.h"
#include "runtime/scope_guard.h"
#include "screen/display/display.h"
#include "screen/keys/key_reader.h"
#include "screen/messages/status_line.h"

namespace kov {
namespace {

constexpr int most_sections = 255;
constexpr int window_system_width = 255;
constexpr int indicator_width = 3;
constexpr int elastic_width = -1;
constexpr int no_section = -1;
constexpr std::string_view clock_format = "y%h:%0M%p";
constexpr std::string_view elapsed_time_format = "n%0h:%0M:%0s";
constexpr std::string_view overlay_text = "OVR";

// The last one is current.
std::list<sb_layout_rec>& layouts() { return immortal<std::list<sb_layout_rec>>(); }

sb_layout_rec* current_layout() { return layouts().empty() ? nullptr : &layouts().back(); }

sb_section_rec* section_at(int index) {
    sb_layout_rec* const layout = current_layout();
    return layout && index >= 0 && index < std::ssize(layout->sections) ? &layout->sections[index] : nullptr;
}

bool is_indicator(int kind) { return kind >= SBS_OVERLAY; }
bool shows_time(int kind) { return kind == SBS_SYSTEM_TIME || kind == SBS_ELAPSED_TIME; }

// The sections are packed from the right; the message area, which is always the first, takes what they leave.
void place_sections(sb_layout_rec& layout) {
    layout.width = display_hook ? window_system_width : display_state.columns - 1;
    layout.index_of_kind.fill(no_section);
    int end_column = layout.width - 1;
    for (int index = static_cast<int>(layout.sections.size()) - 1; index >= 0; --index) {
        sb_section_rec& section = layout.sections[index];
        section.end_column = std::max(end_column, 0);
        end_column -= section.width;
        layout.index_of_kind[section.kind] = index;
    }
    send_notice(PX_EV_FORWARD_902);
}

void write_section(int index, std::string_view text) { menu_sb_write(index, 0, status_line_capacity, text); }

void redraw_layout() {
    const sb_layout_rec& layout = *current_layout();
    scr_status_write({}, 0, layout.width, scr_status_attribute(), StatusLayout::plain);
    scr_status_output(0, layout.width);
    for (int index = 0; const sb_section_rec* const section = section_at(index); ++index) {
        if (section->text && section->kind != SBS_MSGLINE) write_section(index, *section->text);
    }
    menu_sb_refresh_overlay();
    scr_status_clear();
}

void rearrange() {
    place_sections(*current_layout());
    redraw_layout();
    if (menu_sb_times_added && menu_sb_shows_times()) menu_sb_times_added();
}

void add_layout() {
    sb_section_rec& message_area = layouts().emplace_back().sections.emplace_back();
    message_area.width = elastic_width;
    message_area.kind = SBS_MSGLINE;
}

DateTime elapsed_since(int64_t start) {
    constexpr int minute = 60, hour = 60 * minute, day = 24 * hour;
    const auto seconds = static_cast<int>(std::clamp<int64_t>(std::time(nullptr) - start, 0, INT32_MAX));
    DateTime elapsed;
    elapsed.day = seconds / day;
    elapsed.hour = seconds % day / hour;
    elapsed.minute = seconds % hour / minute;
    elapsed.second = seconds % minute;
    return elapsed;
}

// Each second that went by while the program was busy asks again, after the first: one writing is enough.
int show_times(int reason) {
    constexpr int first_of_round = 0;
    if (reason == first_of_round) menu_sb_show_times();
    return 0;
}

// The timer goes by the clock. One that counts the time since the last key would stand still for as long as the user
// types.
void start_timer() {
    const installed_function_rec every_second = hook_row("s", show_times, 1);
    const auto timers = installed_functions(HookKind::periodic_timer);
    if (std::ranges::find(timers, every_second.function, &installed_function_rec::function) == timers.end()) {
        install_functions(HookKind::periodic_timer, {every_second});
    }
}

sb_section_rec new_section(int kind, int width) {
    sb_section_rec section;
    section.kind = kind;
    // No section can be wider than the line, and the sum of the widths then cannot overflow.
    section.width = is_indicator(kind) ? indicator_width : std::min(width, status_line_capacity);
    section.text = "";
    if (shows_time(kind)) {
        section.format = kind == SBS_SYSTEM_TIME ? clock_format : elapsed_time_format;
        section.start_time = std::time(nullptr);
    }
    return section;
}

}  // namespace

void menu_sb_start() {
    if (layouts().empty()) add_layout();
    place_sections(*current_layout());
}

void menu_sb_shut_down() { layouts().clear(); }

const sb_layout_rec* menu_sb_current() { return current_layout(); }

int menu_sb_section_end(int kind) {
    const sb_layout_rec* const layout = current_layout();
    return layout && kind >= 0 && kind < sb_kind_count ? layout->index_of_kind[kind] : no_section;
}

std::optional<SectionColumns> menu_sb_section_range(int index) {
    const sb_section_rec* const section = section_at(index);
    if (!section) return std::nullopt;
    return SectionColumns{index == 0 ? 0 : section_at(index - 1)->end_column + 1, section->end_column};
}

void menu_sb_write(int index, int offset, int length, std::string_view text, StatusLayout layout) {
    const std::optional<SectionColumns> columns = menu_sb_section_range(index);
    if (!columns || offset < 0 || offset > status_line_capacity) return;
    std::string copy(text);  // it may be the section's own
    const int from = columns->first + offset;
    const int to = std::min(from + std::clamp(length, 0, status_line_capacity), columns->last + 1);
    if (offset == 0) section_at(index)->text = copy;
    if (from >= to) return;
    scr_status_write(copy, from, to, scr_status_attribute(), layout);
    scr_status_output(from, to);
}

void menu_sb_refresh_overlay() {
    write_section(menu_sb_section_end(SBS_OVERLAY), inp_insert_mode() ? "" : overlay_text);
}

bool menu_sb_shows_times() {
    const sb_layout_rec* const layout = current_layout();
    return layout && std::ranges::any_of(layout->sections, shows_time, &sb_section_rec::kind);
}

std::chrono::milliseconds menu_sb_until_times_change(std::chrono::milliseconds now) {
    constexpr std::chrono::milliseconds past_the_second{15};
    constexpr std::chrono::milliseconds second = std::chrono::seconds{1};
    const std::chrono::milliseconds into = now % second;
    return into < past_the_second ? past_the_second - into : second - into + past_the_second;
}

void menu_sb_show_times() {
    for (int index = 0; const sb_section_rec* const section = section_at(index); ++index) {
        if (!shows_time(section->kind)) continue;
        const DateTime time = section->kind == SBS_SYSTEM_TIME ? val_date_now() : elapsed_since(section->start_time);
        write_section(index, val_date_format(section->format, time));
    }
}

}  // namespace kov

using namespace kov;

int sm_sb_push() try {
    if (layouts().empty()) return 0;
    add_layout();
    rearrange();
    return 0;
}
KOV_BOUNDARY(-1)

void sm_sb_pop() try {
    if (layouts().size() < 2) return;
    layouts().pop_back();
    rearrange();
}
KOV_BOUNDARY_VOID

int sm_sb_insert(int position, int kind, int width) try {
    sb_layout_rec* const layout = current_layout();
    // Every layout has its one message area from the start.
    if (!layout || kind <= SBS_MSGLINE || kind >= sb_kind_count) return no_section;
    const int count = static_cast<int>(layout->sections.size());
    if (count >= most_sections || (is_indicator(kind) ? layout->index_of_kind[kind] != no_section : width < 0))
        return no_section;

    const int index = position < 1 || position > count ? count : position;
    layout->sections.insert(layout->sections.begin() + index, new_section(kind, width));
    if (shows_time(kind)) start_timer();
    rearrange();
    return index;
}
KOV_BOUNDARY(-1)

int sm_sb_delete(int index) try {
    sb_layout_rec* const layout = current_layout();
    if (!layout) return no_section;
    if (!section_at(index)) index = static_cast<int>(layout->sections.size()) - 1;
    if (layout->sections[index].kind == SBS_MSGLINE) return no_section;
    layout->sections.erase(layout->sections.begin() + index);
    rearrange();
    return index;
}
KOV_BOUNDARY(-1)

int sm_sb_format(int index, const char* format) try {
    sb_section_rec* const section = section_at(index);
    if (!section || !format) return -1;
    if (shows_time(section->kind)) section->format = format;
    return 0;
}
KOV_BOUNDARY(-1)

const char* sm_sb_gettext(int index) try {
    const std::optional<SectionColumns> columns = menu_sb_section_range(index);
    if (!columns) return nullptr;
    const std::optional<std::string>& text = section_at(index)->text;
    if (!text || columns->first > columns->last) return scratch_text({});
    const ScopedValue keep_staging(scr_status_staging, scr_status_staging);
    const int length = scr_status_write(*text, columns->first, columns->last + 1, 0, StatusLayout::plain).length;
    return scratch_text({scr_status_line.text.data() + columns->first, static_cast<size_t>(length)});
}
KOV_BOUNDARY({})

int sm_sb_settext(int index, const char* text) try {
    if (!text || !section_at(index)) return -1;
    write_section(index, text);
    return 0;
}
KOV_BOUNDARY(-1)
