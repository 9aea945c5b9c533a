// The C interface: the one chart that is being described, and the device that it goes to.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>

#include <kov/chart_library.h>

#include "kovchart/chart_file.h"
#include "kovchart/configuration.h"
#include "kovchart/devices/eps_device.h"
#include "kovchart/devices/gdi_device.h"
#include "kovchart/devices/image_map.h"
#include "kovchart/drawing/colors.h"
#include "kovchart/drawing/render.h"
#include "long_paths/long_paths_win32.h"

namespace kov::chart {
namespace {

constexpr int largest_image = 10000;

// The faces that stand in for the numbered fonts.
constexpr const char* numbered_faces[KC_FONT_COUNT] = {"Arial",
                                                       "Arial",
                                                       "Verdana",
                                                       "Times New Roman",
                                                       "Georgia",
                                                       "Symbol",
                                                       "Segoe Script",
                                                       "Old English Text MT",
                                                       "Arial",
                                                       "Arial Narrow",
                                                       "Arial Black",
                                                       "Candara",
                                                       "Palatino Linotype",
                                                       "Palatino Linotype",
                                                       "Century",
                                                       "Courier New",
                                                       "Century Gothic",
                                                       "Stencil"};

struct Session {
    Chart chart;
    ImageSettings image;
    std::function<int(const Session&)> device;
};

std::optional<Session> running;

std::string text_of(const char* text) { return text ? text : ""; }

template <typename Action>
int with_session(Action action) {
    if (!running) return KC_E_NOT_STARTED;
    try {
        return action(*running);
    } catch (const std::logic_error&) {  // a series, axis or line that does not exist
        return KC_E_ARGUMENT;
    } catch (const std::bad_alloc&) {
        return KC_E_MEMORY;
    }
}

// Keeps a change only when it leaves the chart valid.
template <typename Edit>
int change(Edit edit) {
    return with_session([&](Session& session) -> int {
        Chart changed = session.chart;
        edit(changed);
        if (!is_valid(changed)) return KC_E_ARGUMENT;
        session.chart = std::move(changed);
        return 0;
    });
}

template <typename Record>
const Record& given(const Record* record) {
    if (!record) throw std::invalid_argument("no record");
    return *record;
}

Color color_from(int red, int green, int blue) {
    const auto [least, greatest] = std::minmax({red, green, blue});
    if (least < 0 || greatest > brightest) throw std::out_of_range("colour");
    return rgb(red, green, blue);
}

Series& series_at(Chart& chart, int number) {
    if (number >= 1 && number <= KC_MAX_SERIES) {
        while (std::ssize(chart.series) < number) {
            chart.series.push_back({.look = default_series_look(static_cast<int>(chart.series.size()) + 1)});
        }
    }
    return chart.series.at(number - 1U);
}

// The old file stays until the new one is complete.
int write_file(const std::string& name, const std::optional<std::string>& bytes) {
    if (!bytes) return KC_E_DEVICE;
    const std::string draft = name + ".new";
    std::ofstream file(draft, std::ios::binary);
    file << *bytes;
    file.close();
    if (file && !name.empty() && MoveFileExA(draft.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
    std::remove(draft.c_str());
    return KC_E_FILE;
}

std::optional<std::string> eps_of(const Session& session) {
    EpsDevice device;
    render(session.chart, device);
    return device.document();
}

std::optional<std::string> wmf_of(const Session& session) { return metafile_of(session.chart); }

std::optional<std::string> gif_of(const Session& session) {
    const std::optional<Image> image = image_of(session.chart, session.image);
    return image ? std::optional(image->gif) : std::nullopt;
}

// KOVCHARTDIR at whatever length the installation's path has.
std::string configuration_directory() {
    for (std::string directory(MAX_PATH, '\0');;) {
        const DWORD length =
            GetEnvironmentVariableA("KOVCHARTDIR", directory.data(), static_cast<DWORD>(directory.size()));
        // Too small a buffer is answered with the size needed.
        if (length < directory.size()) return directory.substr(0, length);
        directory.resize(length);
    }
}

bool has_file(const std::string& name) {
    return GetFileAttributesW(system_path(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace
}  // namespace kov::chart

using namespace kov::chart;

int kc_begin(void) try {
    if (!has_file(capabilities_file(configuration_directory()))) return KC_E_NOT_INSTALLED;
    running.emplace();
    return 0;
} catch (...) {
    return {};
}

int kc_end(void) try { return std::exchange(running, std::nullopt) ? 0 : KC_E_NOT_STARTED; } catch (...) {
    return {};
}

int kc_new(void) try {
    return with_session([](Session& session) {
        session = {};
        return 0;
    });
} catch (...) {
    return {};
}

int kc_open(const char* name) try {
    return with_session([&](Session& session) -> int {
        std::ifstream file(text_of(name), std::ios::binary);
        if (!file) return KC_E_FILE;
        std::optional<Chart> chart = read_chart(std::string(std::istreambuf_iterator(file), {}));
        if (!chart) return KC_E_DAMAGED;
        session = {std::move(*chart), {}, {}};
        return 0;
    });
} catch (...) {
    return {};
}

int kc_save(const char* file) try {
    return with_session([&](Session& session) { return write_file(text_of(file), write_chart(session.chart)); });
} catch (...) {
    return {};
}

int kc_chart_type(const kc_type_rec* type) try {
    return change([&](Chart& chart) { chart.type = given(type); });
} catch (...) {
    return {};
}

int kc_data(int series_count, const char* const* values, const char* const* x_values) try {
    if (series_count < 1 || !values) return KC_E_ARGUMENT;
    return change([&](Chart& chart) {
        for (int index = 0; index < series_count; ++index) {
            Series& series = series_at(chart, index + 1);
            series.values = parse_values(text_of(values[index]));
            series.x_values = x_values ? parse_values(text_of(x_values[index])) : Values();
        }
        chart.series.resize(series_count);
    });
} catch (...) {
    return {};
}

int kc_3d_appear(int horizontal_rotation, int vertical_rotation, int depth) try {
    return change([&](Chart& chart) { chart.perspective = {horizontal_rotation, vertical_rotation, depth}; });
} catch (...) {
    return {};
}

int kc_color(int slot, int red, int green, int blue) try {
    return change([&](Chart& chart) { chart.colors.at(slot) = color_from(red, green, blue); });
} catch (...) {
    return {};
}

int kc_add_color(int red, int green, int blue) try {
    const int result = change([&](Chart& chart) { chart.colors.push_back(color_from(red, green, blue)); });
    return result < 0 ? result : static_cast<int>(running->chart.colors.size()) - 1;
} catch (...) {
    return {};
}

int kc_chart_appear(int foreground, int background) try {
    return change(
        [&](Chart& chart) { std::tie(chart.foreground, chart.background) = std::pair(foreground, background); });
} catch (...) {
    return {};
}

int kc_chart_background(void) try {
    return with_session([](Session& session) { return session.chart.background; });
} catch (...) {
    return {};
}

int kc_text_font(int font, int style) try {
    return font >= 0 && font < KC_FONT_COUNT ? kc_text_face(numbered_faces[font], style) : KC_E_ARGUMENT;
} catch (...) {
    return {};
}

int kc_text_face(const char* face, int style) try {
    return change([&](Chart& chart) {
        chart.face = text_of(face);
        chart.text_style = style;
    });
} catch (...) {
    return {};
}

int kc_text_size(int size) try {
    return change([&](Chart& chart) { chart.text_size = size; });
} catch (...) {
    return {};
}

int kc_text_line(int line, const char* text, int size, int x, int y) try {
    return change([&](Chart& chart) { chart.titles.at(line - 1U) = {text_of(text), size, x, y}; });
} catch (...) {
    return {};
}

int kc_legend_style(const kc_legend_rec* place) try {
    return change([&](Chart& chart) { chart.legend.place = given(place); });
} catch (...) {
    return {};
}

int kc_legend_labels(const char* title, int text_size) try {
    return change([&](Chart& chart) {
        chart.legend.title = text_of(title);
        chart.legend.text_size = text_size;
    });
} catch (...) {
    return {};
}

int kc_legend_appear(int border_width) try {
    return change([&](Chart& chart) { chart.legend.border_width = border_width; });
} catch (...) {
    return {};
}

int kc_pie_labels(const char* labels) try {
    return change([&](Chart& chart) { chart.pie.labels = parse_labels(text_of(labels)); });
} catch (...) {
    return {};
}

int kc_pie_label_type(int label_location, int value_location, int percent_location) try {
    return change([&](Chart& chart) {
        chart.pie.label_location = label_location;
        chart.pie.value_location = value_location;
        chart.pie.percent_location = percent_location;
    });
} catch (...) {
    return {};
}

int kc_pie_appear(const kc_pie_rec* pie) try {
    return change([&](Chart& chart) { chart.pie.shape = given(pie); });
} catch (...) {
    return {};
}

int kc_pie_segments(int count, const kc_segment_rec* segments) try {
    if (count < 0 || (count > 0 && !segments)) return KC_E_ARGUMENT;
    return change([&](Chart& chart) { chart.pie.segments.assign(segments, segments + count); });
} catch (...) {
    return {};
}

int kc_data_appear(int series, const kc_series_rec* look) try {
    return change([&](Chart& chart) { series_at(chart, series).look = given(look); });
} catch (...) {
    return {};
}

int kc_data_legend(int series, const char* label) try {
    return change([&](Chart& chart) { series_at(chart, series).legend = text_of(label); });
} catch (...) {
    return {};
}

int kc_data_values(int series, int location) try {
    return change([&](Chart& chart) { series_at(chart, series).value_location = location; });
} catch (...) {
    return {};
}

int kc_axis_label(int axis, int location, const char* label) try {
    return change([&](Chart& chart) {
        chart.axes.at(axis).title = text_of(label);
        chart.axes.at(axis).title_location = location;
    });
} catch (...) {
    return {};
}

int kc_axis_type(int axis, int scale) try {
    return change([&](Chart& chart) { chart.axes.at(axis).scale = scale; });
} catch (...) {
    return {};
}

int kc_axis_scale(int axis, const double* minimum, const double* maximum) try {
    const auto limit = [](const double* value) {
        return value ? std::optional(std::clamp(*value, -largest_value, largest_value)) : std::nullopt;
    };
    return change([&](Chart& chart) {
        chart.axes.at(axis).minimum = limit(minimum);
        chart.axes.at(axis).maximum = limit(maximum);
    });
} catch (...) {
    return {};
}

int kc_axis_appear(int axis, int location) try {
    return change([&](Chart& chart) { chart.axes.at(axis).location = location; });
} catch (...) {
    return {};
}

int kc_tick_marks(int axis, const kc_ticks_rec* ticks) try {
    return change([&](Chart& chart) { chart.axes.at(axis).ticks = given(ticks); });
} catch (...) {
    return {};
}

int kc_tick_labels(int axis, const char* labels) try {
    return change([&](Chart& chart) { chart.axes.at(axis).labels = parse_labels(text_of(labels)); });
} catch (...) {
    return {};
}

int kc_device(const char* device, const char* file) try {
    return with_session([&](Session& session) -> int {
        const std::string name = text_of(device);
        const auto encode = name == "eps" ? eps_of : name == "wmf" ? wmf_of : name == "gif87a" ? gif_of : nullptr;
        session.device = nullptr;
        if (!encode) return KC_E_DEVICE;
        session.device = [encode, path = text_of(file)](const Session& now) { return write_file(path, encode(now)); };
        return 0;
    });
} catch (...) {
    return {};
}

int kc_window_device(void* device_context, int width, int height) try {
    if (!device_context || width < 1 || height < 1) return KC_E_DEVICE;
    return with_session([&](Session& session) {
        session.device = [=](const Session& now) {
            draw_in_context(now.chart, static_cast<HDC>(device_context), width, height);
            return 0;
        };
        return 0;
    });
} catch (...) {
    return {};
}

int kc_draw(void) try {
    return with_session([](Session& session) { return session.device ? session.device(session) : KC_E_DEVICE; });
} catch (...) {
    return {};
}

int kc_export_metafile(const char* file) try {
    return with_session([&](Session& session) { return write_file(text_of(file), wmf_of(session)); });
} catch (...) {
    return {};
}

int kc_image_size(int width, int height) try {
    if (std::min(width, height) < 1 || std::max(width, height) > largest_image) return KC_E_ARGUMENT;
    return with_session([&](Session& session) {
        session.image.width = width;
        session.image.height = height;
        return 0;
    });
} catch (...) {
    return {};
}

int kc_image_interlace(int interlaced) try {
    return with_session([&](Session& session) {
        session.image.interlaced = interlaced != 0;
        return 0;
    });
} catch (...) {
    return {};
}

int kc_image_transparency(int color) try {
    return with_session([&](Session& session) {
        session.image.transparent = session.chart.colors.at(color);
        return 0;
    });
} catch (...) {
    return {};
}

int kc_export_image_map(const char* file) try {
    return with_session([&](Session& session) -> int {
        const std::optional<Image> image = image_of(session.chart, session.image);
        if (!image) return KC_E_DEVICE;

        const std::string path = text_of(file);
        const size_t name_start = path.find_last_of("/\\:") + 1;
        const std::string stem = path.substr(name_start, path.substr(name_start).rfind('.'));
        if (const int error = write_file(path, image->gif)) return error;
        return write_file(path.substr(0, name_start) + stem + ".map", image_map(stem, image->regions));
    });
} catch (...) {
    return {};
}
