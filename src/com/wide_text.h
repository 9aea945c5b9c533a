// Text between the run-time's 8-bit code page and the 16-bit characters of COM, through two growing buffers, one for
// each direction: a result stays valid until the next conversion in the same direction.
#pragma once

#include <string_view>

namespace kov {

#ifdef _WIN32
using ComWideChar = wchar_t;
#else
using ComWideChar = char16_t;
#endif

// The text as a BSTR in layout: its length in bytes stands in the four bytes before the characters, and a null
// character follows them. Not to be freed; a copy is needed where COM takes ownership.
const ComWideChar* com_ansi_to_wide(std::string_view text);
// The text of `length` characters in the ANSI code page; characters it lacks become '?'.
std::string_view com_wide_to_ansi(const ComWideChar* text, std::size_t length);

}  // namespace kov
