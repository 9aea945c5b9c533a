#include "screen/messages/status_cells.h"

#include <algorithm>
#include <new>
#include <vector>

#include <kov/menus.h>

#include "fields/colon_expansion.h"
#include "kpl/functions/dispatcher.h"
#include "objects/display_attribute.h"
#include "objects/options.h"
#include "runtime/display_hook.h"
#include "runtime/memory.h"
#include "runtime/setup/video.h"
#include "runtime/text.h"
#include "screen/display/display.h"
#include "screen/display/marks.h"
#include "screen/keys/key_codes.h"
#include "screen/messages/status_line.h"
#include "screen/messages/text_lines.h"
#include "screen/mouse/mouse_hook.h"

namespace kov {
namespace {

constexpr std::string_view key_label_mark = "%K";

constexpr StatusCells blank_cells() {
    StatusCells cells{};
    cells.text.fill(' ');
    cells.attributes.fill(WHITE);
    return cells;
}

// In order of descending column.
std::vector<StatusKeyRegion>& key_regions() { return immortal<std::vector<StatusKeyRegion>>(); }

void scr_status_add_key_region(int column, int key) {
    if (!mouse_hook) return;
    const auto place = std::ranges::find_if(
        key_regions(), [column](const StatusKeyRegion& region) { return region.column <= column; });
    key_regions().insert(place, {key, column});
}

// Fills a range of the staging cells from left to right, dropping what does not fit.
struct StagingWriter {
    void write(std::string_view text, std::uint32_t attribute) {
        for (const char character : text.substr(0, end - column)) {
            scr_status_staging.text[column] = is_control(character) ? ' ' : character;
            scr_status_staging.attributes[column++] = attribute;
        }
    }
    // The rest of the range.
    void blank(std::uint32_t attribute) {
        const auto first = static_cast<size_t>(column);
        const auto count = static_cast<size_t>(std::max(end - column, 0));
        std::fill_n(scr_status_staging.text.begin() + first, count, ' ');
        std::fill_n(scr_status_staging.attributes.begin() + first, count, attribute);
        column = end;
    }

    int column;
    int end;
};

// For a text that begins with "%K" and the name of a key: that key, and the text moves on.
std::optional<int> take_key_label(std::string_view& text) {
    if (!text.starts_with(key_label_mark)) return std::nullopt;
    std::string_view rest = text.substr(key_label_mark.size());
    const std::optional<int> key = key_parse_with_modifiers(rest);
    if (!key || key_is_character(*key)) return std::nullopt;
    text = rest;
    return key;
}

void write_with_fields(std::string_view text, StagingWriter& writer, std::uint32_t attribute) {
    scr_status_add_key_region(writer.column, MOUS);

    const std::string plain = msg_replace_breaks(text, " ");
    std::optional<std::string> expansion;
    // Shown as it stands, the text would show the names of the values it asks for.
    if (ref_colon_expand(expansion, plain) == COLON_NO_MEMORY) throw std::bad_alloc();
    const std::string expanded = expansion.value_or(plain);
    for (std::string_view rest = expanded; !rest.empty() && writer.column < writer.end;) {
        if (const std::optional<int> key = take_key_label(rest)) {
            scr_status_add_key_region(writer.column, *key);
            writer.write(text_view(sm_keylabel(*key)), attribute ^ HILIGHT);
        } else {
            // Up to the next mark that may name a key.
            const std::string_view plain_part = rest.substr(0, rest.find(key_label_mark[0], 1));
            writer.write(plain_part, attribute);
            rest.remove_prefix(plain_part.size());
        }
    }
}

template <typename Cell>
bool copy_changed(const Cell* from, Cell* to, int count) {
    const bool changed = !std::equal(from, from + count, to);
    std::copy_n(from, count, to);
    return changed;
}

}  // namespace

constinit StatusCells scr_status_line = blank_cells();
constinit StatusCells scr_status_staging = blank_cells();

void scr_status_blank() {
    scr_status_line = blank_cells();
    scr_status_forget_shown();
}

StatusLine scr_status_write(std::string_view text, int from, int to, std::uint32_t attribute, StatusLayout layout) {
    from = std::clamp(from, 0, status_line_capacity);
    to = std::clamp(to, from, status_line_capacity);
    const std::uint32_t default_attribute = (option(STATUS_LINE_ATT) & B_BACKATT) | WHITE;
    if (attribute == 0) attribute = default_attribute;
    text = msg_take_bells(text);

    std::erase_if(key_regions(),
                  [=](const StatusKeyRegion& region) { return region.column >= from && region.column < to; });
    StatusLine result;
    StagingWriter writer{from, to};
    if (layout == StatusLayout::with_fields) {
        write_with_fields(text, writer, attribute);
    } else {
        const TextLine line = msg_first_line(text, to - from);
        writer.write(line.text, attribute & (video_setup().attribute_mask | video_setup().extra_attribute_mask));
        result.rest = line.rest;
        result.ended_at_break = line.ended_at_break;
    }
    result.length = writer.column - from;
    writer.blank(default_attribute);
    return result;
}

void scr_status_output(int from, int to) {
    from = std::max(from, 0);
    const int count = std::min(to, status_line_capacity) - from;
    if (count <= 0) return;
    scr_status_forget_shown();

    const bool text_changed = copy_changed(&scr_status_staging.text[from], &scr_status_line.text[from], count);
    const bool attributes_changed =
        copy_changed(&scr_status_staging.attributes[from], &scr_status_line.attributes[from], count);
    if (display_hook) {
        const bool taken = run_single_hook(HookCall::simple(HookKind::status_line)).value_or(0) != 0;
        if (!taken) send_notice(PX_EV_STATUS_TEXT, scr_status_text_is_new);
    } else if (text_changed || attributes_changed) {
        scr_mark_display_dirty(display_state.last_line(), from, count);
    }
    if (mouse_hook) mouse_hook(MouseRequest::set_key_labels, &key_regions());
}

}  // namespace kov
