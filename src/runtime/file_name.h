// File names as texts. Both '\' and '/' separate directories; nothing here touches the disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kov {

#ifdef _WIN32
inline constexpr char directory_separator = '\\';
#else
inline constexpr char directory_separator = '/';
#endif

// Up to and including the last separator or the drive's colon; empty when there is none.
std::string_view directory_part(std::string_view path);
// What follows the directory part.
std::string_view base_name(std::string_view path);
// Without its dot; empty when there is none.
std::string_view extension_of(std::string_view path);
bool is_absolute_path(std::string_view path);
std::string join_path(std::string_view directory, std::string_view name);

// The long form names a file exactly as written, beyond the usual length: \\?\C:\..., \\?\UNC\server\share\...,
// and under Wine \\?\unix\... for a host folder that no drive shows.
inline constexpr std::string_view long_form_prefix = "\\\\?\\", long_form_share_prefix = "\\\\?\\UNC\\";
bool is_long_form(std::string_view path);
// `path` as the current folder `directory` names it when that folder is in the long form, its prefix kept whole and
// "." and ".." taken away as the system would (never above the drive or share); nothing when the folder is not in the
// long form or the path does not depend on it (it names a drive or a share).
std::optional<std::string> full_path_in_long_form(std::string_view directory, std::string_view path);

enum class NameEdit { none, strip_extension, replace_extension, default_extension, directory_only };

// Edits a file name. A directory replaces the name's own (an empty one drops it). The extension may be given with
// or without its dot; an empty one adds nothing.
std::string qz_fname_edit(std::string_view name, std::optional<std::string_view> directory, std::string_view extension,
                          NameEdit edit);

inline std::string with_default_extension(std::string_view name, std::string_view extension) {
    return qz_fname_edit(name, std::nullopt, extension, NameEdit::default_extension);
}

}  // namespace kov
