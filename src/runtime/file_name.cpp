#include "runtime/file_name.h"

#include <algorithm>
#include <vector>

namespace kov {
namespace {

constexpr bool is_separator(char c) { return c == '\\' || c == '/'; }
constexpr bool has_drive(std::string_view path) { return path.size() >= 2 && path[1] == ':'; }

// The names between separators, without empty ones.
std::vector<std::string_view> parts_of(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const size_t separator = std::min(path.find_first_of("\\/"), path.size());
        if (separator > 0) parts.push_back(path.substr(0, separator));
        path.remove_prefix(std::min(separator + 1, path.size()));
    }
    return parts;
}

// The dot and what follows it. The dot that begins a name starts no extension.
std::string_view dotted_extension(std::string_view path) {
    const std::string_view name = base_name(path);
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 || name == ".." ? std::string_view() : name.substr(dot);
}

}  // namespace

std::string_view directory_part(std::string_view path) {
    const size_t separator = path.find_last_of("\\/");
    if (separator != std::string_view::npos) return path.substr(0, separator + 1);
    return path.substr(0, has_drive(path) ? 2 : 0);
}

std::string_view base_name(std::string_view path) { return path.substr(directory_part(path).size()); }

std::string_view extension_of(std::string_view path) {
    const std::string_view dotted = dotted_extension(path);
    return dotted.empty() ? dotted : dotted.substr(1);
}

bool is_absolute_path(std::string_view path) { return has_drive(path) || (!path.empty() && is_separator(path[0])); }

std::string join_path(std::string_view directory, std::string_view name) {
    std::string path(directory);
    if (!base_name(directory).empty()) path += directory_separator;
    return path.append(name);
}

bool is_long_form(std::string_view path) { return path.starts_with(long_form_prefix); }

std::optional<std::string> full_path_in_long_form(std::string_view directory, std::string_view path) {
    const bool names_its_own_place =
        has_drive(path) || (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]));
    if (path.empty() || !is_long_form(directory) || names_its_own_place) return std::nullopt;
    const bool share = directory.starts_with(long_form_share_prefix);
    const std::string_view prefix = share ? long_form_share_prefix : long_form_prefix;
    // A drive (or Wine's "unix"), or a share's server and name: what ".." never leaves.
    const size_t root_parts = share ? 2 : 1;
    std::vector<std::string_view> parts = parts_of(directory.substr(prefix.size()));
    if (is_separator(path[0])) parts.resize(std::min(parts.size(), root_parts));
    for (const std::string_view part : parts_of(path)) {
        if (part == "..") {
            if (parts.size() > root_parts) parts.pop_back();
        } else if (part != ".") {
            parts.push_back(part);
        }
    }
    std::string full(prefix);
    for (const std::string_view part : parts) full.append(part).push_back('\\');
    const bool ends_in_a_name = parts.size() > root_parts && !is_separator(path.back());
    if (ends_in_a_name) full.pop_back();
    return full;
}

std::string qz_fname_edit(std::string_view name, std::optional<std::string_view> directory, std::string_view extension,
                          NameEdit edit) {
    std::string path = directory ? join_path(*directory, base_name(name)) : std::string(name);
    if (edit == NameEdit::directory_only) return std::string(directory_part(path));

    const size_t old_extension = dotted_extension(path).size();
    if (edit == NameEdit::strip_extension || edit == NameEdit::replace_extension) {
        path.resize(path.size() - old_extension);
    }
    if (extension.starts_with('.')) extension.remove_prefix(1);
    const bool adds =
        edit == NameEdit::replace_extension || (edit == NameEdit::default_extension && old_extension == 0);
    if (adds && !extension.empty()) path.append(".").append(extension);
    return path;
}

}  // namespace kov
