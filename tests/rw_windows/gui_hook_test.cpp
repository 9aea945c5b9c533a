#include "rw_windows/gui_hook.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <kov/report.h>

#include "mswin/context.h"
#include "mswin/gdi/fonts.h"
#include "mswin/gdi/gdi_cache.h"
#include "objects/font_handles.h"
#include "rw/drivers/driver.h"
#include "rw/drivers/drivers.h"
#include "rw/engine/settings.h"
#include "rw/properties/report_properties.h"
#include "support/scratch_directory.h"

namespace kov {
namespace {

int call(GuiOp op, void* arg, void* data) { return rw_windows_gui_hook(op, arg, data); }

TEST(GuiHook, ResolutionIsTheDisplaysPixelsPerTwip) {
    double x = 0;
    double y = 0;
    EXPECT_EQ(call(GuiOp::resolution_x, nullptr, &x), 0);
    EXPECT_EQ(call(GuiOp::resolution_y, nullptr, &y), 0);
    EXPECT_DOUBLE_EQ(x, GetDeviceCaps(mw_display_ic(), LOGPIXELSX) / 1440.0);
    EXPECT_DOUBLE_EQ(y, GetDeviceCaps(mw_display_ic(), LOGPIXELSY) / 1440.0);
}

FontHandle font_of(const char* text) {
    const FontHandle font = scr_font_new();
    scr_font_set(font, FontAttribute::text, 0, text);
    return font;
}

rw_text_extent_rec measure(FontHandle font, std::string_view text) {
    rw_text_extent_rec extent{text.data(), static_cast<int32_t>(text.size()), -7, -7};
    EXPECT_EQ(call(GuiOp::text_extent, &font, &extent), 0);
    return extent;
}

// The extent GDI gives for the text in the font the text names, in twips.
SIZE twips_of(const char* font_text, std::string_view text) {
    const Font font = mw_font_acquire(*mw_font_from_spec(font_text));
    const HDC dc = mw_display_ic();
    const HGDIOBJ previous = SelectObject(dc, font.get());
    SIZE size{};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    SelectObject(dc, previous);
    return {MulDiv(size.cx, 1440, GetDeviceCaps(dc, LOGPIXELSX)), MulDiv(size.cy, 1440, GetDeviceCaps(dc, LOGPIXELSY))};
}

TEST(GuiHook, TextIsMeasuredInItsFontAndASizelessFontCountsFourFifthsOfItsHeight) {
    const rw_text_extent_rec sized = measure(font_of("Tahoma-12"), "Invoice 1042");
    const SIZE expected = twips_of("Tahoma-12", "Invoice 1042");
    EXPECT_EQ(sized.width, expected.cx);
    EXPECT_EQ(sized.height, expected.cy);
    EXPECT_GT(measure(font_of("Tahoma-24"), "Invoice 1042").width, sized.width);
    EXPECT_LT(measure(font_of("Tahoma-12"), "Invoice").width, sized.width) << "only `length` characters count";

    const rw_text_extent_rec sizeless = measure(font_of("Tahoma"), "Total");
    EXPECT_EQ(sizeless.width, twips_of("Tahoma", "Total").cx);
    EXPECT_EQ(sizeless.height, twips_of("Tahoma", "Total").cy * 8 / 10);
}

// At a small size the face draws this word farther than it measures them, and a label is as wide as the drawing;
// a text with a tab or a line break the label draws as the control does, at its measure, and the report lays it out
// at the same width.
TEST(GuiHook, ATextIsAsWideAsItsLabelWithATabOrLineBreakAtItsMeasure) {
    const char* font = "Tahoma-6";
    ASSERT_GT(measure(font_of(font), "Amount").width, twips_of(font, "Amount").cx);
    for (const std::string_view text : {"Amount\t", "Amount\n"})
        EXPECT_EQ(measure(font_of(font), text).width, twips_of(font, text).cx) << text;
}

TEST(GuiHook, AFontThatCannotBeMadeLeavesTheEstimate) {
    for (const FontHandle font : {font_of("No Such Face-10"), font_of(""), FontHandle{987654}}) {
        const rw_text_extent_rec extent = measure(font, "Total");
        EXPECT_EQ(extent.width, -7);
        EXPECT_EQ(extent.height, -7);
    }
    rw_text_extent_rec extent{"x", 1, -7, -7};
    EXPECT_EQ(call(GuiOp::text_extent, nullptr, &extent), 0);
    EXPECT_EQ(extent.width, -7);
}

TEST(GuiHook, TheRunReportOptionsOfTheIniFileBecomeEveryRunsDefaults) {
    const test::ScratchDirectory directory;
    rw_properties_install();
    mw_context().ini_file = std::filesystem::absolute("app.ini").string();

    rw_settings.runreport_options = "kept";
    directory.write("app.ini", "[Corvane Options]\nRunreportOptions=\n");
    EXPECT_EQ(call(GuiOp::register_drivers, nullptr, nullptr), 0);
    EXPECT_EQ(rw_settings.runreport_options, "kept") << "an empty value changes nothing";

    directory.write("app.ini", "[Corvane Options]\nRunreportOptions=nowarnings lines=50\n");
    EXPECT_EQ(call(GuiOp::register_drivers, nullptr, nullptr), 0);
    EXPECT_EQ(rw_settings.runreport_options, "nowarnings lines=50");
    rw_settings.runreport_options.reset();
}

// What the printer driver was last asked.
int printer_operation = 0;
rw_print_request_rec* printer_request = nullptr;

int recording_printer(rw_device_rec* device, int operation, void* argument) {
    EXPECT_EQ(device, nullptr);
    printer_operation = operation;
    printer_request = static_cast<rw_print_request_rec*>(argument);
    return 7;
}

TEST(GuiHook, ThePrintDialogIsTheWindowsDriversAndWithoutItNothingHappens) {
    rw_driver_list_init();
    rw_print_request_rec request;
    request.flags = rw_print_flag::defaults;
    EXPECT_EQ(call(GuiOp::print_dialog, nullptr, &request), 0);
    EXPECT_EQ(request.driver, "") << "no windows driver";

    rw_driver_register("windows", recording_printer);
    EXPECT_EQ(call(GuiOp::print_dialog, nullptr, nullptr), 0);
    EXPECT_EQ(printer_request, nullptr);

    struct Case {
        int32_t flags;
        int operation;
        const char* driver;
    };
    for (const Case& c : {Case{0, -1, ""}, Case{rw_print_flag::setup, -1, ""},
                          Case{rw_print_flag::defaults, -1, "windows"}, Case{rw_print_flag::release, -2, ""}}) {
        rw_print_request_rec asked;
        asked.flags = c.flags;
        EXPECT_EQ(call(GuiOp::print_dialog, nullptr, &asked), 7) << c.flags;
        EXPECT_EQ(printer_operation, c.operation) << c.flags;
        EXPECT_EQ(printer_request, &asked);
        EXPECT_EQ(asked.driver, c.driver) << c.flags;
    }
    rw_driver_list_init();
}

TEST(GuiHook, InitialisingFillsTheSlotAndReservedOperationsDoNothing) {
    EXPECT_EQ(sm_rw_gui_init(), 0) << "without its resource library";
    EXPECT_EQ(rw_gui_hook, &rw_windows_gui_hook);
    for (const GuiOp op : {GuiOp::picture_geometry, GuiOp::presenter_closed, GuiOp::page_setup, GuiOp{99}})
        EXPECT_EQ(rw_call_gui(op), 0);
    rw_gui_hook = nullptr;
}

}  // namespace
}  // namespace kov
