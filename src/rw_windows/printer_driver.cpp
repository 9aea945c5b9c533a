#include "rw_windows/printer_driver.h"

#include <windows.h>

#include <commdlg.h>
#include <dlgs.h>
#include <winspool.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <kov/properties.h>
#include <kov/report.h>
#include <kov/status_line.h>

#include "mswin/context.h"
#include "mswin/gdi/handles.h"
#include "mswin/gdi/modal_guard.h"
#include "mswin/input/message_loop.h"
#include "mswin/pictures/picture.h"
#include "mswin/services/status_times.h"
#include "objects/color_map.h"
#include "runtime/files.h"
#include "runtime/scope_guard.h"
#include "rw/drivers/driver.h"
#include "rw/errors/errors.h"
#include "rw/gui_hooks.h"
#include "rw/output/device.h"
#include "rw/output/item_geometry.h"
#include "rw/output/page_spec.h"
#include "rw/output/progress_window.h"
#include "rw/output/raise.h"
#include "rw/pictures/pictures.h"
#include "rw/viewer/device_mode.h"
#include "rw/viewer/print_commands.h"
#include "rw/viewer/print_settings.h"
#include "rw_windows/kept_job.h"
#include "rw_windows/printer_calls.h"
#include "screen/keys/key_reader.h"
#include "screen/windows/screen_hold.h"

namespace kov {

rw_printer_calls& rw_printer_calls_in_use() {
    static rw_printer_calls calls;
    return calls;
}

namespace {

const rw_printer_calls& gdi() { return rw_printer_calls_in_use(); }

constexpr const char* default_document_name = "Thalven Report Output";
constexpr const char* progress_label = "Windows";
constexpr const char* file_port = "FILE";
constexpr size_t printer_name_length = 80;
constexpr size_t face_name_length = 31;
constexpr int placeable_header = 22;
constexpr int32_t largest_metafile_extent = 32767;
constexpr int clipboard_attempts = 10;
// The room of each name in the printer's list of its paper bins, which a name that fills it ends without a zero.
constexpr size_t bin_name_room = 24;
// A job into a file is followed in its printer's queue at this pace; it is given up when nothing there moves for the
// calls' job_stall_ms, or their job_printing_stall_ms while the job that prints says it prints unhindered.
constexpr DWORD job_poll_ms = 50;
// A wait that lasts this long shows the run's progress window again, which does not flash up for a queue that prints
// at once.
constexpr DWORD progress_shown_after_ms = 500;
constexpr DWORD job_failure_states = JOB_STATUS_ERROR | JOB_STATUS_DELETING | JOB_STATUS_DELETED | JOB_STATUS_OFFLINE |
                                     JOB_STATUS_PAPEROUT | JOB_STATUS_USER_INTERVENTION | JOB_STATUS_BLOCKED_DEVQ;
// A job that says it prints is held up with any of these: stopped by the user or the queue, or still being written by
// its program, which takes its own time.
constexpr DWORD job_held_states = job_failure_states | JOB_STATUS_PAUSED | JOB_STATUS_RESTART | JOB_STATUS_SPOOLING;
// A printer that says any of these prints nothing meanwhile, whatever its job says.
constexpr DWORD printer_held_states =
    PRINTER_STATUS_PAUSED | PRINTER_STATUS_ERROR | PRINTER_STATUS_PENDING_DELETION | PRINTER_STATUS_PAPER_JAM |
    PRINTER_STATUS_PAPER_OUT | PRINTER_STATUS_MANUAL_FEED | PRINTER_STATUS_PAPER_PROBLEM | PRINTER_STATUS_OFFLINE |
    PRINTER_STATUS_NOT_AVAILABLE | PRINTER_STATUS_NO_TONER | PRINTER_STATUS_USER_INTERVENTION |
    PRINTER_STATUS_OUT_OF_MEMORY | PRINTER_STATUS_DOOR_OPEN | PRINTER_STATUS_SERVER_UNKNOWN;
// The queue's first job, asked for alone.
constexpr DWORD first_in_queue = 0;
constexpr DWORD one_job = 1;
constexpr DWORD clipboard_retry_pause_ms = 20;
// A metafile picture's suggested size is in hundredths of a millimetre: 2540 to the inch, a twip being 1/1440 inch.
constexpr int64_t hundredth_mm_per_inch = 2540;
constexpr COLORREF black = RGB(0, 0, 0);
constexpr COLORREF white = RGB(255, 255, 255);

// The printer settings kept between print jobs: the printer names and the device mode, global blocks.
struct PrinterHandles {
    HGLOBAL names = nullptr;
    HGLOBAL mode = nullptr;
};

struct FontEntry {
    LOGFONTA description{};
    HFONT font = nullptr;
};

struct MswState : rw_driver_state {
    ~MswState() override { release(); }

    void release() {
        for (FontEntry& entry : fonts)
            if (entry.font) DeleteObject(entry.font);
        fonts.clear();
        if (shares_parent) {
            // A document this device started in its parent's context is the parent's to end or cancel.
            if (parent && document_started) parent->document_started = true;
            return;
        }
        // A job that its close did not end (the program ends under the run) is cancelled: half a report never prints.
        if (dc && document_started) AbortDoc(dc);
        document_started = false;
        if (clipboard && dc) {
            // A clipboard page that its end did not put on the clipboard: its drawing ends as a metafile, which goes.
            if (HMETAFILE unfinished = CloseMetaFile(dc)) DeleteMetaFile(unfinished);
        } else if (dc) {
            DeleteDC(dc);
        }
        dc = nullptr;
        if (mode) GlobalFree(mode);
        if (names) GlobalFree(names);
        mode = names = nullptr;
    }

