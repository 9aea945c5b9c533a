#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "mswin/gdi/text.h"

namespace kov {

// Sends a message whose lParam is a text: as wide text when there is an output code page.
inline LRESULT wc_send_text(HWND window, UINT message, WPARAM wparam, std::string_view text) {
    if (const UINT code_page = mw_text_code_page())
        return SendMessageW(window, message, wparam, LPARAM(mw_multibyte_to_wide(code_page, text).c_str()));
    return SendMessageA(window, message, wparam, LPARAM(std::string(text).c_str()));
}

}  // namespace kov
