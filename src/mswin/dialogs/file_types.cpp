#include "mswin/dialogs/file_types.h"

#include <optional>

#include <kov/common_dialogs.h>

#include "runtime/boundary.h"
#include "runtime/memory.h"
#include "runtime/setup/setup.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::string_view any_name = "*.";
constexpr std::string_view any_file = "*.*";
constexpr std::string_view plain_screens = "*.scr";

constexpr std::pair<std::string_view, std::string_view> known_patterns[] = {
    {"*.dic", "Repositories (*.dic)"},         {"*.lib", "Libraries (*.lib)"},    {"*.kpl", "KPL Files (*.kpl)"},
    {"*.mnu", "Menu Files (*.mnu)"},           {"*.java", "Java Files (*.java)"}, {"*.txt", "Text Files (*.txt)"},
    {"*.ctl", "Control String Files (*.ctl)"},
};

std::vector<FileType>& application_types() { return immortal<std::vector<FileType>>(); }

bool names_extension(std::string_view pattern) { return pattern.starts_with(any_name) && pattern != any_file; }

std::optional<FileType> type_of(std::string pattern) {
    const std::string& screen_extension = string_option(SO_FEXTENSION);
    if (!screen_extension.empty() && equals_caseless(pattern, std::string(any_name) + screen_extension)) {
        if (!equals_caseless(pattern, plain_screens)) pattern.append("; ").append(plain_screens);
        return FileType{"Thalven Screens (" + pattern + ")", pattern};
    }
    for (const auto& [known, description] : known_patterns) {
        if (equals_caseless(pattern, known)) return FileType{std::string(description), pattern};
    }
    return names_extension(pattern) ? std::optional(FileType{pattern, pattern}) : std::nullopt;
}

std::vector<FileType> mw_filetypes_default(std::string_view pattern) {
    std::vector<FileType> types;
    if (const std::optional<FileType> type = type_of(std::string(pattern))) types.push_back(*type);
    types.push_back({"All Files (*.*)", std::string(any_file)});
    return types;
}

}  // namespace

std::vector<FileType> mw_file_types(std::string_view pattern) {
    return application_types().empty() ? mw_filetypes_default(pattern) : application_types();
}

std::string mw_file_dialog_default_ext(const std::vector<FileType>& types) {
    const std::string_view patterns = types.front().pattern;
    const std::string_view first = trim(patterns.substr(0, patterns.find(';')));
    return names_extension(first) ? std::string(first.substr(any_name.size())) : std::string();
}

}  // namespace kov

using namespace kov;

int sm_filetypes(const char* description, const char* pattern) try {
    const std::string given_description(text_view(description));
    const std::string given_pattern(text_view(pattern));
    if (given_description.empty() && given_pattern.empty()) {
        application_types().clear();
    } else {
        application_types().push_back({given_description.empty() ? given_pattern : given_description,
                                       given_pattern.empty() ? given_description : given_pattern});
    }
    return 0;
}
KOV_BOUNDARY(-1)
