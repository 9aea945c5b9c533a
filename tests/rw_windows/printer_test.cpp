// The printer and clipboard drivers on the test printer of with-printer.sh. What reaches the queue is read back by
// check-printing.sh once the printing system has finished the job.
#include <windows.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <kov/report.h>

#include "kovpack/command_line.h"
#include "mswin/context.h"
#include "runtime/files.h"
#include "runtime/scope_guard.h"
#include "rw/drivers/driver.h"
#include "rw/errors/errors.h"
#include "rw/gui_hooks.h"
#include "rw/output/device.h"
#include "rw/output/metafile_pages.h"
#include "rw/output/output_context.h"
#include "rw/pictures/pictures.h"
#include "rw/viewer/print_commands.h"
#include "rw/viewer/print_settings.h"
#include "rw_windows/printer_calls.h"
#include "rw_windows/printer_driver.h"
#include "support/scratch_directory.h"
#include "support/temporary_folder.h"
#include "support/windows/desktop.h"

namespace kov {
namespace {

using testing::HasSubstr;

rw_item_ptr text(int column, std::string_view words) {
    auto item = std::make_unique<rw_output_item>();
    item->flags = rw_item_flag::text;
    item->x = column * 100;
    item->width = static_cast<int32_t>(words.size()) * 100;
    item->width_chars = item->printed_width = static_cast<int32_t>(words.size());
    item->char_width = 144;
    item->line_height = 240;
    item->data = rw_text_data{.text = std::string(words), .font = "Arial", .height = 240};
    return item;
}

rw_page_spec paper(std::string_view size, int32_t orientation) {
    rw_page_spec layout;
    rw_layout_parse(layout, orientation, -1, size, "0.5in", "0.5in", "0.5in", "0.5in");
    return layout;
}

// Puts a line of `words`, from `column` and `down` twips from the top of the page, on the device's page of `layout`.
void put_line(rw_device_rec* device, rw_page_spec layout, int column, int32_t down, std::string_view words) {
    rw_layout_to_twips(layout, 144, 240);
    rw_device_set_position(device, 240, down, layout);
    rw_output_item item = std::move(*text(column, words));
    rw_device_put_item(device, item, layout);
    rw_device_operation(device, &layout, DriverOp::line_end);
}

// The texts of the page that the clipboard holds, as playing its metafile writes them.
std::vector<std::string> clipboard_texts() {
    static std::vector<std::string> texts;
    texts.clear();
    if (!OpenClipboard(nullptr)) return {"<the clipboard cannot be opened>"};
    HANDLE block = GetClipboardData(CF_METAFILEPICT);
    if (auto* picture = block ? static_cast<METAFILEPICT*>(GlobalLock(block)) : nullptr) {
        HDC screen = GetDC(nullptr);
        EnumMetaFile(
            screen, picture->hMF,
            [](HDC, HANDLETABLE*, METARECORD* record, int, LPARAM) CALLBACK -> int {
                if (record->rdFunction == META_TEXTOUT) {
                    const auto* words = reinterpret_cast<const WORD*>(record->rdParm);
                    texts.emplace_back(reinterpret_cast<const char*>(words + 1), words[0]);
                } else if (record->rdFunction == META_EXTTEXTOUT) {
                    const auto* words = reinterpret_cast<const WORD*>(record->rdParm);
                    const WORD length = words[2];
                    const WORD options = words[3];
                    const int skip = 4 + ((options & (ETO_OPAQUE | ETO_CLIPPED)) ? 4 : 0);
                    texts.emplace_back(reinterpret_cast<const char*>(words + skip), length);
                }
                return 1;
            },
            0);
        ReleaseDC(nullptr, screen);
        GlobalUnlock(block);
    }
    CloseClipboard();
    return texts;
}

class PrinterTest : public testing::Test {
protected:
    PrinterTest() {
        sm_rw_gui_init();
        rw_driver_list_init();
        rw_error_reset();
    }

    // Prints the pages, each a line of text in its own layout, through the windows driver.
    rw_device_rec* print(const std::string& printer, const std::vector<std::pair<rw_page_spec, std::string>>& pages,
                         int copies = -1, int duplex = -1) {
        rw_output_request request;
        request.driver = "windows";
        request.printer = printer;
        request.copies = copies;
        return write(request, pages, duplex);
    }

