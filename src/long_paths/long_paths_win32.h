// The names by which the system's wide calls reach a file whatever the length of its path. The narrow calls refuse a
// path longer than the usual form takes (MAX_PATH), even one written in the long form.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kov {

// `path`, in the code page's characters, for a wide call: as written where the usual form takes it; otherwise in the
// long form, which names the file exactly as written, so the path is made full first (its folder's separators the
// system's own, "." and ".." taken away). A path written in the long form keeps it.
std::wstring system_path(std::string_view path);
// The path that a wide call answered when asked with system_path(asked), in the code page's characters: without the
// long form's prefix where `asked` was not written in it and the path has a drive or a share.
std::string path_as_asked(std::wstring_view answer, std::string_view asked);

// The answer of a wide call that, asked with no room, answers the room that its answer takes; none where it fails.
// `call` is given the room and its size in characters, and answers the length of what it wrote.
std::optional<std::wstring> sized_answer(const std::function<DWORD(wchar_t*, DWORD)>& call);

// Texts between the code page and the wide calls; '?' for each character that the code page lacks.
std::wstring wide_text(std::string_view text);
std::string code_page_text(std::wstring_view wide);

}  // namespace kov
