#include "widgets/chart/library.h"

#include <kov/chart_library.h>
#include <kov/dialogs.h>
#include <kov/system.h>

#include "objects/box.h"
#include "px/opcodes.h"
#include "runtime/display_hook.h"
#include "runtime/file_name.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/os.h"
#include "runtime/scope_guard.h"
#include "widgets/chart/chart_setup.h"
#include "widgets/chart/chart_window.h"
#include "widgets/chart/properties/chart_props.h"

namespace kov {
namespace {

constexpr const char* directory_variable = "KOVCHARTDIR";

bool started = false;
bool failed_for_good = false;

void warn(const std::string& text) { sm_err_print(("sm_ChartWarning: " + text).c_str(), 1); }

bool find_library_files() {
    const char* directory = sm_getenv(directory_variable);
    const char* const capabilities = directory ? nullptr : sm_fi_path("chartcap");
    if (!directory && !capabilities) {
        warn("missing graph files in $SMPATH");
        return false;
    }
    // A value from the run-time's own settings has to reach the process's environment too.
    os::set_environment(directory_variable,
                        directory ? std::string(directory) : std::string(directory_part(absolute_path(capabilities))));
    return true;
}

bool begin() {
    if (!find_library_files()) return false;
    const int answer = chart_warn("Begin", kc_begin());
    if (answer == KC_E_NOT_INSTALLED) warn("probably due to missing graph files in $PATH");
    return answer >= 0;
}

box_rec* chart_of(object_rec& object) {
    box_rec* const box = object_cast<box_rec>(&object);
    return box && box->has(BoxFlag::chart) ? box : nullptr;
}

// A report's chart file that is missing or holds no chart is a graph left out, not a fault to tell the user of: the
// report's page shows without it.
int open_saved(const std::string& file) {
    const int answer = kc_open(file.c_str());
    return answer == KC_E_FILE || answer == KC_E_DAMAGED ? answer : chart_warn("Open", answer);
}

int draw_to(const std::string& device, const std::string& file, const char* device_step, const char* draw_step) {
    const int answer = chart_warn(device_step, kc_device(device.c_str(), file.c_str()));
    return answer < 0 ? answer : chart_warn(draw_step, kc_draw());
}

}  // namespace

bool chart_library_start(ChartLibraryMode mode) {
    if (failed_for_good) return false;
    if (mode == ChartLibraryMode::start) {
        started = started || begin();
        failed_for_good = !started;
        return started;
    }
    if (started) chart_warn("End", kc_end());
    started = false;
    failed_for_good = mode == ChartLibraryMode::end_for_good;
    return false;
}

bool chart_library_runs() { return started; }

int chart_warn(const char* step, int answer) {
    if (answer < 0) warn(format_text("chart <%s> failed: %d", step, answer));
    return answer;
}

int chart_set_source_file(object_rec& widget, const std::string& file, std::string_view format) {
    box_rec* const chart = chart_of(widget);
    if (!chart) return chart_not_a_chart;
    if (!file.empty() && format != chart_file_format) return chart_unknown_format;
    attr_get_or_add<chart_props_rec>(*chart).source_file = file;
    send_notice(PX_EV_CHART_DATA, 0, chart);
    return 0;
}

int chart_show_saved(object_rec& widget, const std::string& file) {
    if (!chart_of(widget)) return chart_not_a_chart;
    if (!chart_library_start(ChartLibraryMode::start)) return chart_cannot_start;
    if (open_saved(file) < 0) return chart_failed;
    return chart_set_source_file(widget, file, chart_file_format);
}

int chart_dump(object_rec& widget, const std::string& device, const std::string& file) {
    box_rec* const chart = chart_of(widget);
    if (!chart) return chart_not_a_chart;
    chart_library_start(ChartLibraryMode::start);
    if (chart_draw_setup(*chart) != 0) return chart_failed;

    const int answer = device == chart_file_format ? chart_warn("Save/Dump", kc_save(file.c_str()))
                                                   : draw_to(device, file, "Device/Dump", "Draw/Dump");
    return answer < 0 ? chart_failed : 0;
}

int chart_file_draw(const std::string& file, std::string_view format, const std::string& device, std::string out) {
    if (format != chart_file_format) return chart_unknown_format;
    if (!chart_library_start(ChartLibraryMode::start)) return chart_cannot_start;
    if (const int answer = open_saved(file); answer < 0) return -answer;
    if (!device.empty()) return -draw_to(device, out, "Device", "Draw");

    const int answer = send_notice(PX_EV_FORWARD_C19, 0, out.data());
    return answer == chart_exported ? 0 : answer == 0 ? -chart_unknown_format : -answer;
}

int chart_image_draw(const std::string& file, int width, int height, bool transparent, const std::string& out) {
    if (!chart_library_start(ChartLibraryMode::start)) return chart_cannot_start;
    int answer = open_saved(file);
    if (answer >= 0) answer = chart_warn("ImageConfigureSize", kc_image_size(width, height));
    if (answer >= 0 && transparent) {
        answer = chart_warn("ImageConfigureTransparency",
                            kc_image_transparency(chart_warn("rChartAppear", kc_chart_background())));
    }
    return -(answer < 0 ? answer : draw_to("gif87a", out, "Device", "Draw"));
}

int chart_image_map_draw(const std::string& file, const std::string& out, int width, int height, bool transparent) {
    if (!chart_library_start(ChartLibraryMode::start)) return chart_cannot_start;
    if (open_saved(file) < 0) return chart_failed;
    if (width > 0 && height > 0) chart_warn("ImageConfigureSize", kc_image_size(width, height));
    chart_warn("ImageConfigureInterlace", kc_image_interlace(1));
    const int background = chart_warn("rChartAppear", kc_chart_background());
    if (transparent) chart_warn("ImageConfigureTransparency", kc_image_transparency(background));
    // The library names the map after the picture by its three-letter extension; any other name is exported bare
    // from its own directory.
    const std::string_view name = base_name(out);
    const size_t dot = name.find('.');
    if (dot != std::string_view::npos && name.size() - dot - 1 == 3)
        return chart_warn("ExportGIFImageMap", kc_export_image_map(out.c_str())) < 0 ? chart_failed : 0;
    const std::optional<std::string> previous = os::current_directory();
    if (!previous) return chart_failed;
    const std::string directory(directory_part(out));
    if (!directory.empty() && !os::change_directory(directory)) return chart_failed;
    const ScopeExit restore([&] { os::change_directory(*previous); });
    const std::string bare(name);
    return chart_warn("ExportGIFImageMap", kc_export_image_map(bare.c_str())) < 0 ? chart_failed : 0;
}

}  // namespace kov