    // Writes the pages as `print` does, through the request's driver.
    rw_device_rec* write(rw_output_request& request, const std::vector<std::pair<rw_page_spec, std::string>>& pages,
                         int duplex = -1) {
        request.layout = pages.front().first;
        request.layout.duplex = duplex;
        rw_device_rec* device = rw_device_open(nullptr, request);
        if (!device) return nullptr;
        for (const auto& [layout, words] : pages) {
            rw_page_spec page = layout;
            page.duplex = duplex;
            put_line(device, page, 2, 720, words);
            rw_device_new_page(device);
        }
        return device;
    }

    // Stores the pages as `print` does, in a metafile of that name; whether it was written.
    bool store(const std::string& name, const std::vector<std::pair<rw_page_spec, std::string>>& pages) {
        rw_output_request stored;
        stored.driver = "rwmetafile";
        stored.output = name;
        stored.overwrite = 1;
        rw_device_rec* document = write(stored, pages);
        if (!document) return false;
        rw_device_close(document);
        return true;
    }

    // Lets go of the printer settings that the print dialog kept, as the end of a session does.
    static void release_print_settings() {
        rw_print_request_rec release;
        release.flags = rw_print_flag::release;
        release.settings = std::exchange(rw_print_settings.device_data, nullptr);
        rw_call_gui(GuiOp::print_dialog, nullptr, &release);
        rw_print_settings = {};
    }

    // The documents a test stores are its own, whatever runs beside it.
    const test::ScratchDirectory scratch_;
};

TEST_F(PrinterTest, TheTestPrinterIsListedAsThePrintingSystemsDefault) {
    char entry[81] = {};
    GetProfileStringA("devices", "kovtest", "?", entry, sizeof entry);
    EXPECT_STRNE(entry, "?");
    DWORD size = 0;
    GetDefaultPrinterA(nullptr, &size);
    std::string name(size, '\0');
    ASSERT_TRUE(GetDefaultPrinterA(name.data(), &size));
    EXPECT_THAT(name, HasSubstr("kovtest"));
}

TEST_F(PrinterTest, AnUnknownPrinterIsNamedAndRefused) {
    rw_output_request request;
    request.driver = "windows";
    request.printer = "nosuchprinter";
    EXPECT_EQ(rw_device_open(nullptr, request), nullptr);
    EXPECT_EQ(rw_error_last_message(), RwMessage::cannot_open_printer);
    ASSERT_NE(rw_error_last_text(), nullptr);
    EXPECT_THAT(rw_error_last_text(), HasSubstr("Printer: nosuchprinter"));
}

// "!" asks for the default printer: without one, the job says so, as a print into a file does, and names no file.
TEST_F(PrinterTest, TheDefaultPrinterAskedForWhenThereIsNoneIsSaidToBeMissing) {
    constexpr const char* windows_key = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, windows_key, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key), ERROR_SUCCESS);
    char device[256] = {};
    DWORD size = sizeof device;
    ASSERT_EQ(RegQueryValueExA(key, "Device", nullptr, nullptr, reinterpret_cast<BYTE*>(device), &size), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueA(key, "Device"), ERROR_SUCCESS);
    const ScopeExit restored([&] {
        RegSetValueExA(key, "Device", 0, REG_SZ, reinterpret_cast<const BYTE*>(device), size);
        RegCloseKey(key);
    });
    for (const char* output : {"", "printed.ps"}) {
        rw_error_reset();
        rw_output_request request;
        request.driver = "windows";
        request.printer = "!";
        request.output = output;
        request.overwrite = 1;
        EXPECT_EQ(rw_device_open(nullptr, request), nullptr) << output;
        EXPECT_EQ(rw_error_last_message(), RwMessage::no_default_printer) << output;
        ASSERT_NE(rw_error_last_text(), nullptr);
        EXPECT_THAT(rw_error_last_text(), testing::Not(HasSubstr("File IO error"))) << output;
    }
}

