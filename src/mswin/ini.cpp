#include "mswin/ini.h"

#include <set>

#include <kov/dialogs.h>

#include "mswin/context.h"
#include "runtime/file_name.h"
#include "runtime/format.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace kov {
namespace {

// Windows reports an answer that was cut as one character short of the buffer, or two for a list of keys.
std::string read_profile(const char* section, const char* key, const char* fallback) {
    constexpr size_t first_size = 256;
    std::string text(first_size, '\0');
    for (;; text.resize(text.size() * 2)) {
        const size_t length = GetPrivateProfileStringA(section, key, fallback, text.data(),
                                                       static_cast<DWORD>(text.size()), mw_context().ini_file.c_str());
        if (length + 2 < text.size()) return text.substr(0, length);
    }
}

}  // namespace

std::string mw_ini_get(const char* section, const char* key, const char* fallback) {
    std::string value = read_profile(section, key, fallback);
    if (key && !mw_setting_fits(std::string("[") + section + "] " + key, value)) return fallback ? fallback : "";
    return value;
}

bool mw_setting_fits(std::string_view setting, std::string_view value) {
    if (value.size() <= max_setting_length) return true;
    auto& reported = immortal<std::set<std::string, std::less<>>>();
    if (reported.insert(std::string(setting)).second) {
        const std::string text =
            format_text("The setting %s is too long: it has %d characters, and at most %d are allowed.", setting,
                        value.size(), max_setting_length);
        sm_err_print(text.c_str(), 1);
    }
    return false;
}

std::vector<std::string> mw_ini_keys(const char* section) {
    const std::string list = read_profile(section, nullptr, "");
    std::vector<std::string> keys;
    for (size_t start = 0; start < list.size(); start += keys.back().size() + 1) keys.emplace_back(&list[start]);
    return keys;
}

void mw_ini_put(const char* section, const char* key, const std::string& value) {
    WritePrivateProfileStringA(section, key, value.c_str(), mw_context().ini_file.c_str());
}

std::string mw_ini_base_name() {
    std::string_view name = base_name(mw_context().ini_file);
    constexpr std::string_view extension = ".ini";
    if (name.size() >= extension.size() && equals_caseless(name.substr(name.size() - extension.size()), extension))
        name.remove_suffix(extension.size());
    return std::string(name);
}

bool mw_option_begins_with(const char* key, std::string_view lower_case_letters, const char* fallback) {
    const std::string value = mw_ini_get(ini_options, key, fallback);
    return !value.empty() && lower_case_letters.find(to_lower(value.front())) != std::string_view::npos;
}

}  // namespace kov
