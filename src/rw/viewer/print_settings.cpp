#include "rw/viewer/print_settings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <vector>

#include <kov/system.h>

#include "runtime/files.h"
#include "rw/drivers/driver.h"
#include "rw/gui_hooks.h"

namespace kov {
namespace {

// Only so much of a line is read; the rest of a longer one is passed over.
constexpr size_t max_line_length = 511;
constexpr const char* windows_driver = "windows";

using TextSetting = std::optional<std::string> rw_print_settings_rec::*;
using IntegerSetting = int32_t rw_print_settings_rec::*;

struct TextKey {
    const char* key;
    TextSetting setting;
};

struct IntegerKey {
    const char* key;
    IntegerSetting setting;
};

// In the file's order. The paper texts are read apart, since they replace what is set only in some cases.
constexpr std::array text_keys = {
    TextKey{"DRIVER", &rw_print_settings_rec::driver},
    TextKey{"DEVICEFILE", &rw_print_settings_rec::device_file},
    TextKey{"SPOOL_FILE", &rw_print_settings_rec::spool_file},
    TextKey{"SPOOL_COMMAND", &rw_print_settings_rec::spool_command},
    TextKey{"PAPER_SIZE", &rw_print_settings_rec::paper_size},
    TextKey{"CUSTOM_PAPER_SIZE", &rw_print_settings_rec::custom_paper_size},
    TextKey{"LEFTMARGIN", &rw_print_settings_rec::left_margin},
    TextKey{"RIGHTMARGIN", &rw_print_settings_rec::right_margin},
    TextKey{"TOPMARGIN", &rw_print_settings_rec::top_margin},
    TextKey{"BOTTOMMARGIN", &rw_print_settings_rec::bottom_margin},
};
constexpr std::array integer_keys = {
    IntegerKey{"ORIENTATION", &rw_print_settings_rec::orientation},
    IntegerKey{"DUPLEX", &rw_print_settings_rec::duplex},
    IntegerKey{"PIPE_OUTPUT", &rw_print_settings_rec::pipe_output},
    IntegerKey{"SAVE_SETTINGS_ON_EXIT", &rw_print_settings_rec::save_on_exit},
};

bool is_paper(TextSetting setting) {
    return setting == &rw_print_settings_rec::paper_size || setting == &rw_print_settings_rec::custom_paper_size;
}

std::vector<std::string> read_lines(std::FILE* file) {
    std::vector<std::string> lines;
    std::string line;
    for (int c = std::fgetc(file);; c = std::fgetc(file)) {
        if (c == EOF || c == '\n') {
            if (line.size() > max_line_length) line.resize(max_line_length);
            while (!line.empty() && line.back() == '\r') line.pop_back();
            if (c == EOF && line.empty()) break;
            lines.push_back(std::move(line));
            line.clear();
            if (c == EOF) break;
        } else if (line.size() <= max_line_length) {
            line += static_cast<char>(c);
        }
    }
    return lines;
}

// The value of the first line that begins with the key: after the character that follows the key, without leading
// blanks. Nothing for an empty value.
std::optional<std::string> value_of(const std::vector<std::string>& lines, std::string_view key) {
    for (const std::string& line : lines) {
        if (!line.starts_with(key)) continue;
        if (line.size() <= key.size() + 1) return std::nullopt;
        const size_t start = line.find_first_not_of(" \t", key.size() + 1);
        if (start == std::string::npos) return std::nullopt;
        return line.substr(start);
    }
    return std::nullopt;
}

int32_t integer_of(const std::vector<std::string>& lines, std::string_view key) {
    const std::optional<std::string> value = value_of(lines, key);
    int32_t number = 0;
    if (value) std::from_chars(value->data() + (value->front() == '+'), value->data() + value->size(), number);
    return number;
}

void set_output_driver(rw_print_settings_rec& settings) {
    if (settings.windows_printing) return;
    settings.output_driver = settings.driver && *settings.driver != rw_plain_text_printer ? "postscript" : "text";
}

}  // namespace

bool rw_print_settings_read(const std::string& path, rw_print_settings_rec& settings) {
    const File file = rt_fopen(path, OpenMode::read);
    if (!file) return false;
    const std::vector<std::string> lines = read_lines(file.get());
    for (const TextKey& text : text_keys) {
        if (is_paper(text.setting)) continue;
        settings.*text.setting = value_of(lines, text.key);
    }
    for (const IntegerKey& integer : integer_keys) settings.*integer.setting = integer_of(lines, integer.key);
    if (std::optional<std::string> paper = value_of(lines, "PAPER_SIZE")) settings.paper_size = std::move(paper);
    if (!settings.custom_paper_size) settings.custom_paper_size = value_of(lines, "CUSTOM_PAPER_SIZE");
    return true;
}

bool rw_print_settings_write(const std::string& path, const rw_print_settings_rec& settings) {
    std::string text;
    for (const TextKey& key : text_keys) {
        if (const std::optional<std::string>& value = settings.*key.setting) text += key.key + (" " + *value) + "\n";
    }
    for (const IntegerKey& key : integer_keys) text += key.key + (" " + std::to_string(settings.*key.setting)) + "\n";
    // Written beside the file, which keeps its values until the new ones are whole.
    FileReplacement file(path, ReplacementMode::write_text);
    if (!file.get()) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    return written && file.commit();
}

void rw_print_settings_start() {
    const bool windows_printing = rw_print_settings.windows_printing;
    rw_print_settings = {};
    rw_print_settings.windows_printing = windows_printing;
    if (windows_printing) {
        rw_print_settings.defaults_pending = true;
        const std::vector<std::string> drivers = rw_driver_names();
        if (std::ranges::find(drivers, windows_driver) != drivers.end())
            rw_print_settings.output_driver = windows_driver;
    }
    if (const char* found = sm_fi_path(rw_print_settings_file)) {
        rw_print_settings.settings_path = found;
        rw_print_settings.file_orientation = rw_print_settings_read(found, rw_print_settings);
        rw_print_settings.file_paper = rw_print_settings.paper_size.has_value();
    }
    set_output_driver(rw_print_settings);
}

void rw_print_settings_take_defaults() {
    rw_print_settings_rec& settings = rw_print_settings;
    if (!settings.defaults_pending) return;
    settings.defaults_pending = false;
    // The default printer, without a dialog, asked as it would be before anything else is known.
    rw_print_request_rec request;
    request.flags = rw_print_flag::defaults;
    request.orientation = 0;
    request.duplex = -1;
    rw_call_gui(GuiOp::print_dialog, nullptr, &request);
    if (!request.driver.empty()) settings.output_driver = request.driver;
    if (!settings.file_orientation) settings.orientation = request.orientation;
    settings.device_data = request.settings;
    if (!request.paper.empty()) {
        if (!settings.file_paper) settings.paper_size = "Custom";
        settings.custom_paper_size = request.paper;
    }
}

void rw_print_settings_shutdown() {
    rw_print_settings_rec& settings = rw_print_settings;
    // Kept settings hold what the default printer gave.
    if (settings.save_on_exit) rw_print_settings_take_defaults();
    const std::string path = settings.settings_path.value_or(rw_print_settings_file);
    if (settings.save_on_exit) {
        rw_print_settings_write(path, settings);
    } else if (settings.settings_path) {
        // The file asked to be kept up to date and no longer is: it keeps its own values and says so.
        rw_print_settings_rec stored;
        if (rw_print_settings_read(path, stored) && stored.save_on_exit != 0) {
            stored.save_on_exit = 0;
            rw_print_settings_write(path, stored);
        }
    }
    if (settings.windows_printing && !settings.defaults_pending) {
        rw_print_request_rec request;
        request.flags = rw_print_flag::release;
        request.settings = settings.device_data;
        rw_call_gui(GuiOp::print_dialog, nullptr, &request);
        settings.device_data = nullptr;
    }
    settings.driver.reset();
    settings.device_file.reset();
    settings.spool_file.reset();
    settings.spool_command.reset();
    settings.paper_size.reset();
    settings.custom_paper_size.reset();
    settings.left_margin.reset();
    settings.right_margin.reset();
    settings.top_margin.reset();
    settings.bottom_margin.reset();
}

}  // namespace kov