// Read back by check-printing.sh: an A4 portrait page, a Letter landscape page, two copies, two-sided.
TEST_F(PrinterTest, PrintJobPortraitThenLandscape) {
    rw_device_rec* device =
        print("kovtest", {{paper("210 x 297mm", 0), "Invoice 1001 Anna"}, {paper("8.5 x 11in", 1), "Total 123.45"}}, 2,
              PV_RW_DUPLEX_VERTICAL);
    ASSERT_NE(device, nullptr);
    bool failed = true;
    rw_device_close(device, &failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(rw_error_lowest_class(), 0);
}

TEST_F(PrinterTest, PrintJobOnLetterPaperOfTheDefaultPrinter) {
    // "!" takes the default printer without a dialog.
    rw_device_rec* device = print("!", {{paper("8.5 x 11in", 0), "Letter paper"}});
    ASSERT_NE(device, nullptr);
    bool failed = true;
    rw_device_close(device, &failed);
    EXPECT_FALSE(failed);
}

// Read back by check-printing.sh: a document written on A4, a portrait page and a landscape one, printed after Letter
// was chosen in the print dialog: both pages come out whole, on the A4 they were written for, the second turned.
TEST_F(PrinterTest, PrintJobOfAnA4DocumentAfterLetterWasChosen) {
    ASSERT_TRUE(store("a4.rwm", {{paper("210 x 297mm", 0), "A4 portrait"}, {paper("210 x 297mm", 1), "A4 landscape"}}));

    rw_print_settings.windows_printing = true;
    rw_print_settings.defaults_pending = true;
    rw_print_settings_take_defaults();
    ASSERT_EQ(rw_print_settings.custom_paper_size, "210 x 297mm (A4)") << "the test printer's own paper";
    // What the print dialog hands back when Letter is chosen in it.
    rw_print_settings.custom_paper_size = "8.5 x 11in (Letter)";
    rw_print_commands_start();
    EXPECT_EQ(sm_rw_play_metafile("a4.rwm print"), 0);

    release_print_settings();
}

// A stored document whose first page is landscape starts the job in landscape: the sheet's orientation for the whole
// job is in place before it starts, and the portrait page after it turns back.
TEST_F(PrinterTest, PrintJobOfADocumentThatStartsInLandscape) {
    ASSERT_TRUE(store("landscape.rwm",
                      {{paper("210 x 297mm", 1), "Landscape first"}, {paper("210 x 297mm", 0), "Portrait after"}}));

    rw_print_settings.windows_printing = true;
    rw_print_settings.defaults_pending = true;
    rw_print_commands_start();
    EXPECT_EQ(sm_rw_play_metafile("landscape.rwm print"), 0);
    EXPECT_EQ(rw_error_lowest_class(), 0);

    release_print_settings();
}

// The printer settings that the print dialog keeps serve jobs that name no printer; a job that names one prints there,
// even when its settings make the driver make its device context again.
TEST_F(PrinterTest, APrinterNamedByTheJobWinsOverTheOneTheDialogKept) {
    const char* folder = std::getenv("KOV_PRINTER_FOLDER");
    ASSERT_NE(folder, nullptr);
    rw_print_request_rec defaults;
    defaults.flags = rw_print_flag::defaults;
    ASSERT_EQ(rw_call_gui(GuiOp::print_dialog, nullptr, &defaults), 1);
    ASSERT_NE(defaults.settings, nullptr) << "the default printer, kovtest";
    rw_print_settings.device_data = defaults.settings;

    rw_device_rec* device = print("kovother", {{paper("210 x 297mm", 0), "Named printer"}}, 2);
    ASSERT_NE(device, nullptr);
    rw_device_close(device);
    const std::string other = std::string("Z:") + folder + "/output/other.ps";
    EXPECT_TRUE(test::wait_until([&] { return read_file(other).value_or("").find("%%EOF") != std::string::npos; }));
    EXPECT_EQ(read_file(std::string("Z:") + folder + "/output/out.ps").value_or("<none>"), "");

    defaults.flags = rw_print_flag::release;
    rw_call_gui(GuiOp::print_dialog, nullptr, &defaults);
    rw_print_settings.device_data = nullptr;
}

// Read back by check-printing.sh: a device of its own (its own device file, no output of its own) prints into its
// parent's job, and each new page it turns to is a sheet of its own: the parent's page, then the child's two.
TEST_F(PrinterTest, PrintJobOfAChildDeviceThatTurnsItsParentsPage) {
    test::ScratchDirectory::write("child.toml", "driver = \"windows\"\n");
    const std::vector<std::string> arguments{"device", "child.dev", "child.toml"};
    ASSERT_EQ(pack::run_command_line(arguments).errors, "");
    rw_device_rec* parent = print("kovtest", {{paper("210 x 297mm", 0), "Parent page one"}});
    ASSERT_NE(parent, nullptr);
    rw_output_request own{.device_file = "child.dev"};
    rw_device_rec* child = rw_device_open(parent, own);
    ASSERT_NE(child, nullptr);
    ASSERT_NE(child, parent) << "a device of its own";
    put_line(child, paper("210 x 297mm", 0), 2, 1440, "Child page one");
    rw_device_new_page(child);
    put_line(child, paper("210 x 297mm", 0), 2, 720, "Child page two");
    bool failed = true;
    rw_device_close(child, &failed);
    EXPECT_FALSE(failed);
    rw_device_close(parent, &failed);
    EXPECT_FALSE(failed);
}

// Read back by check-printing.sh: a job that the program's end cuts short (its first page written) is cancelled, not
// printed, and the job after it prints alone.
TEST_F(PrinterTest, PrintJobCutShortByTheProgramsEnd) {
    ASSERT_NE(print("kovtest", {{paper("210 x 297mm", 0), "Cut short"}}), nullptr);
    // As at the program's end, under the run.
    rw_device_end_all();
    rw_error_reset();
    rw_device_rec* device = print("kovtest", {{paper("210 x 297mm", 0), "After the end"}});
    ASSERT_NE(device, nullptr);
    bool failed = true;
    rw_device_close(device, &failed);
    EXPECT_FALSE(failed);
}

// A printer's driver that knows its paper bins only on the port the printer prints to, as one may that asks the device
// itself: on another, or none, it answers nothing.
std::string printers_port;
int WINAPI bins_on_the_printers_port(LPCSTR device, LPCSTR port, WORD capability, LPSTR output, const DEVMODEA* mode) {
    if (!port || port != printers_port) return -1;
    return DeviceCapabilitiesA(device, port, capability, output, mode);
}

// The port the printer prints to, as the printing system tells it in the printer's details.
std::string port_of(const char* printer_name) {
    HANDLE printer = nullptr;
    std::string name = printer_name;
    if (!OpenPrinterA(name.data(), &printer, nullptr)) return {};
    const ScopeExit close([&] { ClosePrinter(printer); });
    DWORD needed = 0;
    GetPrinterA(printer, printer_details_level, nullptr, 0, &needed);
    std::vector<BYTE> details(std::max<DWORD>(needed, sizeof(PRINTER_INFO_2A)), 0);
    if (!GetPrinterA(printer, printer_details_level, details.data(), static_cast<DWORD>(details.size()), &needed))
        return {};
    const char* port = reinterpret_cast<const PRINTER_INFO_2A*>(details.data())->pPortName;
    return port ? port : "";
}

// Read back by check-printing.sh: a job on a printer it names, whose paper source names the printer's second tray ("
// Tray 2" in its list, a blank before it) in other letters, takes its paper from there: the bins are looked up on the
// printer's own port, which the job's name for the printer does not give.
TEST_F(PrinterTest, PrintJobFromTheTrayThePaperSourceNames) {
    printers_port = port_of("kovtest");
    ASSERT_NE(printers_port, "");
    rw_printer_calls& calls = rw_printer_calls_in_use();
    calls.device_capabilities = bins_on_the_printers_port;
    const ScopeExit system_calls([&] { calls.device_capabilities = DeviceCapabilitiesA; });
    rw_output_request request;
    request.driver = "windows";
    request.printer = "kovtest";
    request.paper_source = "tray 2";
    rw_device_rec* device = write(request, {{paper("210 x 297mm", 0), "From the second tray"}});
    ASSERT_NE(device, nullptr);
    bool failed = true;
    rw_device_close(device, &failed);
    EXPECT_FALSE(failed);
}

TEST_F(PrinterTest, TheClipboardHoldsTheLastPageAsAMetafilePicture) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, GlobalAlloc(GMEM_MOVEABLE, 4));
    CloseClipboard();

    rw_output_request request;
    request.driver = "clipboard";
    request.layout = paper("210 x 297mm", 0);
    rw_device_rec* device = rw_device_open(nullptr, request);
    ASSERT_NE(device, nullptr);
    for (const char* words : {"first page", "last page"}) {
        put_line(device, request.layout, 1, 480, words);
        rw_device_new_page(device);
    }
    rw_device_close(device);

    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT)) << "the page replaces what was there";
    HANDLE block = GetClipboardData(CF_METAFILEPICT);
    ASSERT_NE(block, nullptr);
    auto* picture = static_cast<METAFILEPICT*>(GlobalLock(block));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->mm, MM_ANISOTROPIC);
    // The picture's size is in hundredths of a millimetre, as other programs read it to paste the page at its size:
    // A4 less an inch of margins, 10,466 by 15,398 twips, is 184.61 by 271.60 mm.
    EXPECT_EQ(picture->xExt, 18461);
    EXPECT_EQ(picture->yExt, 27160);
    GlobalUnlock(block);
    CloseClipboard();
    EXPECT_THAT(clipboard_texts(), testing::ElementsAre("last page"));
}

