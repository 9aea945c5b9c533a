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
    const auto unseen = [&](const std::filesystem::path& path, const std::string& why) {
        files.unseen_ += ' ' + std::filesystem::relative(path, folder).generic_string() + " (" + why + ")";
    };
    std::error_code error;
    std::filesystem::path last = folder;  // the entry that the walk went on from
    for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        last = entry->path();
        const bool is_folder = entry->is_directory(error);
        std::optional<std::string> bytes;
        if (!error && !is_folder && !(bytes = read_file(last.string()))) unseen(last, "not read");
        if (error) unseen(last, error.message());
        if (error || (!is_folder && !bytes)) {
            error.clear();
            continue;
        }
        files.entries_.push_back({std::filesystem::relative(last, folder), std::move(bytes)});
    }
    if (error) unseen(last, (last == folder ? "not listed: " : "the listing stopped after it: ") + error.message());
    return files;
}

::testing::AssertionResult DeskFiles::kept_in(const std::filesystem::path& folder) const {
    std::string gone;
    std::string changed;
    std::string unread;
    for (const Entry& entry : entries_) {
        const std::filesystem::path path = folder / entry.name;
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::status(path, error);
        if (status.type() == std::filesystem::file_type::not_found) {
            gone += ' ' + entry.name.generic_string();
            continue;
        }
        if (error) {
            unread += ' ' + entry.name.generic_string() + " (" + error.message() + ")";
            continue;
        }
        if (!(entry.bytes ? std::filesystem::is_regular_file(status) : std::filesystem::is_directory(status))) {
            gone += ' ' + entry.name.generic_string();
            continue;
        }
        if (!entry.bytes) continue;
        const std::optional<std::string> now = read_file(path.string());
        if (!now) {
            unread += ' ' + entry.name.generic_string() + " (not read)";
            continue;
        }
        const bool kept =
            entry.name == desk_settings_file ? holds_settings_of(*now, *entry.bytes) : *now == *entry.bytes;
        if (!kept) changed += ' ' + entry.name.generic_string();
    }

    if (gone.empty() && changed.empty() && unread.empty() && unseen_.empty()) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "in the desk's folder,";
    const char* separator = "";
    using Part = std::pair<const char*, const std::string*>;
    for (const auto& [what, names] : {Part{" gone:", &gone}, Part{" written over:", &changed},
                                      Part{" not looked at now:", &unread}, Part{" not looked at before:", &unseen_}}) {
        if (!names->empty()) failure << std::exchange(separator, ";") << what << *names;
    }
    return failure;
}

}  // namespace kov::test
