#include "rw_windows/gui_hook.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include <kov/presentation.h>
#include <kov/properties.h>
#include <kov/report.h>
#include <kov/system.h>

#include "mswin/boundary.h"
#include "mswin/gdi/fonts.h"
#include "mswin/gdi/gdi_cache.h"
#include "mswin/ini.h"
#include "objects/font_handles.h"
#include "runtime/boundary.h"
#include "rw/drivers/driver.h"
#include "rw/drivers/drivers.h"
#include "rw/output/page_spec.h"
#include "rw/viewer/graphic_presenter.h"
#include "rw_windows/picture_ops.h"
#include "rw_windows/printer_driver.h"
#include "widgets/labels/static_caption.h"

namespace kov {
namespace {

constexpr const char* printer_driver_name = "windows";
constexpr const char* resource_library_name = "rwres32.dll";
constexpr const char* runreport_options_key = "RunreportOptions";

int resolution(void* data, int capability) {
    if (data) *static_cast<double*>(data) = GetDeviceCaps(mw_display_ic(), capability) / double{rw_twips_per_inch};
    return 0;
}

// The extent of a text in the font's own face and size, in twips. A font text without a size is measured at the
// face's default height and counted at four fifths of it, as report cells of such fonts have always been laid out.
// The width is the one the text's label takes on the page (where the face draws the letters farther than it measures
// them, as small sizes can, the drawing's), so that a text placed by its right end ends there.
int text_extent(const FontHandle* font, rw_text_extent_rec* extent) {
    if (!font || !extent || !extent->text || extent->length < 0) return 0;
    int unused = 0;
    std::string font_text;
    if (scr_font_get(*font, FontAttribute::text, unused, font_text) != 0) return 0;
    const std::optional<LOGFONTA> description = mw_font_from_spec(font_text);
    if (!description) return 0;
    const Font acquired = mw_font_acquire(*description);
    if (!acquired) return 0;

    const HDC dc = mw_display_ic();
    const HGDIOBJ previous = SelectObject(dc, acquired.get());
    SIZE size{};
    const BOOL measured = GetTextExtentPoint32A(dc, extent->text, extent->length, &size);
    SelectObject(dc, previous);
    if (!measured) return 0;
    size.cx = wc_text_label_width(acquired.get(), std::string_view(extent->text, extent->length), size.cx);

    extent->width = MulDiv(size.cx, rw_twips_per_inch, GetDeviceCaps(dc, LOGPIXELSX));
    extent->height = MulDiv(size.cy, rw_twips_per_inch, GetDeviceCaps(dc, LOGPIXELSY));
    if (description->lfHeight == 0) extent->height = extent->height * 8 / 10;
    return 0;
}

int print_dialog(rw_print_request_rec* request) {
    if (!request) return 0;
    const std::vector<std::string> names = rw_driver_names();
    if (std::find(names.begin(), names.end(), printer_driver_name) == names.end()) return 0;
    const rw_driver_entry driver = rw_driver_find(printer_driver_name);
    if (request->flags & rw_print_flag::defaults) request->driver = printer_driver_name;
    const int operation = request->flags & rw_print_flag::release ? rw_printer_release_operation
                          : request->flags & rw_print_flag::copy  ? rw_printer_copy_operation
                                                                  : rw_printer_dialog_operation;
    return driver(nullptr, operation, request);
}

// The report writer's resources are optional: a program without them runs on.
int load_resource_library() {
    sm_slib_load(resource_library_name);
    return 0;
}

int register_drivers() {
    const std::string options = mw_ini_get(ini_options, runreport_options_key);
    if (!options.empty()) sm_prop_set_str(sm_prop_id_app(), PR_RW_RUNREPORT_OPTIONS, options.c_str());
    rw_driver_register(printer_driver_name, rw_windows_printer_driver);
    rw_driver_register("default", rw_windows_printer_driver);
    rw_driver_register("clipboard", rw_windows_clipboard_driver);
    return 0;
}

int dispatch(GuiOp op, void* arg, void* data) {
    switch (op) {
        case GuiOp::resolution_x: return resolution(data, LOGPIXELSX);
        case GuiOp::resolution_y: return resolution(data, LOGPIXELSY);
        case GuiOp::text_extent:
            return text_extent(static_cast<const FontHandle*>(arg), static_cast<rw_text_extent_rec*>(data));
        case GuiOp::picture_load: return rw_gui_picture_load(static_cast<rw_picture_arg*>(data));
        case GuiOp::picture_write: return rw_gui_picture_write(static_cast<rw_picture_arg*>(data));
        case GuiOp::picture_read: return rw_gui_picture_read(static_cast<rw_picture_arg*>(data));
        case GuiOp::picture_bmp: return rw_gui_picture_bmp(static_cast<rw_picture_arg*>(data));
        case GuiOp::picture_grey: return rw_gui_picture_grey(static_cast<rw_picture_arg*>(data));
        case GuiOp::picture_release: return rw_gui_picture_release(static_cast<rw_picture_rec*>(data));
        case GuiOp::picture_raw: return rw_gui_picture_raw(static_cast<rw_picture_rec*>(data));
        case GuiOp::print_dialog: return print_dialog(static_cast<rw_print_request_rec*>(data));
        case GuiOp::resource_library: return load_resource_library();
        case GuiOp::register_drivers: return register_drivers();
        // Ops 11, 12 and 14 are reserved hook points.
        default: return 0;
    }
}

}  // namespace

int rw_windows_gui_hook(GuiOp op, void* arg, void* data) {
    return mw_within_boundary([&] { return dispatch(op, arg, data); }, 0);
}

}  // namespace kov

KOV_API int sm_rw_gui_init(void) try {
    kov::rw_gui_hook = kov::rw_windows_gui_hook;
    kov::rw_view_hook = kov::rw_graphic_presenter;
    kov::rw_cell_position = sm_translatecoords;
    kov::rw_call_gui(kov::GuiOp::resource_library);
    return 0;
}
KOV_BOUNDARY(0)
