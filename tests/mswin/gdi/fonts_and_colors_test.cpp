#include <gmock/gmock.h>

#include <kov/properties.h>

#include "mswin/gdi/colors.h"
#include "mswin/gdi/cursors.h"
#include "mswin/gdi/fonts.h"
#include "mswin/gdi/handles.h"
#include "mswin/gdi/icons.h"
#include "mswin/gdi/text.h"
#include "objects/application.h"
#include "objects/fonts.h"
#include "px/fields/field.h"
#include "px/forms/form.h"
#include "px/setup.h"
#include "runtime/scope_guard.h"
#include "support/windows/picture.h"

namespace kov {
namespace {

constexpr const char* face = "Tahoma";

std::string font_text(const char* suffixes) { return face + std::string(suffixes); }

LOGFONTA description_of(const Font& font) {
    LOGFONTA description{};
    GetObjectA(font.get(), sizeof description, &description);
    return description;
}

TEST(Fonts, AreSharedAndDeletedOnlyWhenUnusedAtAPurge) {
    Font font = mw_font_named(font_text("-12-bold"));
    const HFONT handle = font.get();
    EXPECT_EQ(mw_font_named(font_text("-bold-12.5")).get(), handle);
    EXPECT_EQ(description_of(font).lfHeight, -GetDeviceCaps(mw_display_ic(), LOGPIXELSY) * 12 / 72);
    EXPECT_EQ(description_of(font).lfWeight, FW_BOLD);
    EXPECT_GT(font.metrics().widest, font.metrics().average_width);
    EXPECT_GT(font.metrics().height, mw_font_named(font_text("-8")).metrics().height);

    mw_gdi_cache_purge();
    EXPECT_EQ(GetObjectType(handle), DWORD{OBJ_FONT});
    font = {};
    mw_gdi_cache_purge();
    EXPECT_EQ(GetObjectType(handle), 0u);

    EXPECT_FALSE(mw_font_named("No Such Face-10"));
    EXPECT_FALSE(mw_font_named(std::string(1000, 'x')));
}

TEST(Fonts, AnObjectFallsBackOnItsFormAndThenTheApplication) {
    px_form_rec form;
    px_array_rec array;
    array.form = &form;
    array.memo.font = "No Such Face";
    const ScopeExit restore([] {
        px_globals().font_aliases.erase("large");
        mw_set_default_font({});
    });
    EXPECT_EQ(mw_object_font(array).get(), GetStockObject(DEFAULT_GUI_FONT));
    mw_set_default_font("system_font");
    EXPECT_EQ(mw_object_font(array).get(), GetStockObject(SYSTEM_FONT));
    px_globals().font_aliases["large"] = font_text("-20");
    mw_set_default_font("large");
    EXPECT_EQ(mw_default_font_text(), font_text("-20"));

    form.memo.font = font_text("-italic");
    EXPECT_TRUE(description_of(mw_object_font(array)).lfItalic);
    array.memo.font = font_text("-underline");
    EXPECT_TRUE(description_of(mw_object_font(array)).lfUnderline);
}

TEST(Fonts, RecordsAreCompletedAndListed) {
    screen_font_rec plain;
    mw_font_normalise(0, plain);
    EXPECT_EQ(plain.text, "");
    screen_font_rec bold;
    bold.bold = true;
    mw_font_normalise(0, bold);
    const LOGFONTA description = description_of(mw_font_named(bold.text));
    EXPECT_EQ(description.lfWeight, FW_BOLD);
    EXPECT_STREQ(description.lfFaceName, description_of(mw_default_font()).lfFaceName);

    FontListing listing;
    mw_font_enumerate(listing);
    EXPECT_THAT(listing.fonts, testing::Contains(testing::Field(&screen_font_rec::face, face)));
    plain.text = face;
    listing.sizes_of = &plain;
    EXPECT_EQ(mw_font_enumerate(listing), 0) << "a scalable face";
}

TEST(Colors, TextsGiveValuesAndBrushes) {
    EXPECT_EQ(mw_color_of_text("ButtonFace"), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(mw_color_of_text("buttonface"), std::nullopt);

    px_form_rec form;
    px_color_rec colors{.foreground = "10/20/30", .background = "", .flags = {}};
    EXPECT_EQ(mw_color_resolve(colors, ColorSide::background, form), std::nullopt);
    colors.flags = ColorFlag::screen_background;
    EXPECT_EQ(mw_color_resolve(colors, ColorSide::background, form), GetSysColor(COLOR_WINDOW));

    EXPECT_EQ(mw_palette_create(), px_not_applicable);
    const color_pair_rec pair(mw_color_resolve(colors, ColorSide::foreground, form));
    const RECT rect{0, 0, 2, 2};
    EXPECT_EQ(
        test::Picture::drawn(2, 2, [&](HDC dc) { FillRect(dc, &rect, pair.solid_brush()); }).count(RGB(10, 20, 30)), 4);
    EXPECT_EQ(color_pair_rec().exact_brush(), GetStockObject(NULL_BRUSH));
}

TEST(Text, IsMeasuredAndHit) {
    const WindowDc dc(nullptr);
    const SelectedObject font(dc, GetStockObject(ANSI_FIXED_FONT));
    const int cell = mw_text_extent(dc, "x").cx;
    EXPECT_EQ(mw_text_extent(dc, "a\tb", {.tab_width = 5 * cell}).cx, 6 * cell);
    const std::pair<int, int> cases[] = {
        {0, 0}, {2 * cell + 1, 2}, {2 * cell + (cell + 1) / 2, 3}, {3 * cell, 3}, {999, 6}};
    for (const auto& [x, index] : cases) EXPECT_EQ(mw_text_index_at_x(dc, x, "abcdef"), index) << x;
    EXPECT_EQ(mw_text_index_at_x(dc, 5, ""), 0);

    EXPECT_EQ(mw_label_mnemonic("Save & Exit", 0), "&Save && Exit");
    EXPECT_EQ(mw_text_trim("  ab  ", Trim::trailing), "  ab");
    EXPECT_EQ(mw_text_trim("   ", Trim::trailing), " ");
    EXPECT_EQ(mw_text_trim("   ", Trim::both_ends), "");
}

TEST(Text, OfAnyLengthGoesThroughTheOutputCodePage) {
    const HWND window = CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    application().display_code_page = PV_WINDOWS_1250;
    mw_window_set_text(window, std::string(600, '\xE8'));
    wchar_t text[700];
    EXPECT_EQ(std::wstring(text, GetWindowTextW(window, text, 700)), std::wstring(600, L'\u010D'));
}

TEST(Cursors, HelpOverridesBusyAndBusyTheWindowsOwn) {
    EXPECT_FALSE(mw_cursor_override());
    EXPECT_EQ(mw_busy_cursor(1), 0);
    EXPECT_EQ(mw_busy_cursor(-1), 1);
    mw_help_cursor(true);
    EXPECT_NE(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
    mw_help_cursor(false);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
    EXPECT_EQ(mw_busy_cursor(0), 1);

    EXPECT_EQ(mw_form_cursor("IDC_HAND", nullptr), LoadCursorA(nullptr, IDC_HAND));
    EXPECT_EQ(mw_form_cursor("idc_hand", nullptr), nullptr);
}

TEST(Icons, AnIconNameClearedGoesBackToTheStandardIcon) {
    const HWND window = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    FormIcon icon;
    icon.mw_form_icon(window, "IDI_WINLOGO");
    EXPECT_NE(icon.mw_window_icon(), LoadIconA(nullptr, IDI_APPLICATION));
    icon.mw_form_icon(window, "No such icon");
    EXPECT_NE(icon.mw_window_icon(), LoadIconA(nullptr, IDI_APPLICATION)) << "a name that cannot be had keeps it";
    icon.mw_form_icon(window, "");
    EXPECT_EQ(icon.mw_window_icon(), LoadIconA(nullptr, IDI_APPLICATION));
    DestroyWindow(window);
}

}  // namespace
}  // namespace kov