    rw_device_rec* device = nullptr;
    HDC dc = nullptr;
    HGLOBAL mode = nullptr;
    HGLOBAL names = nullptr;
    bool shares_parent = false;
    MswState* parent = nullptr;
    double origin_x = 0;
    double origin_y = 0;
    rw_placement placement;
    std::vector<rw_item_ptr> waiting;  // the items the placement still points at
    double scale_x = 1;
    double scale_y = 1;
    rw_page_spec layout;
    std::string output;
    std::string printer;     // the name of the printer chosen, which a failure to print on it names
    bool into_file = false;  // the job goes into a file the user named, not to the printer's port
    std::string document_output;
    // A job into a file: the name the system writes it under, beside the file the user named, which it takes the
    // place of only once the job has ended well. Kept by the device whose job it is, not by one that shares it.
    std::optional<FileReplacementName> print_file;
    int job = 0;            // the job's number in the printer's queue, once it is started
    bool job_kept = false;  // a job into a file that its queue was asked to keep once printed, and took that
    // Beside the file, while a kept job is followed, for the next print into the file should this program be killed.
    std::unique_ptr<KeptJobRecord> job_record;
    bool job_failed = false;  // a page or a text of the job failed
    bool document_pending = false;
    bool page_open = false;
    bool document_started = false;
    bool colour_allowed = true;
    bool clipboard = false;
    bool page_spoiled = false;  // a text of the clipboard's page could not be drawn
    std::vector<FontEntry> fonts;
};

// ---- Device modes and global blocks

rw_device_mode read_mode(const DEVMODEA& dm) {
    rw_device_mode mode;
    mode.fields = dm.dmFields;
    mode.orientation = dm.dmOrientation;
    mode.paper_size = dm.dmPaperSize;
    mode.paper_length = dm.dmPaperLength;
    mode.paper_width = dm.dmPaperWidth;
    mode.copies = dm.dmCopies;
    mode.default_source = dm.dmDefaultSource;
    mode.duplex = dm.dmDuplex;
    return mode;
}

void write_mode(const rw_device_mode& mode, DEVMODEA& dm) {
    dm.dmFields = mode.fields;
    dm.dmOrientation = mode.orientation;
    dm.dmPaperSize = mode.paper_size;
    dm.dmPaperLength = mode.paper_length;
    dm.dmPaperWidth = mode.paper_width;
    dm.dmCopies = mode.copies;
    dm.dmDefaultSource = mode.default_source;
    dm.dmDuplex = mode.duplex;
}

// Locks a global block for the scope.
template <typename Type>
class Locked {
public:
    explicit Locked(HGLOBAL block) : block_(block), data_(block ? static_cast<Type*>(GlobalLock(block)) : nullptr) {}
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    ~Locked() {
        if (data_) GlobalUnlock(block_);
    }
    Type* get() const { return data_; }
    Type* operator->() const { return data_; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    HGLOBAL block_;
    Type* data_;
};

HGLOBAL copy_block(HGLOBAL block) {
    if (!block) return nullptr;
    const SIZE_T size = GlobalSize(block);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!copy) return nullptr;
    Locked<char> from(block);
    Locked<char> to(copy);
    if (!from || !to) {
        GlobalFree(copy);
        return nullptr;
    }
    std::memcpy(to.get(), from.get(), size);
    return copy;
}

struct Names {
    std::string driver;
    std::string device;
    std::string port;
};

Names names_of(HGLOBAL block) {
    Names names;
    Locked<DEVNAMES> data(block);
    if (!data) return names;
    const char* base = reinterpret_cast<const char*>(data.get());
    names.driver = base + data->wDriverOffset;
    names.device = base + data->wDeviceOffset;
    names.port = base + data->wOutputOffset;
    return names;
}

// ---- Fonts and drawing

int32_t device_x(const MswState& state, int32_t twips) {
    return static_cast<int32_t>(std::trunc(twips * state.scale_x + state.origin_x));
}
int32_t device_y(const MswState& state, int32_t twips) {
    return static_cast<int32_t>(std::trunc(twips * state.scale_y + state.origin_y));
}

struct CharsetSearch {
    int wanted = 0;
    bool found = false;
};

int CALLBACK note_charset(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM data) try {
    auto* search = reinterpret_cast<CharsetSearch*>(data);
    if (font->lfCharSet != search->wanted) return 1;
    search->found = true;
    return 0;
} catch (...) {
    return 0;
}

int charset_for(HDC dc, const std::string& face) {
    const int wanted = rw_charset_of_code_page(GetACP());
    LOGFONTA probe{};
    probe.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(probe.lfFaceName, face.c_str(), face_name_length);
    CharsetSearch search{wanted};
    EnumFontFamiliesExA(dc, &probe, note_charset, reinterpret_cast<LPARAM>(&search), 0);
    return search.found ? wanted : DEFAULT_CHARSET;
}

// The font of a text, made once for each face, size and style on this device.
HFONT font_for(MswState& state, HDC measuring, const rw_text_data& text) {
    const LONG height = -static_cast<LONG>(std::trunc(text.height * state.scale_y + 0.5));
    const LONG weight = (text.style & rw_style::weight_mask) == rw_style::bold ? FW_BOLD : FW_DONTCARE;
    const BYTE italic = (text.style & rw_style::slant_mask) == rw_style::italic;
    const BYTE underline = (text.style & rw_style::underline_mask) == rw_style::underline;
    std::optional<BYTE> charset;
    for (const FontEntry& entry : state.fonts) {
        const bool same_face = text.font.empty() || text.font == entry.description.lfFaceName;
        if (!same_face || !entry.font) continue;
        if (entry.description.lfHeight == height && entry.description.lfWeight == weight &&
            entry.description.lfItalic == italic && entry.description.lfUnderline == underline)
            return entry.font;
        charset = entry.description.lfCharSet;
    }
    FontEntry entry;
    entry.description.lfHeight = height;
    entry.description.lfWeight = weight;
    entry.description.lfItalic = italic;
    entry.description.lfUnderline = underline;
    entry.description.lfCharSet = charset ? *charset : static_cast<BYTE>(charset_for(measuring, text.font));
    entry.description.lfQuality = PROOF_QUALITY;
    std::strncpy(entry.description.lfFaceName, text.font.c_str(), face_name_length);
    entry.font = CreateFontIndirectA(&entry.description);
    state.fonts.insert(state.fonts.begin(), entry);
    return entry.font;
}

RECT item_rectangle(const MswState& state, const rw_output_item& item, int32_t y) {
    const rw_rect r = rw_item_rect(item);
    const LONG left = device_x(state, r.x);
    const LONG top = device_y(state, y + r.y);
    return {left, top, left + static_cast<LONG>(r.width * state.scale_x),
            top + static_cast<LONG>(r.height * state.scale_y)};
}

// A copy of a text that outlives the driver call, for the placement to draw later.
rw_item_ptr clone_text(const rw_output_item& item, const rw_text_data& text) {
    auto copy = std::make_unique<rw_output_item>();
    copy->flags = item.flags;
    copy->placement = item.placement;
    copy->column = item.column;
    copy->column_shift = item.column_shift;
    copy->width_chars = item.width_chars;
    copy->printed_width = item.printed_width;
    copy->char_width = item.char_width;
    copy->line_height = item.line_height;
    copy->x = item.x;
    copy->y = item.y;
    copy->width = item.width;
    copy->height = item.height;
    copy->data = text;
    if (item.web) copy->web = std::make_unique<rw_web_data_rec>(*item.web);
    return copy;
}

// Draws one placed text in its own font and colours.
bool draw_text(MswState& state, const rw_output_item& item, int32_t x, int32_t y) {
    const rw_text_data* text = item.text();
    if (!text) return true;
    HFONT font = font_for(state, state.dc, *text);
    const HGDIOBJ previous = SelectObject(state.dc, font);
    bool coloured = false;
    bool filled = false;
    if (state.colour_allowed && item.web) {
        const rw_colour& fore = item.web->foreground;
        const rw_colour& back = item.web->background;
        if (fore.set && RGB(fore.red, fore.green, fore.blue) != black) {
            SetTextColor(state.dc, RGB(fore.red, fore.green, fore.blue));
            coloured = true;
        }
        if (back.set && RGB(back.red, back.green, back.blue) != white) {
            const COLORREF colour = RGB(back.red, back.green, back.blue);
            SetBkMode(state.dc, OPAQUE);
            SetBkColor(state.dc, colour);
            filled = true;
            if (sm_prop_get_int(sm_prop_id_app(), PR_RW_REPORT_BGCOLOR_EMPTY) == 1) {
                const RECT area = item_rectangle(state, item, y - rw_item_rect(item).y);
                HBRUSH brush = CreateSolidBrush(colour);
                FillRect(state.dc, &area, brush);
                DeleteObject(brush);
            }
        }
    }
    const int length = std::min<int>(static_cast<int>(text->text.size()), std::max(item.printed_width, 0));
    const bool drawn =
        gdi().text_out(state.dc, device_x(state, x), device_y(state, y), text->text.c_str(), length) != 0;
    SelectObject(state.dc, previous);
    if (coloured) SetTextColor(state.dc, black);
    if (filled) {
        SetBkMode(state.dc, TRANSPARENT);
        SetBkColor(state.dc, white);
    }
    return drawn;
}

// The width of the text's first `length` characters in its font, as `measuring` measures them.
LONG text_extent(MswState& state, HDC measuring, const rw_text_data& text, int length) {
    const SelectedObject font(measuring, font_for(state, measuring, text));
    SIZE extent{};
    GetTextExtentPoint32A(measuring, text.text.c_str(), length, &extent);
    return extent.cx;
}

// How wide the item's text prints, in twips. The clipboard's page has no printer to measure on: the display measures.
int32_t printed_width(MswState& state, const rw_output_item& item, const rw_text_data& text) {
    const int length = std::min<int>(static_cast<int>(text.text.size()), std::max(item.printed_width, 0));
    if (state.mode) return static_cast<int32_t>(text_extent(state, state.dc, text, length) / state.scale_x);
    const WindowDc screen(nullptr);
    SetMapMode(screen, MM_TWIPS);
    return text_extent(state, screen, text, length);
}

bool text_object(MswState& state, const rw_output_item& item, int32_t y) {
    const rw_text_data* text = item.text();
    if (!text) return true;
    const int32_t width = printed_width(state, item, *text);

    state.waiting.push_back(clone_text(item, *text));
    bool drawn = true;
    state.placement.place(*state.waiting.back(), y, width,
                          [&](const rw_output_item& placed, int32_t x, int32_t line_y) {
                              drawn = draw_text(state, placed, x, line_y + rw_item_rect(placed).y) && drawn;
                          });
    return drawn;
}

bool flush_placement(MswState& state) {
    bool drawn = true;
    state.placement.finish([&](const rw_output_item& placed, int32_t x, int32_t line_y) {
        drawn = draw_text(state, placed, x, line_y + rw_item_rect(placed).y) && drawn;
    });
    state.placement = {};
    state.waiting.clear();
    return drawn;
}

void line_object(MswState& state, const rw_output_item& item, int32_t y) {
    rw_item_borders(item, y, [&](int32_t x, int32_t top, int32_t length, bool horizontal) {
        MoveToEx(state.dc, device_x(state, x), device_y(state, top), nullptr);
        if (horizontal)
            LineTo(state.dc, device_x(state, x + length), device_y(state, top));
        else
            LineTo(state.dc, device_x(state, x), device_y(state, top + length));
    });
}

void picture_object(MswState& state, const rw_output_item& item, int32_t y) {
    const rw_picture_data* data = item.picture();
    if (!data || !data->picture || !(data->picture->flags & rw_picture_flag::windows) || !data->picture->gui_picture)
        return;
    mw_picture_draw(state.dc, nullptr, item_rectangle(state, item, y),
                    *static_cast<const picture_rec*>(data->picture->gui_picture));
}

int32_t le16(const std::string& bytes, size_t at) {
    return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

int32_t printable_width(const rw_page_spec& layout) { return std::max(layout.printable_width(), 1); }
int32_t printable_height(const rw_page_spec& layout) { return std::max(layout.printable_length(), 1); }

// The window of a clipboard page's metafile: the printable page in twips, drawn smaller where it would pass the
// sixteen bits of a metafile's coordinates.
double metafile_fit(const rw_page_spec& layout) {
    return std::min(1.0, static_cast<double>(largest_metafile_extent) /
                             std::max(printable_width(layout), printable_height(layout)));
}
SIZE metafile_window(const rw_page_spec& layout) {
    const double fit = metafile_fit(layout);
    return {static_cast<LONG>(printable_width(layout) * fit), static_cast<LONG>(printable_height(layout) * fit)};
}

void graph_object(MswState& state, const rw_output_item& item, int32_t y) {
    const rw_file_data* file = item.file();
    if (!file || file->chart.empty()) return;
    const std::string exported = rw_graph_export(file->chart.path(), 1);
    if (exported.empty()) return;
    const std::optional<std::string> bytes = read_file(exported);
    remove_file(exported);
    if (!bytes || bytes->size() <= placeable_header) return;
    const int32_t left = le16(*bytes, 6), top = le16(*bytes, 8), right = le16(*bytes, 10), bottom = le16(*bytes, 12);
    const int32_t per_inch = le16(*bytes, 14);
    int32_t cx = right - left;
    int32_t cy = bottom - top;
    if (cx <= 0) cx = per_inch * 256;
    if (cy <= 0) cy = per_inch * 192;
    HMETAFILE metafile = SetMetaFileBitsEx(static_cast<UINT>(bytes->size() - placeable_header),
                                           reinterpret_cast<const BYTE*>(bytes->data() + placeable_header));
    if (!metafile) return;
    const RECT area = item_rectangle(state, item, y);
    const int saved = SaveDC(state.dc);
    SetMapMode(state.dc, MM_ANISOTROPIC);
    if (state.mode) {
        SetWindowOrgEx(state.dc, 0, 0, nullptr);
        SetWindowExtEx(state.dc, cx, cy, nullptr);
        SetViewportOrgEx(state.dc, area.left, area.top, nullptr);
        SetViewportExtEx(state.dc, area.right - area.left, area.bottom - area.top, nullptr);
    } else {
        const LONG w = area.right - area.left;
        const LONG h = area.bottom - area.top;
        if (w > 0 && h > 0) {
            SetWindowOrgEx(state.dc, -area.left * cx / w, -area.top * cy / h, nullptr);
            SetWindowExtEx(state.dc, cx, cy, nullptr);
            // The viewport spans the page's window, which a page too long for the metafile's coordinates shrinks.
            const SIZE page = metafile_window(state.layout);
            ScaleViewportExtEx(state.dc, w, std::max<LONG>(page.cx, 1), h, std::max<LONG>(page.cy, 1), nullptr);
        }
    }
    PlayMetaFile(state.dc, metafile);
    RestoreDC(state.dc, saved);
    DeleteMetaFile(metafile);
}

// ---- Choosing the printer

// Says that the printer `name` cannot be printed on: its name on a line of its own, and message 85. No file is the
// matter, whatever a step before left named.
void refuse_printer(std::string_view name) {
    if (!name.empty())
        rw_error_arg_text(ErrorSlot::extra, "Printer: " + std::string(name.substr(0, printer_name_length)));
    rw_error_arg_text(ErrorSlot::file, nullptr);
    rw_output_raise(rw_error(ErrorContext::file, RwMessage::cannot_open_printer));
}

// The device whose job a device draws in: its parent's, when it shares the parent's printer.
MswState& job_owner(MswState& state) { return state.shares_parent && state.parent ? *state.parent : state; }

// Says, once, that the job cannot go on: on the printer, with its name; into a file, that the file could not be
// written, naming it (also one the user named when the job began, which the output layer never heard of).
void refuse_job(MswState& state) {
    job_owner(state).job_failed = true;
    if (rw_output_stopping()) return;
    if (state.into_file)
        rw_output_raise(rw_error(ErrorContext::file, RwMessage::write_error), ErrorSlot::file, state.document_output);
    else
        refuse_printer(state.printer);
}

void fill_layout_defaults(MswState& state) {
    auto& layout = const_cast<rw_page_spec&>(rw_device_layout(state.device));
    rw_device_mode mode;
    if (Locked<DEVMODEA> dm(state.mode); dm) mode = read_mode(*dm.get());
    rw_layout_defaults_from(layout, mode);
    state.scale_x = GetDeviceCaps(state.dc, LOGPIXELSX) / float{rw_twips_per_inch};
    state.scale_y = GetDeviceCaps(state.dc, LOGPIXELSY) / float{rw_twips_per_inch};
    state.origin_x = GetDeviceCaps(state.dc, LOGPIXELSX) / 8;
    state.origin_y = GetDeviceCaps(state.dc, LOGPIXELSY) / 8;
}

// The port the printer prints to, as it tells it itself: a printer named by the job, not chosen in the print dialog,
// has no printer names that would say. Empty where it cannot be asked.
std::string port_of(const std::string& printer_name) {
    HANDLE printer = nullptr;
    std::string name = printer_name;
    if (!OpenPrinterA(name.data(), &printer, nullptr)) return {};
    const ScopeExit close([&] { ClosePrinter(printer); });
    DWORD needed = 0;
    gdi().get_printer(printer, printer_details_level, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_2A)) return {};
    std::vector<BYTE> details(needed, 0);
    if (!gdi().get_printer(printer, printer_details_level, details.data(), needed, &needed)) return {};
    const char* port = reinterpret_cast<const PRINTER_INFO_2A*>(details.data())->pPortName;
    return port ? port : "";
}

// The paper bin of the printer whose name the source names; none where it has no such bin.
std::optional<WORD> paper_bin(const std::string& printer, const std::string& source) {
    const std::string port = port_of(printer);
    const int count = gdi().device_capabilities(printer.c_str(), port.c_str(), DC_BINS, nullptr, nullptr);
    if (count <= 0) return std::nullopt;
    std::vector<WORD> bins(static_cast<size_t>(count));
    std::vector<char> texts(static_cast<size_t>(count) * bin_name_room + 1);
    if (gdi().device_capabilities(printer.c_str(), port.c_str(), DC_BINS, reinterpret_cast<LPSTR>(bins.data()),
                                  nullptr) != count ||
        gdi().device_capabilities(printer.c_str(), port.c_str(), DC_BINNAMES, texts.data(), nullptr) != count)
        return std::nullopt;
    std::vector<std::string> bin_names;
    for (int i = 0; i < count; ++i)
        bin_names.emplace_back(texts.data() + i * bin_name_room,
                               strnlen(texts.data() + i * bin_name_room, bin_name_room));
    const std::optional<size_t> bin = rw_paper_bin(bin_names, source);
    if (!bin) return std::nullopt;
    return bins[*bin];
}

// Puts copies, the paper bin and the page into the device mode; true when any of it changed.
bool apply_settings(MswState& state, std::string_view printer) {
    Locked<DEVMODEA> dm(state.mode);
    if (!dm) return false;
    rw_device_mode mode = read_mode(*dm.get());
    bool changed = false;
    const int copies = rw_device_number(state.device, DeviceInquiry::copies);
    if (copies > 1 && copies != mode.copies) {
        mode.copies = static_cast<int16_t>(copies);
        mode.fields |= rw_dm_field::copies;
        changed = true;
    }
    const std::string& source = rw_device_text(state.device, DeviceInquiry::paper_source);
    if (!source.empty() && !printer.empty()) {
        if (const std::optional<WORD> bin = paper_bin(std::string(printer), source);
            bin && mode.default_source != static_cast<int16_t>(*bin)) {
            mode.default_source = static_cast<int16_t>(*bin);
            mode.fields |= rw_dm_field::default_source;
            changed = true;
        }
    }
    rw_page_spec layout = rw_device_layout(state.device);
    rw_layout_to_twips(layout, rw_default_char_width, rw_default_line_height);
    if (rw_layout_to_device_mode(layout, mode) != 0) changed = true;
    write_mode(mode, *dm.get());
    return changed;
}

// Makes the device context anew for the settings put into the device mode; false when the printer does not take them.
bool recreate_dc(MswState& state, HGLOBAL kept_names) {
    Locked<DEVMODEA> dm(state.mode);
    HGLOBAL names_block = state.names ? state.names : kept_names;
    if (!names_block) return !dm || gdi().reset_dc(state.dc, dm.get()) != nullptr;
    const Names names = names_of(names_block);
    HDC fresh = gdi().create_dc(names.driver.c_str(), names.device.c_str(), nullptr, dm.get());
    if (!fresh) return false;
    DeleteDC(state.dc);
    state.dc = fresh;
    return true;
}

// The printer the print dialog chose; false after message 85 when it is there no more.
bool from_kept_handles(MswState& state, const PrinterHandles& handles) {
    const Names names = names_of(handles.names);
    Locked<DEVMODEA> dm(handles.mode);
    state.printer = names.device;
    state.dc = gdi().create_dc(names.driver.c_str(), names.device.c_str(), nullptr, dm.get());
    if (!state.dc) {
        refuse_printer(names.device);
        return false;
    }
    state.document_output = state.output.empty() ? names.port : state.output;
    state.names = copy_block(handles.names);
    state.mode = copy_block(handles.mode);
    return true;
}

// The printer the profile names; false after message 85 when it cannot be opened.
bool from_printer_name(MswState& state, const std::string& given) {
    char entry[printer_name_length + 1] = {};
    GetProfileStringA("devices", given.c_str(), "?", entry, sizeof entry);
    const std::string value = entry;
    const bool found = value != "?";
    bool refused_quietly = false;
    state.printer = given;
    if (found) {
        const size_t comma = value.find(',');
        const std::string driver = value.substr(0, comma);
        std::string port = comma == std::string::npos ? std::string() : value.substr(comma + 1);
        port = port.substr(0, port.find(':'));
        if (!(state.output.empty() && port == file_port)) {
            state.dc = gdi().create_dc(driver.c_str(), given.c_str(), nullptr, nullptr);
            if (!state.output.empty())
                state.document_output = state.output;
            else
                state.document_output = value.substr(comma == std::string::npos ? value.size() : comma + 1);
        } else {
            // A printer named on the FILE port, with no file to print into, is refused without a word: nothing is
            // printed, and the output layer says nothing of a failure either.
            rw_output_cancel_quietly();
            refused_quietly = true;
        }
    }
    HANDLE printer = nullptr;
    std::string name = found ? given : std::string();
    // A printer that the profile does not list, or whose device context cannot be made, cannot be printed on either,
    // whatever the spooler answers for its name.
    if (!OpenPrinterA(name.data(), &printer, nullptr) || (!state.dc && !refused_quietly)) {
        if (printer) ClosePrinter(printer);
        refuse_printer(name.empty() ? given : name);
        if (state.dc) DeleteDC(state.dc);
        state.dc = nullptr;
        return false;
    }
    const LONG size = DocumentPropertiesA(nullptr, printer, name.data(), nullptr, nullptr, 0);
    if (size > 0) {
        if (HGLOBAL block = GlobalAlloc(GHND, static_cast<SIZE_T>(size))) {
            Locked<DEVMODEA> dm(block);
            if (dm && DocumentPropertiesA(nullptr, printer, name.data(), dm.get(), nullptr, DM_OUT_BUFFER) >= 0)
                state.mode = block;
            else
                GlobalFree(block);
        }
    }
    ClosePrinter(printer);
    return true;
}

// What a print dialog that was not confirmed may still have handed back beside the settings it was given: none of it
// is kept.
void let_go_of_unconfirmed(const PRINTDLGA& dialog, const PrinterHandles& given) {
    if (dialog.hDevMode && dialog.hDevMode != given.mode) GlobalFree(dialog.hDevMode);
    if (dialog.hDevNames && dialog.hDevNames != given.names) GlobalFree(dialog.hDevNames);
    if (dialog.hDC) DeleteDC(dialog.hDC);
}

bool from_dialog(MswState& state, bool defaults) {
    PRINTDLGA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE;
    if (defaults) dialog.Flags |= PD_RETURNDEFAULT;
    dialog.nCopies = 1;
    // The dialog's own message loop shows the windows as they stand: a window closed just before, such as the
    // progress window of a run that has ended, goes first.
    if (!defaults) sm_flush();
    BOOL chosen = FALSE;
    {
        const ModalGuard guard;
        dialog.hwndOwner = guard.owner();
        chosen = gdi().print_dialog(&dialog);
    }
    const DWORD dialog_error = chosen ? 0 : CommDlgExtendedError();
    if (chosen) {
        state.dc = dialog.hDC;
        state.mode = dialog.hDevMode;
        state.names = dialog.hDevNames;
        state.printer = names_of(state.names).device;
        if (defaults && !state.output.empty()) state.document_output = state.output;
    } else {
        let_go_of_unconfirmed(dialog, {});
    }
    if (state.dc) return true;
    if (chosen) {
        refuse_printer(state.printer);
    } else if (defaults || dialog_error == PDERR_NODEFAULTPRN) {
        // The default printer asked for ("!", or an output file to print into) is not there, or the dialog has no
        // printer to offer.
        rw_output_raise(rw_error(ErrorContext::file, RwMessage::no_default_printer));
    } else if (dialog_error == 0) {
        // The user who cancels the dialog asked for nothing to be printed: as for a print to file cancelled, no
        // failure, and nothing to tell.
        rw_output_cancel_quietly();
    } else {
        refuse_printer({});
    }
    return false;
}

// Whether the job would print to the FILE port, which stands for a file: where the print dialog's Print to file was
// ticked, or the printer chosen is on that port.
bool prints_to_file_port(const MswState& state) {
    const std::string port = state.document_output.empty() ? names_of(state.names).port : state.document_output;
    return port.substr(0, port.find(':')) == file_port;
}

// A job for the FILE port that names no output file writes the file that the user names now, as a print to file from
// the viewer does, rather than one named after the port. False when the user gives no name, quietly, or will not have
// an existing file overwritten, which warns as it does wherever the user names a file.
bool name_print_file(MswState& state) {
    std::optional<std::string> file = rw_print_ask_output_name();
    if (!file || !rw_output_file_accepted(*file)) {
        rw_output_cancel_quietly();
        return false;
    }
    state.document_output = std::move(*file);
    state.into_file = true;
    return true;
}

int open_printer(rw_device_rec* device, void* argument) {
    auto state = std::make_unique<MswState>();
    state->device = device;
    state->output = rw_device_text(device, DeviceInquiry::output);
    const std::string printer = rw_device_text(device, DeviceInquiry::printer);
    const std::string& spool = rw_device_text(device, DeviceInquiry::spool);
    state->parent = dynamic_cast<MswState*>(rw_device_parent_driver_state(device));
    state->colour_allowed = rw_device_number(device, DeviceInquiry::no_colour) != 1;
    if (state->output.empty()) state->output = spool;
    state->into_file = !state->output.empty();

    if (state->parent && state->output.empty()) {
        MswState& parent = *state->parent;
        state->shares_parent = true;
        state->dc = parent.dc;
        state->mode = parent.mode;
        state->names = parent.names;
        state->printer = parent.printer;
        state->into_file = parent.into_file;
        state->document_output = parent.document_output;
        state->document_pending = parent.document_pending;
        state->document_started = parent.document_started;
        // The page the parent began is the one this device goes on drawing on, and ends when it turns the page.
        state->page_open = parent.page_open;
        if (state->dc) fill_layout_defaults(*state);
    } else {
        // The settings chosen in the print dialogs serve a job that names no printer of its own: those the job
        // brings (a print that kept what was chosen for it), else those kept now.
        if (printer.empty()) rw_print_settings_take_defaults();
        const void* chosen = rw_device_printer_settings(device);
        const auto* kept = static_cast<const PrinterHandles*>(chosen ? chosen : rw_print_settings.device_data);
        if (kept && printer.empty() && kept->names && kept->mode) {
            from_kept_handles(*state, *kept);
        } else if (!printer.empty() && printer.front() != '?' && printer.front() != '!') {
            from_printer_name(*state, printer);
        } else {
            from_dialog(*state, !state->output.empty() || (!printer.empty() && printer.front() == '!'));
        }
        if (state->dc && state->output.empty() && prints_to_file_port(*state) && !name_print_file(*state)) {
            DeleteDC(state->dc);
            state->dc = nullptr;
        }
        if (state->dc) {
            fill_layout_defaults(*state);
            // Copies, a bin or a paper that the printer does not take would otherwise print as they were, quietly.
            if (apply_settings(*state, printer.empty() || printer.front() == '!' || printer.front() == '?'
                                           ? names_of(state->names).device
                                           : printer) &&
                !recreate_dc(*state, kept && printer.empty() ? kept->names : nullptr)) {
                refuse_printer(state->printer);
                return 1;
            }
            SetBkMode(state->dc, TRANSPARENT);
            state->document_pending = true;
        }
    }
    if (!state->dc) return 1;
    *static_cast<std::unique_ptr<rw_driver_state>*>(argument) = std::move(state);
    return 0;
}

// Puts the page's paper, orientation and duplex into the device; the device hears only what changed. False when it
// does not take them: the device mode then keeps what the device has.
bool put_page_into_device(MswState& state, const rw_page_spec& layout) {
    Locked<DEVMODEA> dm(state.mode);
    if (!dm) return true;
    const rw_device_mode before = read_mode(*dm.get());
    rw_device_mode mode = before;
    const uint32_t changed = rw_layout_to_device_mode(layout, mode);
    write_mode(mode, *dm.get());
    if (!changed) return true;
    DEVMODEA* reset = dm.get();
    const DWORD fields = reset->dmFields;
    reset->dmFields = changed;
    const bool taken = gdi().reset_dc(state.dc, reset) != nullptr;
    reset->dmFields = fields;
    if (!taken) write_mode(before, *dm.get());
    return taken;
}

// Asks the queue to keep a job once printed, until it is let go (job_reached_its_file): one that leaves the queue
// before that was taken out of it unfinished. False where the queue will not, as older systems' will not.
bool keep_job_once_printed(const std::string& printer_name, int job) {
    HANDLE printer = nullptr;
    std::string name = printer_name;
    if (!OpenPrinterA(name.data(), &printer, nullptr)) return false;
    const bool kept = gdi().set_job(printer, static_cast<DWORD>(job), command_only_level, nullptr, job_control_retain);
    ClosePrinter(printer);
    return kept;
}

// Takes a job out of its queue, where a kept one would otherwise stay.
void delete_job(const MswState& state) {
    HANDLE printer = nullptr;
    std::string name = state.printer;
    if (state.job <= 0 || !OpenPrinterA(name.data(), &printer, nullptr)) return;
    gdi().set_job(printer, static_cast<DWORD>(state.job), command_only_level, nullptr, JOB_CONTROL_DELETE);
    ClosePrinter(printer);
}

// False when the document could not be started; the device context is then gone.
bool start_document(MswState& state) {
    state.document_pending = false;
    const std::string& title = rw_device_text(state.device, DeviceInquiry::title);
    DOCINFOA info{};
    info.cbSize = sizeof info;
    info.lpszDocName = title.empty() ? default_document_name : title.c_str();
    info.lpszOutput = state.document_output.empty() ? nullptr : state.document_output.c_str();
    MswState& owner = job_owner(state);
    if (state.into_file) {
        if (!owner.print_file) {
            // A job that a program killed as it followed a print into this file left kept in its queue goes first.
            let_go_of_job_left(state.document_output);
            // The system writes straight into the file it is given: it is given one beside the file the user named.
            owner.print_file.emplace(state.document_output);
        }
        info.lpszOutput = owner.print_file->path().empty() ? nullptr : owner.print_file->path().c_str();
    }
    const int job = info.lpszOutput || !state.into_file ? gdi().start_doc(state.dc, &info) : 0;
    if (job <= 0) {
        if (!state.shares_parent) DeleteDC(state.dc);
        state.dc = nullptr;
        // The printer takes no job (it may have gone since it was chosen), or the file cannot be made.
        refuse_job(state);
        return false;
    }
    owner.job = job;
    if (state.into_file) owner.job_kept = keep_job_once_printed(state.printer, job);
    if (state.into_file && owner.job_kept && !owner.job_record) {
        if (const std::optional<KeptJob> kept = job_in_queue(state.printer, static_cast<uint32_t>(job)))
            owner.job_record = KeptJobRecord::begin(state.document_output, *kept);
    }
    state.document_started = true;
    return true;
}

int page_start(MswState& state, const rw_page_spec& layout) {
    // Each page may have its own paper. The first page's is the document's: it is in place before the document
    // starts, since a printer may take the sheet for the whole job from its start.
    // A job the printer did not take has no page to begin; that was said as it was refused.
    if (!state.dc) return 1;
    state.layout = layout;
    if (!put_page_into_device(state, layout)) {
        // The page would come out on the paper, in the orientation and on the sides of the page before. Said once: the
        // output asks again for each item it still has.
        job_owner(state).job_failed = true;
        if (!rw_output_stopping()) refuse_printer(state.printer);
        return 1;
    }
    if (state.document_pending && !start_document(state)) return -1;
    state.scale_x = GetDeviceCaps(state.dc, LOGPIXELSX) / float{rw_twips_per_inch};
    state.scale_y = GetDeviceCaps(state.dc, LOGPIXELSY) / float{rw_twips_per_inch};
    // Margins are the sheet's, as the page set-up measures them; the device counts from the corner it can print in.
    state.origin_x =
        std::max(std::trunc(std::max(layout.left, 0) * state.scale_x) - GetDeviceCaps(state.dc, PHYSICALOFFSETX), 0.0);
    state.origin_y =
        std::max(std::trunc(std::max(layout.top, 0) * state.scale_y) - GetDeviceCaps(state.dc, PHYSICALOFFSETY), 0.0);
    if (gdi().start_page(state.dc) <= 0) {
        refuse_job(state);
        return 1;
    }
    state.page_open = true;
    return 0;
}

int page_end(MswState& state) {
    if (!state.dc || !state.page_open) return 0;
    state.page_open = false;
    if (gdi().end_page(state.dc) > 0) return 0;
    refuse_job(state);
    return 1;
}

// Waits a moment, taking in messages meanwhile so that the program's windows answer, as a call to another program
// does that waits for its end.
void wait_taking_messages(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    for (DWORD passed = 0; passed < milliseconds; passed = GetTickCount() - start) {
        mw_drain_messages(false);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - passed, QS_ALLINPUT);
    }
}

// How a job stands in its queue: while none of it changes, it does not move. The queue tells no bytes printed, only
// pages, so a job on a long page stands as still as one stopped; only its status tells them apart.
struct JobStanding {
    DWORD id = 0;
    DWORD status = 0;
    DWORD position = 0;
    DWORD total_pages = 0;  // grows while its program still writes it
    DWORD pages_printed = 0;
    bool operator==(const JobStanding&) const = default;
};

JobStanding standing_of(const JOB_INFO_1A& info) {
    return {info.JobId, info.Status, info.Position, info.TotalPages, info.PagesPrinted};
}

// How a job into a file stands, with the queue's first job (none where the queue is empty or will not say) and its
// printer's status: while none of it changes, nothing in the queue moves.
struct QueueStanding {
    JobStanding job;
    std::optional<JobStanding> first;
    DWORD printer_status = 0;
    bool operator==(const QueueStanding&) const = default;
};

std::optional<JobStanding> first_job(HANDLE printer) {
    DWORD needed = 0;
    DWORD returned = 0;
    gdi().enum_jobs(printer, first_in_queue, one_job, job_information_level, nullptr, 0, &needed, &returned);
    if (!needed) return std::nullopt;
    std::vector<BYTE> information(std::max<DWORD>(needed, sizeof(JOB_INFO_1A)), 0);
    if (!gdi().enum_jobs(printer, first_in_queue, one_job, job_information_level, information.data(),
                         static_cast<DWORD>(information.size()), &needed, &returned) ||
        returned < one_job)
        return std::nullopt;
    return standing_of(*reinterpret_cast<const JOB_INFO_1A*>(information.data()));
}

// The printer's status; 0, nothing wrong, where it will not say.
DWORD printer_status(HANDLE printer) {
    PRINTER_INFO_6 information{};
    DWORD needed = 0;
    return gdi().get_printer(printer, printer_status_level, reinterpret_cast<LPBYTE>(&information), sizeof information,
                             &needed)
               ? information.dwStatus
               : 0;
}

// How long a queue that stands as it does may stand still before the job is given up. The job that prints (the first
// in the queue, or the job itself where the queue will not say which is) may spend long on one page, which the queue
// does not see move: while it says it prints, neither held up nor on a printer that says something is wrong, it is
// given the longer time.
DWORD stall_allowed(const QueueStanding& standing) {
    const JobStanding& printing = standing.first.value_or(standing.job);
    const bool unhindered = (printing.status & JOB_STATUS_PRINTING) && !(printing.status & job_held_states) &&
                            !(standing.printer_status & printer_held_states);
    return unhindered ? gdi().job_printing_stall_ms : gdi().job_stall_ms;
}

// How a job into a file ended its wait in the queue.
enum class JobWait {
    reached,   // it reached its file
    failed,    // it never will
    given_up,  // the user gave the print up
};

// Whether the user asks to give the print up by a key that closes a run's progress window, which stands closed by
// now: typed behind others, it goes ahead of them, and is taken; the others wait for what reads keys next.
bool user_gives_up(const MswState& state) {
    return rw_device_user_may_stop(state.device) && sm_keyhit(0) != 0 && key_take_forward(rw_progress_closing_key);
}

// Whether a job into a file has reached it. The queue may still be writing the file when the job has ended, as it
// prints the job: the job is followed there till it is seen printed, and a kept job is then let go. One that fails
// there, is being deleted or cancelled, or waits while nothing in its queue moves for long (neither the job, the first
// job in the queue nor their printer: a printer paused, or a job ahead stopped for the user; longer while the job that
// prints says it prints, on a page that takes long), is deleted from it: it never writes the file. A job that waits
// behind others that print waits as long as they take. A kept job that leaves the queue
// unseen printed was taken out of it, by the user or the queue itself, before it was whole; one gone before the first
// question was written as it ended, by a queue that keeps no jobs whatever it answers. Of a job that its queue would
// not keep, leaving it says nothing more than the end of the job did. Meanwhile the user may give the print up, by the
// keys that stop a run or the Cancel of its progress window (where the run may be stopped): the job is then deleted
// from its queue, as a job given up.
JobWait job_reached_its_file(const MswState& state) {
    HANDLE printer = nullptr;
    std::string name = state.printer;
    // The queue that cannot be asked has nothing more to say than the end of the job did.
    if (state.job <= 0 || !OpenPrinterA(name.data(), &printer, nullptr)) return JobWait::reached;
    const ScopeExit close([&] { ClosePrinter(printer); });
    const ScreenHold hold;
    // Over the whole wait, the queue's questions between its pauses too: a second's turn is never missed there.
    const StatusTimesGoOn times;
    // The run's progress window, closed as its output ended, shows again while the wait lasts, and its Cancel gives
    // the print up as the keys that close it do.
    const ScopeExit progress_closed([&] {
        if (state.device) rw_progress_close(*state.device);
    });
    const auto job = static_cast<DWORD>(state.job);
    bool seen = false;  // the job stood in the queue after its end
    DWORD still = 0;    // how long nothing in the queue has moved
    DWORD waited = 0;
    std::optional<QueueStanding> standing;
    for (std::vector<BYTE> information;; wait_taking_messages(job_poll_ms)) {
        DWORD needed = 0;
        gdi().get_job(printer, job, job_information_level, nullptr, 0, &needed);
        information.assign(std::max<DWORD>(needed, sizeof(JOB_INFO_1A)), 0);
        if (!needed || !gdi().get_job(printer, job, job_information_level, information.data(),
                                      static_cast<DWORD>(information.size()), &needed))
            return state.job_kept && seen ? JobWait::failed : JobWait::reached;
        seen = true;
        const auto& info = *reinterpret_cast<const JOB_INFO_1A*>(information.data());
        if (info.Status & (JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE)) {
            if (state.job_kept) gdi().set_job(printer, job, command_only_level, nullptr, job_control_release);
            return JobWait::reached;
        }
        const QueueStanding now{standing_of(info), first_job(printer), printer_status(printer)};
        still = now == standing ? still + job_poll_ms : 0;
        standing = now;
        waited += job_poll_ms;
        const bool given_up = user_gives_up(state) || (waited >= progress_shown_after_ms &&
                                                       rw_device_preview_poll(state.device, progress_label) != 0);
        if (given_up || (info.Status & job_failure_states) || still >= stall_allowed(now)) {
            gdi().set_job(printer, job, command_only_level, nullptr, JOB_CONTROL_DELETE);
            return given_up ? JobWait::given_up : JobWait::failed;
        }
    }
}

int close_printer(void* argument) {
    auto& slot = *static_cast<std::unique_ptr<rw_driver_state>*>(argument);
    auto* state = dynamic_cast<MswState*>(slot.get());
    if (!state) return 0;
    if (state->shares_parent && state->parent) {
        state->parent->document_output = state->document_output;
        state->parent->document_pending = state->document_pending;
        state->parent->document_started = state->document_started;
        state->parent->page_open = state->page_open;
        slot.reset();
        return 0;
    }
    bool failed = false;
    if (state->dc && state->print_file && state->document_started &&
        (state->job_failed || rw_device_failed(state->device))) {
        // A job into a file that failed on its way, as was said then, is no file: the one the user named stays as it
        // was, and nothing of the job beside it.
        AbortDoc(state->dc);
        state->document_started = false;
    } else if (state->dc) {
        // A printer that went since it was chosen (a print asked while a run wrote, its printer deleted before the run
        // ended) takes neither the last page nor the job.
        if (state->page_open && gdi().end_page(state->dc) <= 0) failed = true;
        if (state->document_started && failed && state->print_file) {
            // Not to be written into the file beside after it has gone.
            AbortDoc(state->dc);
        } else if (state->document_started && EndDoc(state->dc) <= 0) {
            failed = true;
            if (state->job_kept) delete_job(*state);
        } else if (state->document_started && state->print_file) {
            const JobWait wait = job_reached_its_file(*state);
            // Given up, as a run stopped by its user: quietly, the file as it was.
            if (wait == JobWait::given_up) rw_output_raise(rw_stop(ErrorClass::end_report_quiet));
            failed = wait != JobWait::reached || !state->print_file->commit();
        }
        if (failed) refuse_job(*state);
        state->document_started = false;
    }
    slot.reset();
    return failed ? 1 : 0;
}

// The page did not reach the clipboard: said here, since the output layer's own words would speak of a file. Said once
// for a page: a page whose drawing failed has said so already when it comes to be put on the clipboard.
void refuse_clipboard(const char* reason) {
    if (rw_output_stopping()) return;
    rw_error_arg_text(ErrorSlot::extra, reason);
    rw_output_raise(rw_error(ErrorContext::general, RwMessage::clipboard_failed));
}

// A text that could not be drawn fails the operation, which the driver says itself: a clipboard page with a text
// missing is not put on the clipboard, and a printer's job goes no further.
int drawing_failed(MswState& state) {
    if (state.clipboard) {
        state.page_spoiled = true;
        refuse_clipboard(nullptr);
    } else {
        refuse_job(state);
    }
    return 1;
}

int object(MswState& state, rw_output_item& item) {
    if (!state.dc) return 1;
    const int32_t y = rw_device_number(state.device, DeviceInquiry::position);
    bool drawn = true;
    switch (item.kind()) {
        case rw_item_flag::box: line_object(state, item, y); break;
        case rw_item_flag::text:
            if (!item.has(rw_item_flag::continuation)) drawn = text_object(state, item, y);
            break;
        case rw_item_flag::picture: picture_object(state, item, y); break;
        default: graph_object(state, item, y); break;
    }
    if (!drawn) return drawing_failed(state);
    return rw_device_preview_poll(state.device, progress_label);
}

int band_end(MswState& state) { return flush_placement(state) ? 0 : drawing_failed(state); }

// ---- The print dialogs of the viewer

PrinterHandles* handles_of(rw_print_request_rec& request) { return static_cast<PrinterHandles*>(request.settings); }

// A pair of kept handles for a request's settings, which own it; none where memory runs out, which the dialogs answer
// as a choice not made.
std::unique_ptr<PrinterHandles> new_handles() {
    try {
        return std::make_unique<PrinterHandles>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int release_settings(rw_print_request_rec& request) {
    if (const std::unique_ptr<PrinterHandles> handles(handles_of(request)); handles) {
        if (handles->names) GlobalFree(handles->names);
        if (handles->mode) GlobalFree(handles->mode);
    }
    request.settings = nullptr;
    return 0;
}

int copy_settings(rw_print_request_rec& request) {
    const PrinterHandles* kept = handles_of(request);
    request.settings = nullptr;
    if (!kept) return 0;
    std::unique_ptr<PrinterHandles> copy = new_handles();
    if (!copy) return 0;
    copy->names = copy_block(kept->names);
    copy->mode = copy_block(kept->mode);
    if ((kept->names && !copy->names) || (kept->mode && !copy->mode)) {
        if (copy->names) GlobalFree(copy->names);
        if (copy->mode) GlobalFree(copy->mode);
        return 0;
    }
    request.settings = copy.release();
    return 1;
}

// Whether the print dialog's Print to file box was ticked as the user confirmed the dialog. A dialog asked to show the
// box ticked may hand back the flag that asked for it though the user cleared the box: the box itself tells.
struct PrintToFileBox {
    std::optional<bool> ticked;
};

constexpr const char* print_to_file_box_property = "kov.print_to_file";

UINT_PTR CALLBACK watch_print_to_file_box(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) try {
    if (message == WM_INITDIALOG) {
        const auto* asked = reinterpret_cast<const PRINTDLGA*>(lparam);
        SetPropA(dialog, print_to_file_box_property, reinterpret_cast<HANDLE>(asked->lCustData));
        return TRUE;  // the dialog gives its first control the keyboard
    }
    if (message == WM_DESTROY) {
        RemovePropA(dialog, print_to_file_box_property);
    } else if (message == WM_COMMAND && LOWORD(wparam) == IDOK) {
        auto* box = static_cast<PrintToFileBox*>(GetPropA(dialog, print_to_file_box_property));
        if (box && GetDlgItem(dialog, chx1)) box->ticked = IsDlgButtonChecked(dialog, chx1) == BST_CHECKED;
    }
    return 0;
} catch (...) {
    return 0;  // the dialog goes on as it would without the hook
}

// The paper that the printer's own dialogs show for the settings `given`. A printer that does not offer the paper they
// name shows one of its own, and hands that back though the user chose none. None when the printer does not say.
std::optional<std::string> paper_the_printer_shows(HGLOBAL names, DEVMODEA& given) {
    std::string device = names_of(names).device;
    HANDLE printer = nullptr;
    if (device.empty() || !OpenPrinterA(device.data(), &printer, nullptr)) return std::nullopt;
    const ScopeExit close([&] { ClosePrinter(printer); });
    const LONG size = DocumentPropertiesA(nullptr, printer, device.data(), nullptr, nullptr, 0);
    if (size <= 0) return std::nullopt;
    HGLOBAL block = GlobalAlloc(GHND, static_cast<SIZE_T>(size));
    if (!block) return std::nullopt;
    const ScopeExit let_go([&] { GlobalFree(block); });
    Locked<DEVMODEA> shown(block);
    if (!shown ||
        DocumentPropertiesA(nullptr, printer, device.data(), shown.get(), &given, DM_IN_BUFFER | DM_OUT_BUFFER) < 0)
        return std::nullopt;
    return rw_device_mode_paper_text(read_mode(*shown.get()));
}

int print_dialog(rw_print_request_rec& request) {
    PRINTDLGA dialog{};
    dialog.lStructSize = sizeof dialog;
    PrinterHandles* handles = handles_of(request);
    if (handles) {
        dialog.hDevMode = handles->mode;
        dialog.hDevNames = handles->names;
    }
    dialog.nMinPage = 1;
    dialog.nMaxPage = static_cast<WORD>(request.max_page > 0 ? request.max_page : 1);
    dialog.nFromPage = static_cast<WORD>(std::min<int>(request.from_page > 0 ? request.from_page : 1, dialog.nMaxPage));
    dialog.nToPage = static_cast<WORD>(
        request.to_page > dialog.nFromPage ? std::min<int>(request.to_page, dialog.nMaxPage) : dialog.nFromPage);
    dialog.nCopies = 1;
    dialog.Flags = PD_USEDEVMODECOPIESANDCOLLATE | PD_RETURNDC | PD_NOSELECTION;
    if (!(request.flags & rw_print_flag::all_pages)) dialog.Flags |= PD_PAGENUMS;
    if (request.flags & rw_print_flag::setup) dialog.Flags |= PD_PRINTSETUP;
    if (request.flags & rw_print_flag::defaults) dialog.Flags |= PD_RETURNDEFAULT;
    if (request.flags & rw_print_flag::to_file) dialog.Flags |= PD_PRINTTOFILE;
    PrintToFileBox to_file_box;
    if (!(request.flags & rw_print_flag::setup)) {
        dialog.Flags |= PD_ENABLEPRINTHOOK;
        dialog.lpfnPrintHook = watch_print_to_file_box;
        dialog.lCustData = reinterpret_cast<LPARAM>(&to_file_box);
    }
    // The paper asked for, and the one that the dialog shows for it: handed back as shown, it is no choice.
    const std::string paper_asked = request.paper;
    std::optional<std::string> paper_shown;
    if (Locked<DEVMODEA> dm(dialog.hDevMode); dm) {
        rw_device_mode mode = read_mode(*dm.get());
        rw_page_spec layout;
        if (!request.paper.empty() &&
            rw_layout_parse(layout, request.orientation, request.duplex, request.paper, {}, {}, {}, {}) == 0) {
            rw_layout_to_twips(layout, rw_default_char_width, rw_default_line_height);
            rw_layout_to_device_mode(layout, mode);
        } else {
            layout.orientation = request.orientation;
            layout.duplex = request.duplex;
            rw_layout_to_device_mode(layout, mode);
        }
        write_mode(mode, *dm.get());
        if (!request.paper.empty()) paper_shown = paper_the_printer_shows(dialog.hDevNames, *dm.get());
    }
    if (!(request.flags & rw_print_flag::defaults)) sm_flush();
    BOOL chosen = FALSE;
    {
        const ModalGuard guard;
        dialog.hwndOwner = guard.owner();
        chosen = gdi().print_dialog(&dialog);
    }
    if (!chosen) {
        if (handles) {
            // A dialog that put a block of its own in place of one it was given has let the given one go: the kept
            // settings are in the one it handed back.
            if (handles->mode && dialog.hDevMode) handles->mode = dialog.hDevMode;
            if (handles->names && dialog.hDevNames) handles->names = dialog.hDevNames;
        }
        let_go_of_unconfirmed(dialog, handles ? *handles : PrinterHandles{});
        return 0;
    }
    if (!handles) {
        std::unique_ptr<PrinterHandles> made = new_handles();
        if (!made) {
            GlobalFree(dialog.hDevMode);
            GlobalFree(dialog.hDevNames);
            if (dialog.hDC) DeleteDC(dialog.hDC);
            return 0;
        }
        handles = made.get();
        request.settings = made.release();  // the request's settings own it from here
    }
    handles->mode = dialog.hDevMode;
    handles->names = dialog.hDevNames;
    if (dialog.hDC) DeleteDC(dialog.hDC);
    request.from_page = dialog.nFromPage;
    request.to_page = dialog.nToPage;
    if (to_file_box.ticked.value_or((dialog.Flags & PD_PRINTTOFILE) != 0))
        request.flags |= rw_print_flag::to_file;
    else
        request.flags &= ~rw_print_flag::to_file;
    if (dialog.Flags & PD_PAGENUMS)
        request.flags &= ~rw_print_flag::all_pages;
    else
        request.flags |= rw_print_flag::all_pages;
    if (Locked<DEVMODEA> dm(handles->mode); dm) {
        const rw_device_mode mode = read_mode(*dm.get());
        request.paper = rw_device_mode_paper_text(mode);
        if (request.paper == paper_shown) request.paper = paper_asked;
        request.orientation = mode.orientation == rw_dm_landscape ? 1 : 0;
        if (mode.fields & rw_dm_field::duplex) request.duplex = rw_duplex_from_device_mode(mode);
    }
    return 1;
}

int printer_operation(MswState* state, rw_device_rec* device, int operation, void* argument) {
    if (operation == rw_printer_dialog_operation)
        return argument ? print_dialog(*static_cast<rw_print_request_rec*>(argument)) : 0;
    if (operation == rw_printer_release_operation)
        return argument ? release_settings(*static_cast<rw_print_request_rec*>(argument)) : 0;
    if (operation == rw_printer_copy_operation)
        return argument ? copy_settings(*static_cast<rw_print_request_rec*>(argument)) : 0;
    switch (static_cast<DriverOp>(operation)) {
        case DriverOp::open: return open_printer(device, argument);
        case DriverOp::close: return close_printer(argument);
        case DriverOp::line_end: return state ? band_end(*state) : 0;
        case DriverOp::page_end: return state ? page_end(*state) : 0;
        case DriverOp::page_begin: return state ? page_start(*state, *static_cast<rw_page_spec*>(argument)) : 0;
        case DriverOp::item: return state ? object(*state, *static_cast<rw_output_item*>(argument)) : 0;
        case DriverOp::prepare: {
            auto* item = static_cast<rw_output_item*>(argument);
            if (rw_text_data* text = item ? item->text() : nullptr)
                return rw_device_resolve_font(device, *text, static_cast<int>(DeviceClass::printer));
            return 0;
        }
        default: return 0;
    }
}

// ---- The clipboard

// The size at which other programs paste the page: its own size, also when it is drawn smaller to fit.
LONG picture_extent(int32_t twips) {
    return static_cast<LONG>((twips * hundredth_mm_per_inch + rw_twips_per_inch / 2) / rw_twips_per_inch);
}

int clipboard_page_start(MswState& state, const rw_page_spec& layout) {
    state.dc = gdi().create_metafile(nullptr);
    if (!state.dc) {
        refuse_clipboard(nullptr);
        return -1;
    }
    state.layout = layout;
    // A metafile's coordinates have sixteen bits: a larger page is drawn smaller, in the same picture.
    state.scale_x = state.scale_y = metafile_fit(layout);
    state.origin_x = state.origin_y = 0;
    const SIZE window = metafile_window(layout);
    SetWindowOrgEx(state.dc, 0, 0, nullptr);
    SetWindowExtEx(state.dc, window.cx, window.cy, nullptr);
    SetBkMode(state.dc, TRANSPARENT);
    return 0;
}

// Another program that reads or writes the clipboard holds it open for a moment: the page waits for it a little.
bool open_clipboard(HWND owner) {
    for (int attempt = 1;; ++attempt) {
        if (OpenClipboard(owner)) return true;
        if (attempt == clipboard_attempts) return false;
        Sleep(clipboard_retry_pause_ms);
    }
}

// The page as a metafile picture in a block of its own, for the clipboard; null when memory runs out.
HGLOBAL metafile_picture(const rw_page_spec& layout, HMETAFILE metafile) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(METAFILEPICT));
    if (!block) return nullptr;
    Locked<METAFILEPICT> picture(block);
    if (!picture) {
        GlobalFree(block);
        return nullptr;
    }
    picture->mm = MM_ANISOTROPIC;
    picture->xExt = picture_extent(printable_width(layout));
    picture->yExt = picture_extent(printable_height(layout));
    picture->hMF = metafile;
    return block;
}

// Puts the page on the clipboard in place of what it held. A page that is not whole, or cannot go on it, leaves the
// clipboard as it was.
int clipboard_put(MswState& state) {
    if (!state.dc) return 0;
    const bool drawn = flush_placement(state) && !state.page_spoiled;
    state.page_spoiled = false;
    HMETAFILE metafile = CloseMetaFile(state.dc);
    state.dc = nullptr;
    HGLOBAL block = drawn && metafile ? metafile_picture(state.layout, metafile) : nullptr;
    if (!block) {
        if (metafile) DeleteMetaFile(metafile);
        refuse_clipboard(nullptr);
        return -1;
    }
    if (!open_clipboard(mw_context().frame_wnd)) {
        GlobalFree(block);
        DeleteMetaFile(metafile);
        refuse_clipboard("The clipboard is in use by another program.");
        return -1;
    }
    // Older formats would stay beside the page and be pasted instead of it.
    EmptyClipboard();
    const bool put = SetClipboardData(CF_METAFILEPICT, block) != nullptr;
    if (!put) {
        GlobalFree(block);
        DeleteMetaFile(metafile);
    }
    const bool closed = CloseClipboard() != 0;
    if (!put) refuse_clipboard(nullptr);
    return put && closed ? 0 : -1;
}

}  // namespace

