#include "desk_files.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "runtime/files.h"

namespace kov::test {
namespace {

// The desk's settings, and those that it writes itself as it keeps the frame's place.
constexpr std::string_view desk_settings_file = "kovl5w32.ini";
constexpr std::string_view frame_place_settings[] = {"StartupState", "NormalSize", "NormalPosition", "IconPosition"};

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

// The sections and settings of an INI file, one a line as "[section]" and "key=value", comments left out.
std::set<std::string> settings_of(std::string_view text) {
    std::set<std::string> settings;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == ';') continue;
        const size_t equals = line.find('=');
        settings.insert(equals == std::string::npos
                            ? line
                            : trimmed(line.substr(0, equals)) + '=' + trimmed(line.substr(equals + 1)));
    }
    return settings;
}

// Whether the settings file `now` still holds every section and setting of `before` but the frame's place.
bool holds_settings_of(std::string_view now, std::string_view before) {
    const std::set<std::string> kept = settings_of(now);
    return std::ranges::all_of(settings_of(before), [&](const std::string& setting) {
        const bool frame_place = std::ranges::any_of(frame_place_settings, [&](std::string_view key) {
            return setting.size() > key.size() && setting.starts_with(key) && setting[key.size()] == '=';
        });
        return frame_place || kept.contains(setting);
    });
}

}  // namespace

DeskFiles DeskFiles::of(const std::filesystem::path& folder) {
    DeskFiles files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::filesystem::path name = std::filesystem::relative(entry.path(), folder);
        std::optional<std::string> bytes;
        if (!entry.is_directory()) bytes = read_file(entry.path().string()).value_or("");
        files.entries_.push_back({name, std::move(bytes)});
    }
    return files;
}

::testing::AssertionResult DeskFiles::kept_in(const std::filesystem::path& folder) const {
    std::string gone;
    std::string changed;
    for (const Entry& entry : entries_) {
        const std::filesystem::path path = folder / entry.name;
        std::error_code error;
        if (!(entry.bytes ? std::filesystem::is_regular_file(path, error)
                          : std::filesystem::is_directory(path, error))) {
            gone += ' ' + entry.name.generic_string();
            continue;
        }
        if (!entry.bytes) continue;
        const std::string now = read_file(path.string()).value_or("");
        const bool kept = entry.name == desk_settings_file ? holds_settings_of(now, *entry.bytes) : now == *entry.bytes;
        if (!kept) changed += ' ' + entry.name.generic_string();
    }

    if (gone.empty() && changed.empty()) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "in the desk's folder,";
    if (!gone.empty()) failure << " gone:" << gone;
    if (!changed.empty()) failure << (gone.empty() ? "" : ";") << " written over:" << changed;
    return failure;
}

}  // namespace kov::test
