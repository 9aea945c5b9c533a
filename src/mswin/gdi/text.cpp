#include "mswin/gdi/text.h"

#include <kov/properties.h>

#include "mswin/gdi/handles.h"
#include "objects/application.h"

namespace kov {
namespace {

constexpr UINT central_european_code_page = 1250;
constexpr UINT western_code_page = 1252;

int length_of(const auto& text) { return static_cast<int>(text.size()); }

// Calls `narrow` or `wide` with the characters and their number.
template <typename Narrow, typename Wide>
auto in_output_code_page(std::string_view text, Narrow narrow, Wide wide) {
    const UINT code_page = mw_text_code_page();
    if (code_page == 0) return narrow(text.empty() ? "" : text.data(), length_of(text));
    const std::wstring converted = mw_multibyte_to_wide(code_page, text);
    return wide(converted.c_str(), length_of(converted));
}

SIZE tabbed_extent(HDC dc, std::string_view text, int tab_width) {
    const DWORD extent = in_output_code_page(
        text, [&](const char* chars, int count) { return GetTabbedTextExtentA(dc, chars, count, 1, &tab_width); },
        [&](const wchar_t* chars, int count) { return GetTabbedTextExtentW(dc, chars, count, 1, &tab_width); });
    return {LOWORD(extent), HIWORD(extent)};
}

}  // namespace

UINT mw_text_code_page() {
    const int setting = application().display_code_page;
    const UINT code_page = setting == PV_WINDOWS_1250   ? central_european_code_page
                           : setting == PV_WINDOWS_1252 ? western_code_page
                                                        : 0;
    return code_page == 0 || code_page == GetACP() ? 0 : code_page;
}

std::wstring mw_multibyte_to_wide(UINT code_page, std::string_view text) {
    std::wstring wide(text.size(), L'\0');  // no character gives more units than it has bytes
    wide.resize(MultiByteToWideChar(code_page, 0, text.data(), length_of(text), wide.data(), length_of(wide)));
    return wide;
}

SIZE mw_text_extent(HDC dc, std::string_view text, TextStyle style) {
    const SelectedObject font(dc, style.font);
    if (style.tab_width != 0) return tabbed_extent(dc, text, style.tab_width);

    SIZE extent{};
    in_output_code_page(
        text, [&](const char* chars, int count) { return GetTextExtentPointA(dc, chars, count, &extent); },
        [&](const wchar_t* chars, int count) { return GetTextExtentPointW(dc, chars, count, &extent); });
    return extent;
}

int mw_text_index_at_x(HDC dc, int x, std::string_view text, int tab_width) {
    if (x < 1) return 0;
    struct Boundary {
        int index;
        int x;
    };
    const auto boundary_at = [&](int index) {
        return Boundary{index,
                        static_cast<int>(mw_text_extent(dc, text.substr(0, index), {.tab_width = tab_width}).cx)};
    };

    Boundary low{0, 0};
    Boundary high = boundary_at(length_of(text));
    while (x < high.x && low.index + 1 < high.index) {
        const Boundary middle = boundary_at((low.index + high.index) / 2);
        (middle.x < x ? low : high) = middle;
    }
    return x - low.x < high.x - x ? low.index : high.index;
}

void mw_window_set_text(HWND window, std::string_view text) {
    in_output_code_page(
        text, [=](const char* chars, int count) { return SetWindowTextA(window, std::string(chars, count).c_str()); },
        [=](const wchar_t* chars, int /*count*/) { return SetWindowTextW(window, chars); });
}

int mw_draw_text(HDC dc, std::string_view text, RECT& rect, UINT format) {
    return in_output_code_page(
        text, [&](const char* chars, int count) { return DrawTextA(dc, chars, count, &rect, format); },
        [&](const wchar_t* chars, int count) { return DrawTextW(dc, chars, count, &rect, format); });
}

void mw_text_out(HDC dc, POINT at, std::string_view text, UINT options, const RECT* rect) {
    in_output_code_page(
        text,
        [=](const char* chars, int count) { return ExtTextOutA(dc, at.x, at.y, options, rect, chars, count, nullptr); },
        [=](const wchar_t* chars, int count) {
            return ExtTextOutW(dc, at.x, at.y, options, rect, chars, count, nullptr);
        });
}

void mw_fill_rect_bkcolor(HDC dc, const RECT& rect) { ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr); }

std::string mw_label_mnemonic(std::string_view label, int mnemonic) {
    std::string marked;
    for (int index = 0; index < length_of(label); ++index) {
        if (label[index] == '&' || index == mnemonic) marked += '&';
        marked += label[index];
    }
    return marked;
}

std::string_view mw_text_trim(std::string_view text, Trim trim) {
    while (text.size() > 1 && text.ends_with(' ')) text.remove_suffix(1);
    while (trim == Trim::both_ends && text.starts_with(' ')) text.remove_prefix(1);
    return text;
}

}  // namespace kov