// Another program that holds the clipboard open, from a thread of its own, until it lets go or `hold` has passed.
class ClipboardHolder {
public:
    explicit ClipboardHolder(DWORD hold) : let_go_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
        std::promise<bool> opened;
        std::future<bool> held = opened.get_future();
        thread_ = std::thread([this, hold, opened = std::move(opened)]() mutable {
            // The clipboard is open for a window: that of the other program.
            HWND window =
                CreateWindowExA(0, "STATIC", "holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
            const bool open = window && OpenClipboard(window) != 0;
            opened.set_value(open);
            WaitForSingleObject(let_go_, hold);
            if (open) CloseClipboard();
            if (window) DestroyWindow(window);
        });
        held_ = held.get();
    }
    ~ClipboardHolder() {
        SetEvent(let_go_);
        thread_.join();
        CloseHandle(let_go_);
    }
    ClipboardHolder(const ClipboardHolder&) = delete;
    ClipboardHolder& operator=(const ClipboardHolder&) = delete;

    bool held() const { return held_; }

private:
    HANDLE let_go_;
    std::thread thread_;
    bool held_ = false;
};

// A page copied while another program holds the clipboard for a moment waits for it; one that another program keeps
// the clipboard from says so, not that a file could not be written, and the driver answers the failure.
TEST_F(PrinterTest, ACopyWaitsForTheClipboardAMomentAndSaysWhenItCannotHaveIt) {
    const auto copy = [](const char* words) {
        rw_output_request request;
        request.driver = "clipboard";
        request.layout = paper("210 x 297mm", 0);
        rw_device_rec* device = rw_device_open(nullptr, request);
        EXPECT_NE(device, nullptr);
        if (!device) return false;
        put_line(device, request.layout, 1, 480, words);
        bool failed = true;
        rw_device_close(device, &failed);
        return !failed;
    };
    {
        const ClipboardHolder holder(40);
        ASSERT_TRUE(holder.held());
        EXPECT_TRUE(copy("after a moment"));
    }
    EXPECT_THAT(clipboard_texts(), testing::ElementsAre("after a moment"));
    EXPECT_EQ(rw_error_lowest_class(), 0);

    {
        const ClipboardHolder holder(INFINITE);
        ASSERT_TRUE(holder.held());
        EXPECT_FALSE(copy("never copied"));
        EXPECT_EQ(rw_error_last_message(), RwMessage::clipboard_failed);
        ASSERT_NE(rw_error_last_text(), nullptr);
        EXPECT_THAT(rw_error_last_text(), HasSubstr("The clipboard is in use by another program."));
        EXPECT_THAT(rw_error_last_text(), testing::Not(HasSubstr("Error writing file.")));
    }
    EXPECT_THAT(clipboard_texts(), testing::ElementsAre("after a moment")) << "the page before stays";
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// A page of two graphs after each other; each chart file is the document's once it is written.
bool write_graph_pages(const std::string& path, int pages) {
    return test::write_metafile(path, "8.5 x 11in", pages, 2, 240,
                                [](rw_device_rec* device, int, int, const rw_page_spec& twips) {
                                    rw_output_item graph = test::page_graph("chart bytes", 240);
                                    rw_device_put_item(device, graph, twips);
                                });
}

// The printer and the clipboard take each graph of a replayed document out of the temporary folder, whole or for a
// page, and whether the graph could be drawn or not.
TEST_F(PrinterTest, GraphsPrintedOrCopiedLeaveNothingInTheTemporaryFolder) {
    const test::ScratchDirectory directory;
    const test::TemporaryFolder temporary(directory.path() + "/tmp");
    ASSERT_TRUE(write_graph_pages(directory.path() + "/graphs.rwm", 3));
    EXPECT_THAT(temporary.files(), testing::IsEmpty()) << "the document holds the charts";
    for (const char* driver : {"windows printer=kovtest", "clipboard"}) {
        for (const char* pages : {"", " frompage=2 topage=2"}) {
            const std::string invocation = "\"" + directory.path() + "/graphs.rwm\" driver=" + driver + pages;
            EXPECT_EQ(sm_rw_play_metafile(invocation.c_str()), 0) << invocation;
            EXPECT_THAT(temporary.files(), testing::IsEmpty()) << invocation;
        }
    }
}

// Where the pieces of a page land when another program pastes it from the clipboard, in that program's pixels.
struct Pasted {
    SIZE size{};               // the whole page
    std::vector<POINT> texts;  // where each text starts
    std::vector<RECT> graphs;  // the area each graph is played into
};

int CALLBACK paste_record(HDC dc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM data) {
    auto& pasted = *reinterpret_cast<Pasted*>(data);
    PlayMetaFileRecord(dc, table, record, static_cast<UINT>(objects));
    const auto* words = reinterpret_cast<const SHORT*>(record->rdParm);
    if (record->rdFunction == META_SCALEVIEWPORTEXT) {
        // A graph's own frame: its window's origin and extent, which the page set just before.
        SIZE extent{};
        GetWindowExtEx(dc, &extent);
        POINT corners[2] = {{0, 0}, {extent.cx, extent.cy}};
        LPtoDP(dc, corners, 2);
        pasted.graphs.push_back({corners[0].x, corners[0].y, corners[1].x, corners[1].y});
        return 1;
    }
    POINT at{};
    if (record->rdFunction == META_TEXTOUT) {
        const int text_words = (words[0] + 1) / 2;
        at = {words[2 + text_words], words[1 + text_words]};
    } else if (record->rdFunction == META_EXTTEXTOUT) {
        at = {words[1], words[0]};
    } else {
        return 1;
    }
    LPtoDP(dc, &at, 1);
    pasted.texts.push_back(at);
    return 1;
}

// Pastes the clipboard's page as a program does: played at the size the picture gives, in hundredths of a
// millimetre, on the display.
Pasted paste_clipboard_page() {
    Pasted pasted;
    if (!OpenClipboard(nullptr)) return pasted;
    HANDLE block = GetClipboardData(CF_METAFILEPICT);
    if (auto* picture = block ? static_cast<METAFILEPICT*>(GlobalLock(block)) : nullptr) {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        pasted.size = {MulDiv(picture->xExt, GetDeviceCaps(screen, LOGPIXELSX), 2540),
                       MulDiv(picture->yExt, GetDeviceCaps(screen, LOGPIXELSY), 2540)};
        SetMapMode(dc, MM_ANISOTROPIC);
        SetViewportExtEx(dc, pasted.size.cx, pasted.size.cy, nullptr);
        EnumMetaFile(dc, picture->hMF, paste_record, reinterpret_cast<LPARAM>(&pasted));
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        GlobalUnlock(block);
    }
    CloseClipboard();
    return pasted;
}

// Draws every graph as a placeable metafile of a rectangle two units to the inch, four wide and one high.
int export_rectangle(const std::string&, std::string_view, const std::string& out) {
    HDC dc = CreateMetaFileA(nullptr);
    Rectangle(dc, 0, 0, 8, 2);
    HMETAFILE metafile = CloseMetaFile(dc);
    std::string bits(GetMetaFileBitsEx(metafile, 0, nullptr), '\0');
    GetMetaFileBitsEx(metafile, static_cast<UINT>(bits.size()), bits.data());
    DeleteMetaFile(metafile);
    std::string header(22, '\0');
    const auto put = [&](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) header[at + i] = static_cast<char>(value >> (8 * i));
    };
    put(0, 0x9AC6CDD7, 4);
    put(10, 8, 2);  // right
    put(12, 2, 2);  // bottom
    put(14, 2, 2);  // units per inch
    return replace_file(out, header + bits) ? 0 : 1;
}

