// Measuring and showing text. With an output code page (the property display_codepage) it reaches Windows as wide text.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace kov {

// 0 when none is set, or when it is the system's own.
UINT mw_text_code_page();
std::wstring mw_multibyte_to_wide(UINT code_page, std::string_view text);

struct TextStyle {
    HFONT font = nullptr;  // null: the one that is selected
    int tab_width = 0;     // pixels; 0: tabs are not expanded
};
SIZE mw_text_extent(HDC dc, std::string_view text, TextStyle style = {});
// The character boundary nearest to `x` pixels from the start of the text; the later one of two equally near.
int mw_text_index_at_x(HDC dc, int x, std::string_view text, int tab_width = 0);

void mw_window_set_text(HWND window, std::string_view text);
// DrawText and ExtTextOut.
int mw_draw_text(HDC dc, std::string_view text, RECT& rect, UINT format);
void mw_text_out(HDC dc, POINT at, std::string_view text, UINT options = 0, const RECT* rect = nullptr);
void mw_fill_rect_bkcolor(HDC dc, const RECT& rect);

// The label as a control takes it: every '&' doubled, and one put before the character at `mnemonic` (from 0).
std::string mw_label_mnemonic(std::string_view label, int mnemonic);

enum class Trim { trailing, both_ends };
// A text of blanks keeps its first one unless both ends are trimmed.
std::string_view mw_text_trim(std::string_view text, Trim trim);

}  // namespace kov
