#include "runtime/setup/setup.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

#include "runtime/boundary.h"
#include "runtime/file_name.h"
#include "runtime/files.h"
#include "runtime/memory.h"
#include "runtime/os.h"
#include "runtime/qz/search.h"
#include "runtime/setup/setup_file.h"
#include "runtime/text.h"

namespace kov {
namespace {

namespace variable = setup_variable;

constexpr std::string_view default_terminal = "mswin";
constexpr std::string_view default_base_directory = "\\corvane";
constexpr std::string_view config_directory_name = "config";
constexpr std::string_view default_binary_setup = "smvars.bin";

// Variables that name a file of the config directory unless they are set. The installation's colour map gives the
// PostScript and PDF drivers the standard faces of the usual Windows fonts; without it a document's Arial text is
// reported as a font it could not use.
constexpr std::pair<std::string_view, std::string_view> default_files[] = {{variable::messages, system_message_file},
                                                                           {variable::keys, "keys.bin"},
                                                                           {variable::video, "video.bin"},
                                                                           {variable::color_map, "colormap.bin"}};

// SMMSGS stays for sm_d_msg_read.
constexpr std::string_view startup_only[] = {variable::binary_setup, variable::setup_file, variable::libraries,
                                             variable::color_map,    variable::units,      variable::control_strings,
                                             variable::keys,         variable::video};

struct Setup {
    SetupValues presets;
    std::vector<SetupValues> files;  // the one that wins comes first
    std::set<std::string, std::less<>> cleared;
};

Setup& setup() { return immortal<Setup>(); }

sm_getenv_function replaced_getenv = nullptr;

std::optional<std::string_view> value_in(const SetupValues& values, std::string_view name) {
    const auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

// The presets, then the environment.
std::vector<std::string_view> outside_values(std::string_view name) {
    std::vector<std::string_view> values;
    if (const auto preset = value_in(setup().presets, name)) values.push_back(*preset);
    if (const auto value = text_view(sm_getenv(std::string(name).c_str())); !value.empty()) values.push_back(value);
    return values;
}

// What the strongest source that has anything for the terminal says.
std::vector<std::string> look_up(std::string_view name, std::string_view terminal) {
    std::vector<std::string_view> values = outside_values(name);
    for (const SetupValues& file : setup().files) {
        if (const auto value = value_in(file, name)) values.push_back(*value);
    }
    for (const std::string_view value : values) {
        if (auto applying = cfg_select_for_terminal(value, terminal); !applying.empty()) return applying;
    }
    return {};
}

std::string terminal_type() {
    const std::vector<std::string> named = look_up(variable::terminal, {});
    return named.empty() ? std::string(default_terminal) : named.front();
}

bool add_source(std::string_view bytes) {
    std::optional<SetupValues> values = setup_file_parse(bytes);
    if (values) setup().files.insert(setup().files.begin(), std::move(*values));
    return values.has_value();
}

bool add_source_file(std::string_view name) {
    const Stream stream = qz_search_path_open(name, FileKind::setup);
    const std::optional<std::string> bytes = stream ? qz_contents(*stream) : std::nullopt;
    return bytes && add_source(*bytes);
}

std::optional<std::string> binary_setup_file() {
    if (auto named = cfg_setup_value(variable::binary_setup)) return named;
    std::string standard = join_path(cfg_config_directory(), default_binary_setup);
    if (!file_exists(standard)) return std::nullopt;
    return standard;
}

}  // namespace

SetupOutcome cfg_read_setup(std::string_view memory_setup) {
    cfg_setup_has_been_read = true;
    setup().files.clear();
    setup().cleared.clear();
    if (!add_source(memory_setup)) return {setup_bad_value, variable::binary_setup};

    const std::optional<std::string> binary_file = binary_setup_file();
    if (binary_file && !add_source_file(*binary_file)) return {setup_bad_value, variable::binary_setup};
    const std::optional<std::string> setup_file = cfg_setup_value(variable::setup_file);
    if (setup_file && !add_source_file(*setup_file)) return {setup_bad_value, variable::setup_file};
    return {binary_file || setup_file || !memory_setup.empty() ? setup_read : setup_not_found, {}};
}

std::vector<std::string> cfg_setup_values(std::string_view name) {
    if (name.empty() || setup().cleared.contains(name)) return {};
    if (name == variable::terminal) return {terminal_type()};
    if (name == variable::base_directory) return {cfg_zavozi()};
    std::vector<std::string> values = look_up(name, terminal_type());
    for (const auto& [file_variable, file] : default_files) {
        if (values.empty() && name == file_variable) values.push_back(join_path(cfg_config_directory(), file));
    }
    return values;
}

std::optional<std::string> cfg_setup_value(std::string_view name) {
    std::vector<std::string> values = cfg_setup_values(name);
    if (values.empty()) return std::nullopt;
    return std::move(values.front());
}

void cfg_clear_setup_value(std::string_view name) { setup().cleared.emplace(name); }

void cfg_release_startup_strings() { std::ranges::for_each(startup_only, cfg_clear_setup_value); }

std::vector<std::string> cfg_select_for_terminal(std::string_view value, std::string_view terminal) {
    std::vector<std::string> applying;
    while (!value.empty()) {
        std::string_view alternative = value.substr(0, value.find('\0'));
        value.remove_prefix(std::min(alternative.size() + 1, value.size()));
        if (const size_t close = alternative.find(')');
            alternative.starts_with('(') && close != std::string_view::npos) {
            const auto is_ours = [&](std::string_view name) { return equals_caseless(name, terminal); };
            if (std::ranges::none_of(list_items(alternative.substr(1, close - 1)), is_ours)) continue;
            alternative = rt_skip_blanks(alternative.substr(close + 1));
        }
        applying.emplace_back(alternative);
    }
    return applying;
}

bool cfg_set_preset(int row, std::string_view value) {
    if (row < 0 || row >= std::ssize(preset_variables) || preset_variables[row].empty()) return false;
    setup().presets[std::string(preset_variables[row])] = value;
    return true;
}

std::string cfg_zavozi() {
    if (const auto named = outside_values(variable::base_directory); !named.empty()) return std::string(named.front());
    static const std::string& standard = *new std::string([] {
        std::string directory = os::program_directory();
        if (os::path_kind(join_path(directory, config_directory_name)) != os::PathKind::directory) {
            return std::string(default_base_directory);
        }
        if (!directory.empty()) directory.pop_back();  // the separator
        return directory;
    }());
    return standard;
}

std::string cfg_config_directory() { return join_path(cfg_zavozi(), config_directory_name); }

}  // namespace kov

using namespace kov;

const char* sm_getenv(const char* name) try {
    if (!name) return nullptr;
    return replaced_getenv ? replaced_getenv(name) : std::getenv(name);
}
KOV_BOUNDARY({})

sm_getenv_function sm_set_getenv(sm_getenv_function function) try { return std::exchange(replaced_getenv, function); }
KOV_BOUNDARY({})