int rw_windows_printer_driver(rw_device_rec* device, int operation, void* argument) {
    auto* state = device ? dynamic_cast<MswState*>(rw_device_driver_state(device)) : nullptr;
    return printer_operation(state, device, operation, argument);
}

int rw_windows_clipboard_driver(rw_device_rec* device, int operation, void* argument) {
    auto* state = device ? dynamic_cast<MswState*>(rw_device_driver_state(device)) : nullptr;
    switch (static_cast<DriverOp>(operation)) {
        case DriverOp::open: {
            auto fresh = std::make_unique<MswState>();
            fresh->device = device;
            fresh->clipboard = true;
            fresh->colour_allowed = rw_device_number(device, DeviceInquiry::no_colour) != 1;
            *static_cast<std::unique_ptr<rw_driver_state>*>(argument) = std::move(fresh);
            return 0;
        }
        case DriverOp::page_begin:
            return state ? clipboard_page_start(*state, *static_cast<rw_page_spec*>(argument)) : 0;
        case DriverOp::page_end: return state ? clipboard_put(*state) : 0;
        case DriverOp::close: {
            const int result = state ? clipboard_put(*state) : 0;
            static_cast<std::unique_ptr<rw_driver_state>*>(argument)->reset();
            return result;
        }
        default: return printer_operation(state, device, operation, argument);
    }
}

}  // namespace kov