// A page copied to the clipboard pastes at its own size: its texts and its graph lie as far apart, in inches, as on the
// page, upright or turned, and on a page longer than a metafile's sixteen-bit coordinates reach, which is drawn
// smaller to fit them.
TEST_F(PrinterTest, ACopiedPagePastesAtItsOwnSize) {
    struct Page {
        const char* paper;
        int32_t orientation;
        int inches_down;  // from the first text to the second and the graph
    };
    HDC screen = GetDC(nullptr);
    const int dpi_x = GetDeviceCaps(screen, LOGPIXELSX);
    const int dpi_y = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    rw_chart_hook.export_file = export_rectangle;
    const ScopeExit no_charts([] { rw_chart_hook = {}; });
    for (const Page& page :
         {Page{"210 x 297mm", 0, 7}, Page{"8.5 x 11in", 1, 5}, Page{"8.5 x 14in", 0, 12}, Page{"8.5 x 30in", 0, 25}}) {
        rw_output_request request;
        request.driver = "clipboard";
        request.layout = paper(page.paper, page.orientation);
        rw_device_rec* device = rw_device_open(nullptr, request);
        ASSERT_NE(device, nullptr);
        rw_page_spec twips = request.layout;
        rw_layout_to_twips(twips, 144, 240);
        const int32_t down = page.inches_down * 1440;
        rw_device_set_position(device, 240, 0, twips);
        rw_output_item top = std::move(*text(0, "top"));
        rw_device_put_item(device, top, twips);
        rw_device_operation(device, &twips, DriverOp::line_end);
        rw_device_set_position(device, 240, down, twips);
        // Five inches in: 50 characters of 144 twips.
        rw_output_item across = std::move(*text(50, "across"));
        rw_device_put_item(device, across, twips);
        rw_output_item graph = test::page_graph("chart", 240);
        rw_device_put_item(device, graph, twips);
        rw_device_operation(device, &twips, DriverOp::line_end);
        rw_device_close(device);

        const Pasted pasted = paste_clipboard_page();
        EXPECT_NEAR(pasted.size.cx, twips.printable_width() * dpi_x / 1440, 1) << page.paper;
        EXPECT_NEAR(pasted.size.cy, twips.printable_length() * dpi_y / 1440, 1) << page.paper;
        ASSERT_EQ(pasted.texts.size(), 2u) << page.paper;
        EXPECT_NEAR(pasted.texts[1].x - pasted.texts[0].x, 5 * dpi_x, 2) << page.paper;
        EXPECT_NEAR(pasted.texts[1].y - pasted.texts[0].y, page.inches_down * dpi_y, 2) << page.paper;
        ASSERT_EQ(pasted.graphs.size(), 1u) << page.paper;
        const RECT& drawn = pasted.graphs.front();
        EXPECT_NEAR(drawn.left, pasted.texts[0].x, 2) << page.paper;
        // Placed through its own units, whose scale comes in whole pixels: at the display's few pixels to its height,
        // a graph far down a page may lie a little above or below its line.
        EXPECT_NEAR(drawn.top, pasted.texts[1].y, pasted.texts[1].y / 10) << page.paper;
        // Twenty characters wide, a line high.
        EXPECT_NEAR(drawn.right - drawn.left, 2 * dpi_x, 2) << page.paper;
        EXPECT_NEAR(drawn.bottom - drawn.top, dpi_y / 6, 2) << page.paper;
    }
}

}  // namespace
}  // namespace kov
