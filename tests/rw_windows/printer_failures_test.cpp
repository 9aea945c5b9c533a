// The printer and clipboard drivers when the window system refuses them: a device context that cannot be made again
// or reset for the settings, a page metafile that cannot be made, a text that cannot be drawn, a page that cannot be
// begun or ended, a print dialog that hands back blocks although it was not confirmed, and a copy cut short by the
// program's end. Also the status line while a print into a file is followed in its queue.
#include <windows.h>

#include <gmock/gmock.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <kov/keys.h>
#include <kov/report.h>
#include <kov/status_bar.h>
#include <kov/status_line.h>

#include "kovpack/command_line.h"
#include "px/dispatch.h"
#include "runtime/files.h"
#include "runtime/os.h"
#include "runtime/scope_guard.h"
#include "rw/drivers/driver.h"
#include "rw/errors/errors.h"
#include "rw/gui_hooks.h"
#include "rw/output/device.h"
#include "rw/output/output_context.h"
#include "rw/viewer/print_settings.h"
#include "rw_windows/kept_job.h"
#include "rw_windows/printer_calls.h"
#include "rw_windows/printer_driver.h"
#include "screen/keys/key_reader.h"
#include "support/paths.h"
#include "support/scratch_directory.h"
#include "support/scripted_terminal.h"
#include "support/session.h"
#include "support/table_of_cases.h"

namespace kov {
namespace {

using testing::HasSubstr;
using testing::Not;

// The calls a test replaces, with the system's put back at its end.
class ReplacedCalls {
public:
    ReplacedCalls() : saved_(rw_printer_calls_in_use()) {}
    ~ReplacedCalls() { rw_printer_calls_in_use() = saved_; }
    ReplacedCalls(const ReplacedCalls&) = delete;
    ReplacedCalls& operator=(const ReplacedCalls&) = delete;

    rw_printer_calls* operator->() const { return &rw_printer_calls_in_use(); }

private:
    rw_printer_calls saved_;
};

// A replaced call lets `calls_left` calls through to the system, then fails.
int calls_left = 0;

HDC WINAPI create_dc_then_fail(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA* mode) {
    return calls_left-- > 0 ? CreateDCA(driver, device, port, mode) : nullptr;
}
HDC WINAPI reset_dc_fails(HDC, const DEVMODEA*) { return nullptr; }
HDC WINAPI metafile_fails(LPCSTR) { return nullptr; }
BOOL WINAPI text_out_fails(HDC, int, int, LPCSTR, int) { return FALSE; }

// The page metafile the clipboard driver made last.
HDC made_metafile = nullptr;
// Drawn into a file, where a page ended as a metafile stands whole and one only let go as a drawing context
// does not.
std::string metafile_path;
HDC WINAPI metafile_on_disk(LPCSTR) { return made_metafile = CreateMetaFileA(metafile_path.c_str()); }

// A print dialog that the user cancels after it has made the blocks of the printer it showed.
HGLOBAL shown_mode = nullptr;
HGLOBAL shown_names = nullptr;
BOOL WINAPI dialog_cancelled_with_blocks(PRINTDLGA* dialog) {
    if (!dialog->hDevMode) dialog->hDevMode = shown_mode = GlobalAlloc(GMEM_MOVEABLE, sizeof(DEVMODEA));
    if (!dialog->hDevNames) dialog->hDevNames = shown_names = GlobalAlloc(GMEM_MOVEABLE, 64);
    return FALSE;
}

// A print dialog that the user cancels after it has put blocks of its own in place of those it was given, letting
// those go, as a dialog may that moves the settings it shows.
HGLOBAL replacing_mode = nullptr;
HGLOBAL replacing_names = nullptr;
HGLOBAL replaced(HGLOBAL given) {
    const SIZE_T size = GlobalSize(given);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), GlobalLock(given), size);
    GlobalUnlock(block);
    GlobalUnlock(given);
    GlobalFree(given);
    return block;
}
BOOL WINAPI dialog_cancelled_replacing_blocks(PRINTDLGA* dialog) {
    dialog->hDevMode = replacing_mode = replaced(dialog->hDevMode);
    dialog->hDevNames = replacing_names = replaced(dialog->hDevNames);
    return FALSE;
}

int WINAPI page_call_fails(HDC) { return 0; }

// The printer's queue, asked after a job has ended: it holds the job with these statuses in turn, then has it no
// more, unless the job stays, with the last of them, until it is let go or deleted. A queue that keeps jobs takes the
// driver's asking it to keep the job once printed. The job may wait behind a first job in the queue, which is
// stopped, prints a page more at each question, or prints one page all along; its printer may be paused. However the
// driver waits, the job is gone after so many questions.
constexpr DWORD keep_once_printed = 8;
constexpr DWORD let_go = 9;
constexpr size_t questions_at_most = 200;
enum class Ahead { none, still, printing, on_one_page };
struct Queue {
    std::vector<DWORD> statuses;
    bool stays = false;
    bool keeps_jobs = false;
    Ahead ahead = Ahead::none;
    bool printer_paused = false;
};
Queue queue;
size_t answered = 0;
bool job_ended = false;
std::vector<DWORD> job_commands;  // what the driver asked of the job, in turn
BOOL WINAPI job_in_queue(HANDLE, DWORD job, DWORD level, LPBYTE data, DWORD size, LPDWORD needed) {
    if (job_ended || queue.statuses.empty() || (answered == queue.statuses.size() && !queue.stays) ||
        answered == questions_at_most) {
        SetLastError(ERROR_INVALID_PARAMETER);
        *needed = 0;
        return FALSE;
    }
    *needed = sizeof(JOB_INFO_1A);
    if (level != job_information_level || !data || size < sizeof(JOB_INFO_1A)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    JOB_INFO_1A info{};
    info.JobId = job;
    info.Position = queue.ahead == Ahead::none ? 1 : 2;
    info.Status = queue.statuses[std::min(answered++, queue.statuses.size() - 1)];
    std::memcpy(data, &info, sizeof info);
    return TRUE;
}
// The same queue, whose job prints until the status line's section of this index no longer reads "none".
int times_section = 0;
BOOL WINAPI job_printing_till_times_show(HANDLE printer, DWORD job, DWORD level, LPBYTE data, DWORD size,
                                         LPDWORD needed) {
    if (std::string_view(sm_sb_gettext(times_section)) != "none") queue.statuses = {JOB_STATUS_PRINTED};
    return job_in_queue(printer, job, level, data, size, needed);
}
BOOL WINAPI jobs_in_queue(HANDLE, DWORD first, DWORD count, DWORD level, LPBYTE data, DWORD size, LPDWORD needed,
                          LPDWORD returned) {
    *returned = 0;
    *needed = queue.ahead == Ahead::none || first != 0 || count < 1 ? 0 : sizeof(JOB_INFO_1A);
    if (!*needed) return TRUE;
    if (level != job_information_level || !data || size < sizeof(JOB_INFO_1A)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    JOB_INFO_1A info{};
    info.JobId = 1;
    info.Position = 1;
    info.Status = queue.ahead == Ahead::still ? JOB_STATUS_PAUSED : JOB_STATUS_PRINTING;
    info.PagesPrinted = queue.ahead == Ahead::printing ? static_cast<DWORD>(answered) : 3;
    std::memcpy(data, &info, sizeof info);
    *returned = 1;
    return TRUE;
}
BOOL WINAPI printer_in_queue(HANDLE, DWORD level, LPBYTE data, DWORD size, LPDWORD needed) {
    *needed = sizeof(PRINTER_INFO_6);
    if (level != printer_status_level || !data || size < sizeof(PRINTER_INFO_6)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    const PRINTER_INFO_6 info{queue.printer_paused ? static_cast<DWORD>(PRINTER_STATUS_PAUSED) : 0};
    std::memcpy(data, &info, sizeof info);
    return TRUE;
}
BOOL WINAPI job_commanded(HANDLE, DWORD, DWORD, LPBYTE, DWORD command) {
    job_commands.push_back(command);
    if (command == keep_once_printed) return queue.keeps_jobs;
    if (command == let_go || command == JOB_CONTROL_DELETE) job_ended = true;
    return TRUE;
}

// The jobs that the driver commanded, beside what it asked of each (job_commands). A job that the queue holds beside
// the print's (left_job, below) is commanded apart.
std::vector<DWORD> commanded_jobs;
struct LeftJob;
bool is_left_job(DWORD job);
BOOL WINAPI job_commanded_by_number(HANDLE printer, DWORD job, DWORD level, LPBYTE data, DWORD command) {
    commanded_jobs.push_back(job);
    if (!is_left_job(job)) return job_commanded(printer, job, level, data, command);
    job_commands.push_back(command);
    return TRUE;
}

// The same queue, which also tells of each job its document, user and machine, and when it took it. It may hold a job
// that an earlier program left kept there, which has printed. The record that stands beside the file of the job is
// read as the queue is asked how the job stands, as a program killed then leaves it.
constexpr SYSTEMTIME submitted_at{2027, 1, 6, 2, 8, 59, 30, 123};
// A job that stays in its queue once printed, as the system's headers for older systems do not name it.
constexpr DWORD job_status_retained = 0x2000;
struct LeftJob {
    DWORD id = 0;
    SYSTEMTIME submitted = submitted_at;
    bool there = false;
};
LeftJob left_job;
bool is_left_job(DWORD job) { return job == left_job.id; }
std::string record_seen;
std::string record_watched = "job.prn.kovjob";  // whose text is seen while a job is followed
BOOL answer_with_details(DWORD job, DWORD status, const SYSTEMTIME& submitted, LPBYTE data, DWORD size,
                         LPDWORD needed) {
    static constexpr std::string_view names[] = {"Invoices", "clerk", "\\\\DESK"};
    *needed = sizeof(JOB_INFO_1A);
    for (const std::string_view name : names) *needed += static_cast<DWORD>(name.size() + 1);
    if (!data || size < *needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    JOB_INFO_1A info{};
    info.JobId = job;
    info.Status = status;
    info.Position = 1;
    info.Submitted = submitted;
    char* strings = reinterpret_cast<char*>(data) + sizeof info;
    LPSTR* fields[] = {&info.pDocument, &info.pUserName, &info.pMachineName};
    for (size_t i = 0; i < std::size(names); ++i) {
        *fields[i] = strings;
        std::memcpy(strings, names[i].data(), names[i].size());
        strings[names[i].size()] = '\0';
        strings += names[i].size() + 1;
    }
    std::memcpy(data, &info, sizeof info);
    return TRUE;
}
BOOL WINAPI job_in_queue_with_details(HANDLE printer, DWORD job, DWORD level, LPBYTE data, DWORD size, LPDWORD needed) {
    if (is_left_job(job)) {
        if (left_job.there)
            return answer_with_details(job, JOB_STATUS_PRINTED | job_status_retained, left_job.submitted, data, size,
                                       needed);
        *needed = 0;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Whether the queue holds the job, asked without taking its next status; then its status.
    DWORD standing_size = 0;
    job_in_queue(printer, job, level, nullptr, 0, &standing_size);
    JOB_INFO_1A standing{};
    if (standing_size && !answer_with_details(job, 0, submitted_at, nullptr, 0, needed) && (!data || size < *needed))
        return FALSE;
    if (!standing_size ||
        !job_in_queue(printer, job, level, reinterpret_cast<LPBYTE>(&standing), sizeof standing, &standing_size)) {
        *needed = 0;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    record_seen = read_file(record_watched).value_or(record_seen);
    return answer_with_details(job, standing.Status, submitted_at, data, size, needed);
}

bool is_freed(HGLOBAL block) { return GlobalFlags(block) == GMEM_INVALID_HANDLE; }

// The queue of the test's as given, before it has answered or been asked anything.
void begin_queue(const Queue& given) {
    queue = given;
    answered = 0;
    job_ended = false;
    job_commands.clear();
    commanded_jobs.clear();
}

// A print into the file `output`, over what stands there, on pages of that layout; null where it cannot begin.
rw_device_rec* open_print_into(const char* output, const rw_page_spec& layout) {
    rw_output_request request;
    request.driver = "windows";
    request.output = output;
    request.overwrite = 1;
    request.layout = layout;
    return rw_device_open(nullptr, request);
}

rw_page_spec twips_of(std::string_view size, int32_t orientation) {
    rw_page_spec layout;
    rw_layout_parse(layout, orientation, -1, size, "0.5in", "0.5in", "0.5in", "0.5in");
    rw_layout_to_twips(layout, 144, 240);
    return layout;
}

rw_output_item text(std::string_view words, Placement placement = Placement::fixed) {
    rw_output_item item;
    item.flags = rw_item_flag::text;
    item.placement = placement;
    item.x = 200;
    item.width = static_cast<int32_t>(words.size()) * 100;
    item.width_chars = item.printed_width = static_cast<int32_t>(words.size());
    item.char_width = 144;
    item.line_height = 240;
    item.data = rw_text_data{.text = std::string(words), .font = "Arial", .height = 240};
    return item;
}

// Whether the device took a line of `words` on a page of that layout; with `ended`, the line's band is ended too.
bool put_line(rw_device_rec* device, const rw_page_spec& layout, std::string_view words,
              Placement placement = Placement::fixed, bool ended = true) {
    rw_device_set_position(device, 240, 720, layout);
    rw_output_item item = text(words, placement);
    const bool put = rw_device_put_item(device, item, layout) == 0;
    if (!ended) return put;
    return rw_device_operation(device, const_cast<rw_page_spec*>(&layout), DriverOp::line_end) == 0 && put;
}

// Opens the device that `request` asks for, puts a line of `words` on its page and closes it: whether the close says
// that it failed, or none where the device did not open.
std::optional<bool> printed_a_line(rw_output_request& request, std::string_view words) {
    rw_device_rec* device = rw_device_open(nullptr, request);
    if (!device) return std::nullopt;
    put_line(device, request.layout, words);
    bool failed = false;
    rw_device_close(device, &failed);
    return failed;
}

std::string last_error() { return rw_error_last_text() ? rw_error_last_text() : "<none>"; }

// Puts a text alone on the clipboard, as another program does.
void put_on_clipboard(const char* words) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const size_t size = std::char_traits<char>::length(words) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), words, size);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}
// The clipboard's text, or "<a page>" when it holds a page.
std::string clipboard_text() {
    if (!OpenClipboard(nullptr)) return "<the clipboard cannot be opened>";
    std::string words = "<no text>";
    HANDLE block = GetClipboardData(CF_TEXT);
    if (const char* data = block ? static_cast<const char*>(GlobalLock(block)) : nullptr) {
        words = data;
        GlobalUnlock(block);
    }
    const bool page = IsClipboardFormatAvailable(CF_METAFILEPICT);
    CloseClipboard();
    return page ? "<a page>" : words;
}

class PrinterFailures : public testing::Test {
protected:
    PrinterFailures() {
        sm_rw_gui_init();
        rw_driver_list_init();
        rw_error_reset();
    }
    ~PrinterFailures() override { rw_error_reset(); }

    // The queue is the test's: its jobs and its printer, each job as `get_job` gives it and commanded by `set_job`.
    void queue_of_the_test(decltype(&GetJobA) get_job, decltype(&SetJobA) set_job) {
        calls_->get_job = get_job;
        calls_->enum_jobs = jobs_in_queue;
        calls_->set_job = set_job;
        calls_->get_printer = printer_in_queue;
    }

    ReplacedCalls calls_;
};

// Copies, a paper bin or a paper that the printer does not take, when it makes its device context again or resets it
// for them, fail the job with the printer's name: it does not print on what it had.
TEST_F(PrinterFailures, SettingsThePrinterDoesNotTakeFailTheJobWithThePrintersName) {
    struct Case {
        const char* name;
        bool kept_settings;  // the print dialog's settings, whose context is made anew; else reset
    };
    for (const Case& c : {Case{"reset for a named printer", false}, Case{"made anew from kept settings", true}}) {
        SCOPED_TRACE(c.name);
        rw_error_reset();
        rw_print_request_rec defaults;
        if (c.kept_settings) {
            defaults.flags = rw_print_flag::defaults;
            ASSERT_EQ(rw_call_gui(GuiOp::print_dialog, nullptr, &defaults), 1);
            ASSERT_NE(defaults.settings, nullptr) << "the default printer, kovtest";
            calls_left = 1;
            calls_->create_dc = create_dc_then_fail;
        } else {
            calls_->reset_dc = reset_dc_fails;
        }
        rw_output_request request;
        request.driver = "windows";
        request.printer = c.kept_settings ? "" : "kovtest";
        request.printer_settings = defaults.settings;
        request.copies = 3;
        request.layout = twips_of("210 x 297mm", 0);
        EXPECT_EQ(rw_device_open(nullptr, request), nullptr);
        EXPECT_EQ(rw_error_last_message(), RwMessage::cannot_open_printer);
        EXPECT_THAT(last_error(), HasSubstr("Printer: kovtest"));
        EXPECT_THAT(last_error(), Not(HasSubstr("Error writing file.")));
        calls_->create_dc = CreateDCA;
        calls_->reset_dc = ResetDCA;
        defaults.flags = rw_print_flag::release;
        rw_call_gui(GuiOp::print_dialog, nullptr, &defaults);
    }
}

// A landscape page after a portrait one that the printer cannot be reset for is not drawn on the portrait sheet: the
// job fails there, with the printer's name.
TEST_F(PrinterFailures, APageThePrinterCannotBeResetForIsNotDrawn) {
    rw_output_request request;
    request.driver = "windows";
    request.printer = "kovtest";
    const rw_page_spec portrait = twips_of("210 x 297mm", 0);
    const rw_page_spec landscape = twips_of("210 x 297mm", 1);
    request.layout = portrait;
    rw_device_rec* device = rw_device_open(nullptr, request);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(put_line(device, portrait, "Portrait page"));
    rw_device_new_page(device);
    calls_->reset_dc = reset_dc_fails;
    EXPECT_FALSE(put_line(device, landscape, "Landscape page"));
    EXPECT_FALSE(put_line(device, landscape, "Another line"));
    EXPECT_EQ(rw_error_last_message(), RwMessage::cannot_open_printer);
    EXPECT_THAT(last_error(), HasSubstr("Printer: kovtest"));
    EXPECT_THAT(last_error(), Not(HasSubstr("Error writing file.")));
    bool failed = false;
    rw_device_close(device, &failed);
    EXPECT_TRUE(failed);
}

// A printer that cannot draw a text, begin a page or end one (as the next begins, or at the job's close) fails the job
// with its name, as a printer it cannot open does; printing into a file, the file is named.
TEST_F(PrinterFailures, APrinterThatFailsAPageOrATextIsNamed) {
    enum class Failing { text, page_start, page_end, last_page_end };
    struct Case {
        const char* name;
        Failing failing;
        const char* output;
    };
    const rw_page_spec layout = twips_of("210 x 297mm", 0);
    for (const Case& c : {Case{"a text", Failing::text, ""}, Case{"a page's start", Failing::page_start, ""},
                          Case{"a page's end", Failing::page_end, ""},
                          Case{"the last page's end, at close", Failing::last_page_end, ""},
                          Case{"a text, printed into a file", Failing::text, "job.prn"}}) {
        SCOPED_TRACE(c.name);
        rw_error_reset();
        calls_->text_out = c.failing == Failing::text ? text_out_fails : TextOutA;
        calls_->start_page = c.failing == Failing::page_start ? page_call_fails : StartPage;
        const bool page_end_fails = c.failing == Failing::page_end || c.failing == Failing::last_page_end;
        calls_->end_page = page_end_fails ? page_call_fails : EndPage;
        rw_output_request request;
        request.driver = "windows";
        request.printer = *c.output ? "" : "kovtest";
        request.output = c.output;
        request.overwrite = 1;
        request.layout = layout;
        rw_device_rec* device = rw_device_open(nullptr, request);
        ASSERT_NE(device, nullptr) << last_error();
        const bool first = put_line(device, layout, "First page");
        if (c.failing == Failing::page_end) {
            EXPECT_TRUE(first);
            rw_device_new_page(device);
            put_line(device, layout, "Second page");
        } else {
            EXPECT_EQ(first, c.failing == Failing::last_page_end);
        }
        bool failed = false;
        rw_device_close(device, &failed);
        EXPECT_TRUE(failed);
        if (*c.output) {
            EXPECT_EQ(rw_error_last_message(), RwMessage::write_error);
            EXPECT_THAT(last_error(), HasSubstr("job.prn"));
        } else {
            EXPECT_EQ(rw_error_last_message(), RwMessage::cannot_open_printer);
            EXPECT_THAT(last_error(), HasSubstr("Printer: kovtest"));
            EXPECT_THAT(last_error(), Not(HasSubstr("Error writing file.")));
        }
    }
    DeleteFileA("job.prn");
}

// A job into a file that fails on its way (a text, a page's start, its last page's end, or its queue after the job
// ended: in error, cancelled, deleted from it unseen by a queue that was to keep it, or waiting behind a first job
// that is stopped, on a paused printer, or on one page for longer than a page may take), or that the program's end
// cuts short, leaves the file it was to replace byte for byte and nothing beside it, and names that file; a queue
// with nothing alive in it is given up soon. One that ends well takes its place: printed and let go from a queue that
// keeps it, also after waiting longer than a queue may stand still behind a first job that prints its pages or spends
// long on one page, or on a long page of its own, gone from one that keeps no job after it held it a moment, or at
// once; it also writes a file that was not there yet.
TEST_F(PrinterFailures, APrintIntoAFileThatFailsLeavesTheFileItWasToReplace) {
    enum class Failing { nothing, text, page_start, last_page_end, queue, programs_end };
    struct Case {
        const char* name;
        Failing failing;
        Queue queue;                           // none: the system's own
        std::vector<DWORD> commands = {};      // what the driver asks of the job in a queue of the test's
        size_t questions = questions_at_most;  // how many the queue is asked at most
    };
    const test::ScratchDirectory directory;
    const auto names_here = [] {
        std::vector<std::string> names;
        for (const DirectoryEntry& entry : read_directory(".").value_or(std::vector<DirectoryEntry>{}))
            names.push_back(entry.name);
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::string old = "last week's printed report, which no failed job may take away";
    const rw_page_spec layout = twips_of("210 x 297mm", 0);
    constexpr DWORD printing = JOB_STATUS_PRINTING;
    constexpr DWORD stall_ms = 500;            // ten questions
    constexpr DWORD printing_stall_ms = 3000;  // sixty
    constexpr size_t soon = 20;
    std::vector<DWORD> waits_then_printed(40, 0);
    waits_then_printed.push_back(JOB_STATUS_PRINTED);
    std::vector<DWORD> prints_a_long_page(40, printing);
    prints_a_long_page.push_back(JOB_STATUS_PRINTED);
    const Case cases[] = {{"a text", Failing::text},
                          {"a page's start", Failing::page_start},
                          {"the last page's end, at close", Failing::last_page_end},
                          {"the job, in error in its queue after its end",
                           Failing::queue,
                           {{printing, printing, JOB_STATUS_ERROR}, true},
                           {keep_once_printed, JOB_CONTROL_DELETE}},
                          {"the job, deleted from a queue that was to keep it",
                           Failing::queue,
                           {{printing, printing}, false, true},
                           {keep_once_printed}},
                          {"the job, cancelled in its queue",
                           Failing::queue,
                           {{printing, printing | JOB_STATUS_DELETING}, false, true},
                           {keep_once_printed, JOB_CONTROL_DELETE}},
                          {"the job, behind a first job that stands still",
                           Failing::queue,
                           {{0}, true, true, Ahead::still},
                           {keep_once_printed, JOB_CONTROL_DELETE},
                           soon},
                          {"the job, behind a first job that prints on a paused printer",
                           Failing::queue,
                           {{0}, true, true, Ahead::on_one_page, true},
                           {keep_once_printed, JOB_CONTROL_DELETE},
                           soon},
                          {"the job, behind a first job on one page for longer than a page may take",
                           Failing::queue,
                           {{0}, true, true, Ahead::on_one_page},
                           {keep_once_printed, JOB_CONTROL_DELETE}},
                          {"the program's end, under the job", Failing::programs_end},
                          {"nothing, the job printed and let go by a queue that keeps it",
                           Failing::nothing,
                           {{printing, printing, JOB_STATUS_PRINTED}, true, true},
                           {keep_once_printed, let_go}},
                          {"nothing, the job printed behind a first job that prints its pages",
                           Failing::nothing,
                           {waits_then_printed, true, true, Ahead::printing},
                           {keep_once_printed, let_go}},
                          {"nothing, the job printed behind a first job that spends long on one page",
                           Failing::nothing,
                           {waits_then_printed, true, true, Ahead::on_one_page},
                           {keep_once_printed, let_go}},
                          {"nothing, the job printed after a long page of its own",
                           Failing::nothing,
                           {prints_a_long_page, true, true},
                           {keep_once_printed, let_go}},
                          {"nothing, the job held a moment by a queue that keeps no job",
                           Failing::nothing,
                           {{printing, printing, 0}},
                           {keep_once_printed}},
                          {"nothing", Failing::nothing}};
    test::for_each_case(
        cases, [](const Case& c) { return c.name; },
        [&](const Case& c) {
            rw_error_reset();
            test::ScratchDirectory::write("job.prn", old);
            const std::vector<std::string> before = names_here();
            calls_->text_out = c.failing == Failing::text ? text_out_fails : TextOutA;
            calls_->start_page = c.failing == Failing::page_start ? page_call_fails : StartPage;
            calls_->end_page = c.failing == Failing::last_page_end ? page_call_fails : EndPage;
            const bool stand_in = !c.queue.statuses.empty();
            calls_->get_job = stand_in ? job_in_queue : GetJobA;
            calls_->enum_jobs = stand_in ? jobs_in_queue : EnumJobsA;
            calls_->set_job = stand_in ? job_commanded : SetJobA;
            calls_->get_printer = stand_in ? printer_in_queue : GetPrinterA;
            calls_->job_stall_ms = stand_in ? stall_ms : rw_printer_calls{}.job_stall_ms;
            calls_->job_printing_stall_ms = stand_in ? printing_stall_ms : rw_printer_calls{}.job_printing_stall_ms;
            begin_queue(c.queue);
            rw_device_rec* device = open_print_into("job.prn", layout);
            ASSERT_NE(device, nullptr) << last_error();
            put_line(device, layout, "First page");
            rw_device_new_page(device);
            put_line(device, layout, "Second page");
            bool failed = false;
            if (c.failing == Failing::programs_end)
                rw_device_end_all();
            else
                rw_device_close(device, &failed);
            EXPECT_EQ(names_here(), before) << "nothing is left beside it";
            if (stand_in) {
                EXPECT_EQ(job_commands, c.commands);
                EXPECT_LT(answered, questions_at_most) << "the wait ends by itself";
                EXPECT_LE(answered, c.questions) << "nothing alive in the queue is waited for long";
            }
            if (c.failing == Failing::nothing) {
                EXPECT_FALSE(failed) << last_error();
                EXPECT_THAT(read_file("job.prn").value_or("<none>"), testing::StartsWith("%!PS"));
                EXPECT_THAT(read_file("job.prn").value_or("<none>"), HasSubstr("%%Page: 2 2"));
                return;
            }
            EXPECT_TRUE(read_file("job.prn") == old) << "the old file stays byte for byte";
            if (c.failing == Failing::programs_end) return;
            EXPECT_TRUE(failed);
            EXPECT_EQ(rw_error_last_message(), RwMessage::write_error);
            EXPECT_THAT(last_error(), HasSubstr("job.prn"));
        });
    calls_->get_job = GetJobA;
    calls_->enum_jobs = EnumJobsA;
    calls_->set_job = SetJobA;
    calls_->get_printer = GetPrinterA;
    calls_->job_stall_ms = rw_printer_calls{}.job_stall_ms;
    calls_->job_printing_stall_ms = rw_printer_calls{}.job_printing_stall_ms;
    rw_error_reset();
    DeleteFileA("job.prn");
    rw_output_request request;
    request.driver = "windows";
    request.output = "new.prn";
    request.layout = layout;
    const std::optional<bool> failed = printed_a_line(request, "A new file");
    ASSERT_TRUE(failed.has_value()) << last_error();
    EXPECT_FALSE(*failed) << last_error();
    EXPECT_THAT(read_file("new.prn").value_or("<none>"), testing::StartsWith("%!PS"));
    EXPECT_THAT(names_here(), testing::ElementsAre(".", "..", "new.prn"));
}

// The queue of the test's, where the user types, at its fifth question, a key and then one that stops a run.
constexpr size_t typed_at = 5;
constexpr int typed_before = 'a';
BOOL WINAPI job_in_queue_as_the_user_types(HANDLE printer, DWORD job, DWORD level, LPBYTE data, DWORD size,
                                           LPDWORD needed) {
    if (answered == typed_at && data) {
        // The next key last.
        sm_ungetkey(EXIT);
        sm_ungetkey(typed_before);
    }
    return job_in_queue(printer, job, level, data, size, needed);
}

// A print into a file whose queue says on and on that it prints the job (a driver that hangs as it prints) is given up
// by the user with a key that stops a run, typed behind another: the job is deleted from its queue, the file stays as
// it was, the run stops quietly, and the other key waits for what reads keys next. A run that may not be stopped waits
// on, and prints its file.
TEST_F(PrinterFailures, APrintIntoAFileThatWaitsForItsQueueIsGivenUpByTheUser) {
    const test::ScratchDirectory directory;
    queue_of_the_test(job_in_queue_as_the_user_types, job_commanded);
    const std::string old = "last week's printed report";
    const rw_page_spec layout = twips_of("210 x 297mm", 0);
    std::vector<DWORD> printing_long(40, JOB_STATUS_PRINTING);
    printing_long.push_back(JOB_STATUS_PRINTED);
    for (const bool may_stop : {true, false}) {
        SCOPED_TRACE(may_stop ? "a run that may be stopped" : "a run that may not");
        rw_error_reset();
        test::ScratchDirectory::write("job.prn", old);
        begin_queue({printing_long, true, true});
        rw_output_request request;
        request.driver = "windows";
        request.output = "job.prn";
        request.overwrite = 1;
        request.nocancel = may_stop ? 0 : 1;
        request.layout = layout;
        const std::optional<bool> printed = printed_a_line(request, "A page");
        ASSERT_TRUE(printed.has_value()) << last_error();
        const bool failed = *printed;
        // What waits next, and whether a key that stops a run waits still; then nothing waits.
        const int next = sm_keyhit(0) ? key_next_waiting() : 0;
        const bool stop_waits = key_bring_forward([](int key) { return key == EXIT; });
        key_discard_typeahead();
        if (may_stop) {
            EXPECT_TRUE(failed);
            EXPECT_EQ(job_commands, (std::vector<DWORD>{keep_once_printed, JOB_CONTROL_DELETE}));
            EXPECT_EQ(answered, typed_at + 1) << "given up as the key is typed";
            EXPECT_TRUE(read_file("job.prn") == old) << "the old file stays byte for byte";
            EXPECT_EQ(rw_error_lowest_class(), static_cast<int>(ErrorClass::end_report_quiet)) << last_error();
            EXPECT_NE(rw_error_last_message(), RwMessage::write_error);
            EXPECT_EQ(next, typed_before);
            EXPECT_FALSE(stop_waits) << "it was taken";
        } else {
            EXPECT_FALSE(failed) << last_error();
            EXPECT_EQ(job_commands, (std::vector<DWORD>{keep_once_printed, let_go}));
            EXPECT_THAT(read_file("job.prn").value_or("<none>"), testing::StartsWith("%!PS"));
            EXPECT_EQ(next, typed_before);
            EXPECT_TRUE(stop_waits);
        }
    }
}

// The screen as the user saw it while the print waited for its queue, at the first question after the run's progress
// window was painted again (its picture of the output stays on the terminal meanwhile); where `cancelled`, the user
// then pressed its Cancel (Return, on the window's one button).
std::string seen_while_waiting;
bool cancelled = false;
test::ScriptedTerminal* user_screen = nullptr;
BOOL WINAPI job_in_queue_seen_by_the_user(HANDLE printer, DWORD job, DWORD level, LPBYTE data, DWORD size,
                                          LPDWORD needed) {
    if (data && answered == 0) user_screen->segments.clear();
    const auto cancel_painted = [] {
        return std::ranges::any_of(user_screen->segments, [](const test::ScriptedTerminal::Segment& painted) {
            return user_screen->line(painted.line).find("Cancel") != std::string::npos;
        });
    };
    if (data && seen_while_waiting.empty() && cancel_painted()) {
        seen_while_waiting = user_screen->text();
        if (cancelled) sm_ungetkey(NL);
    }
    return job_in_queue(printer, job, level, data, size, needed);
}

// While a print into a file waits for its queue, the run's progress window, gone as its output ended, shows again
// with the file's name, and its Cancel gives the print up as the keys that stop a run do: the job is deleted from its
// queue, the file stays as it was and the run stops quietly. The window goes as the wait ends, also where the job
// reaches its file.
TEST_F(PrinterFailures, APrintIntoAFileThatWaitsForItsQueueShowsTheRunsProgressWindowWhoseCancelGivesItUp) {
    const test::ScratchDirectory directory;
    // The report writer's library holds the window; here it lies beside the report.
    const std::vector<std::string> pack_window{"screen", "rwviewst",
                                               test::source_dir() + "/resources/rw/screens/rwviewst.toml"};
    ASSERT_EQ(pack::run_command_line(pack_window).errors, "");
    test::Session session;
    user_screen = &session.terminal;
    queue_of_the_test(job_in_queue_seen_by_the_user, job_commanded);
    const std::string old = "last week's printed report";
    std::vector<DWORD> printing_long(40, JOB_STATUS_PRINTING);
    printing_long.push_back(JOB_STATUS_PRINTED);
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "waited for");
        cancelled = cancel;
        seen_while_waiting.clear();
        rw_error_reset();
        test::ScratchDirectory::write("job.prn", old);
        begin_queue({cancel ? std::vector<DWORD>(questions_at_most, JOB_STATUS_PRINTING) : printing_long, true, true});

        rw_output_request request;
        request.driver = "windows";
        request.output = "job.prn";
        request.overwrite = 1;
        request.layout = twips_of("210 x 297mm", 0);
        const std::optional<bool> failed = printed_a_line(request, "A page");
        ASSERT_TRUE(failed.has_value()) << last_error();
        EXPECT_THAT(seen_while_waiting, HasSubstr("job.prn"));
        EXPECT_THAT(seen_while_waiting, HasSubstr("Cancel"));
        sm_flush();
        EXPECT_THAT(user_screen->text(), Not(HasSubstr("Cancel"))) << "the window stays";
        EXPECT_EQ(sm_keyhit(0), 0) << "the key was the window's";
        if (!cancel) {
            EXPECT_FALSE(*failed) << last_error();
            EXPECT_EQ(job_commands, (std::vector<DWORD>{keep_once_printed, let_go}));
            EXPECT_THAT(read_file("job.prn").value_or("<none>"), testing::StartsWith("%!PS"));
            continue;
        }
        EXPECT_TRUE(*failed);
        EXPECT_EQ(job_commands, (std::vector<DWORD>{keep_once_printed, JOB_CONTROL_DELETE}));
        EXPECT_LT(answered, questions_at_most) << "given up";
        EXPECT_TRUE(read_file("job.prn") == old) << "the old file stays byte for byte";
        EXPECT_EQ(rw_error_lowest_class(), static_cast<int>(ErrorClass::end_report_quiet)) << last_error();
        EXPECT_NE(rw_error_last_message(), RwMessage::write_error);
    }
}

// The queue is asked between pauses that take the window system's messages, and the status line's times go on there
// as the job is followed: before, they stood still until it had reached its file.
TEST_F(PrinterFailures, TheStatusLinesTimesGoOnWhileAPrintIntoAFileIsFollowedInItsQueue) {
    const test::ScratchDirectory directory;
    const test::Session session;
    const WindowSystemDispatch window_system = px_get_dispatch();
    px_set_dispatch([](unsigned, int, void*) { return px_ok; });
    const ScopeExit dispatch_back([&] { px_set_dispatch(window_system); });
    times_section = sm_sb_insert(0, SBS_ELAPSED_TIME, 10);
    ASSERT_EQ(sm_sb_settext(times_section, "none"), 0);
    queue_of_the_test(job_printing_till_times_show, job_commanded);
    begin_queue({{JOB_STATUS_PRINTING}, true, true});

    const rw_page_spec layout = twips_of("210 x 297mm", 0);
    rw_device_rec* device = open_print_into("job.prn", layout);
    ASSERT_NE(device, nullptr) << last_error();
    put_line(device, layout, "A page");
    bool failed = true;
    rw_device_close(device, &failed);
    EXPECT_FALSE(failed) << last_error();
    EXPECT_NE(std::string_view(sm_sb_gettext(times_section)), "none");
    EXPECT_LT(answered, questions_at_most) << "the job was given up";
    EXPECT_EQ(job_commands, (std::vector<DWORD>{keep_once_printed, let_go}));
}

// A program killed as it followed a print into a file, whose job its queue keeps till then, leaves a record of the job
// beside the file. The next print into the file lets go of that job where it is provably the one recorded, not one
// that has taken its number since, and the record goes, also one whose writing stopped; a record that a print under
// way holds stays, and so does a file of the record's name that is no record.
TEST_F(PrinterFailures, AJobKeptForAProgramKilledIsLetGoByTheNextPrintIntoItsFile) {
    const test::ScratchDirectory directory;
    queue_of_the_test(job_in_queue_with_details, job_commanded_by_number);
    const rw_page_spec layout = twips_of("210 x 297mm", 0);
    const auto print = [&](const std::string& output = "job.prn") {
        begin_queue({{JOB_STATUS_PRINTING, JOB_STATUS_PRINTED}, true, true});
        rw_device_rec* device = open_print_into(output.c_str(), layout);
        if (!device) return false;
        put_line(device, layout, "A page");
        bool failed = true;
        rw_device_close(device, &failed);
        return !failed;
    };
    const std::string record = "job.prn.kovjob";
    record_seen.clear();
    ASSERT_TRUE(print()) << last_error();
    const std::optional<KeptJob> recorded = read_kept_job(record_seen);
    ASSERT_TRUE(recorded) << record_seen;
    ASSERT_FALSE(commanded_jobs.empty());
    EXPECT_EQ(*recorded, (KeptJob{"kovtest", commanded_jobs.front(), submitted_at, "Invoices", "clerk", "\\\\DESK"}));
    EXPECT_FALSE(file_exists(record)) << "it goes with the job";

    struct Case {
        const char* name;
        std::string record;
        LeftJob job;
        bool held;  // by a print under way
        bool let_go;
    };
    // What a program killed as it followed a job of another number left, in the queue beside the print's.
    constexpr DWORD left_number = 4242;
    ASSERT_NE(recorded->id, left_number);
    KeptJob left = *recorded;
    left.id = left_number;
    const std::string left_record = kept_job_text(left);
    ASSERT_EQ(left_record,
              "kovrun kept job 1\nprinter kovtest\njob 4242\nsubmitted 2027 1 6 2 8 59 30 123\n"
              "document Invoices\nuser clerk\nmachine \\\\DESK\nend\n");
    ASSERT_EQ(record_seen, kept_job_text(*recorded));
    SYSTEMTIME later = submitted_at;
    later.wDay += 1;
    const std::string mine = "my notes\n";
    const Case cases[] = {
        {"the job recorded, still kept", left_record, {left_number, submitted_at, true}, false, true},
        {"another job that has taken its number", left_record, {left_number, later, true}, false, false},
        {"the job gone from the queue", left_record, {left_number, submitted_at, false}, false, false},
        {"a record that a print under way holds", left_record, {left_number, submitted_at, true}, true, false},
        {"a file of the user's of that name", mine, {left_number, submitted_at, true}, false, false},
        {"a record whose writing stopped", left_record.substr(0, 30), {left_number, submitted_at, true}, false, false},
    };
    test::for_each_case(
        cases, [](const Case& c) { return c.name; },
        [&](const Case& c) {
            rw_error_reset();
            test::ScratchDirectory::write(record, c.record);
            File held = c.held ? rt_fopen(record, OpenMode::update) : nullptr;
            if (c.held) {
                ASSERT_TRUE(held && os::try_lock_for_writing(held.get()));
            }
            left_job = c.job;
            EXPECT_TRUE(print()) << last_error();
            left_job = {};
            size_t let_go_of_left = 0;
            for (size_t i = 0; i < commanded_jobs.size(); ++i)
                if (commanded_jobs[i] == c.job.id && job_commands[i] == let_go) ++let_go_of_left;
            EXPECT_EQ(let_go_of_left, c.let_go ? 1u : 0u);
            ASSERT_GE(job_commands.size(), 2u);
            EXPECT_THAT(std::vector(job_commands.end() - 2, job_commands.end()),
                        testing::ElementsAre(keep_once_printed, let_go))
                << "the print's own job";
            const bool stays = c.held || c.record == mine;
            EXPECT_EQ(read_file(record), stays ? std::optional(c.record) : std::nullopt);
            held.reset();
            remove_file(record);
        });

    // The record stands beside the file's long name, whichever name a print into it is given: a print through its
    // short name finds the one left beside the long name, and leaves its own there while it follows its job.
    const std::string long_name = "the job of the day.prn";
    test::ScratchDirectory::write(long_name, "the last print\n");
    std::string short_name(MAX_PATH, '\0');
    short_name.resize(GetShortPathNameA(long_name.c_str(), short_name.data(), MAX_PATH));
    ASSERT_THAT(short_name, Not(HasSubstr("the job")));
    const ScopedValue<std::string> watched(record_watched, long_name + ".kovjob");
    test::ScratchDirectory::write(record_watched, left_record);
    left_job = {left_number, submitted_at, true};
    record_seen.clear();
    EXPECT_TRUE(print(short_name)) << last_error();
    left_job = {};
    EXPECT_THAT(commanded_jobs, testing::Contains(left_number));
    EXPECT_EQ(read_kept_job(record_seen).value_or(KeptJob{}).id, commanded_jobs.back()) << record_seen;
    EXPECT_FALSE(file_exists(record_watched));
    EXPECT_FALSE(file_exists(short_name + ".kovjob"));

    // One that an earlier run left beside the name the print was given, here the short one, is found there too.
    commanded_jobs.clear();
    test::ScratchDirectory::write(short_name + ".kovjob", left_record);
    left_job = {left_number, submitted_at, true};
    EXPECT_TRUE(print(short_name)) << last_error();
    left_job = {};
    EXPECT_THAT(commanded_jobs, testing::Contains(left_number));
    EXPECT_FALSE(file_exists(short_name + ".kovjob"));
}

// A clipboard page that has nothing to be drawn in, or whose text cannot be drawn (as it is placed, or for a text
// that floats right at the band's end or the page's), is not put on the clipboard, which keeps what it held; the copy
// says why it failed, not that a file could not be written.
TEST_F(PrinterFailures, AClipboardPageNotWhollyDrawnLeavesTheClipboardAsItWas) {
    struct Case {
        const char* name;
        decltype(&CreateMetaFileA) metafile;
        Placement placement;
        bool band_ended;
    };
    for (const Case& c :
         {Case{"no metafile", metafile_fails, Placement::fixed, true},
          Case{"a text that fails", CreateMetaFileA, Placement::fixed, true},
          Case{"a text floating right, at the band's end", CreateMetaFileA, Placement::float_right, true},
          Case{"a text floating right, at the page's end", CreateMetaFileA, Placement::float_right, false}}) {
        SCOPED_TRACE(c.name);
        rw_error_reset();
        put_on_clipboard("held before");
        calls_->create_metafile = c.metafile;
        calls_->text_out = text_out_fails;
        rw_output_request request;
        request.driver = "clipboard";
        request.layout = twips_of("210 x 297mm", 0);
        rw_device_rec* device = rw_device_open(nullptr, request);
        ASSERT_NE(device, nullptr);
        put_line(device, request.layout, "never copied", c.placement, c.band_ended);
        bool failed = false;
        rw_device_close(device, &failed);
        EXPECT_TRUE(failed);
        EXPECT_EQ(rw_error_last_message(), RwMessage::clipboard_failed);
        EXPECT_THAT(last_error(), Not(HasSubstr("Error writing file.")));
        EXPECT_EQ(clipboard_text(), "held before");
    }
}

// A copy whose page the program's end cuts short lets the page's metafile go, ended as a metafile, and puts nothing
// on the clipboard.
TEST_F(PrinterFailures, ACopyCutShortByTheProgramsEndLetsItsPageGo) {
    const test::ScratchDirectory directory;
    metafile_path = directory.path() + "\\page.wmf";
    put_on_clipboard("held before");
    calls_->create_metafile = metafile_on_disk;
    made_metafile = nullptr;
    rw_output_request request;
    request.driver = "clipboard";
    request.layout = twips_of("210 x 297mm", 0);
    rw_device_rec* device = rw_device_open(nullptr, request);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(put_line(device, request.layout, "cut short"));
    ASSERT_NE(made_metafile, nullptr);
    ASSERT_EQ(GetObjectType(made_metafile), static_cast<DWORD>(OBJ_METADC));
    rw_device_end_all();
    EXPECT_EQ(GetObjectType(made_metafile), 0u) << "the page's drawing context is let go";
    EXPECT_EQ(clipboard_text(), "held before");

    HMETAFILE page = GetMetaFileA(metafile_path.c_str());
    ASSERT_NE(page, nullptr) << "the page ended as a metafile";
    std::string bits(GetMetaFileBitsEx(page, 0, nullptr), '\0');
    GetMetaFileBitsEx(page, static_cast<UINT>(bits.size()), bits.data());
    DeleteMetaFile(page);
    EXPECT_THAT(bits, HasSubstr("cut short"));
}

// A print dialog that is not confirmed may still hand back the blocks of the printer it showed: the program does not
// keep them, when the dialog is the print command's or the job's own, and keeps the request as it was. The job's own
// dialog cancelled says nothing, also where warnings are shown.
TEST_F(PrinterFailures, ACancelledPrintDialogKeepsNoBlocksItHandedBack) {
    calls_->print_dialog = dialog_cancelled_with_blocks;

    rw_print_request_rec request;
    request.flags = rw_print_flag::all_pages;
    EXPECT_EQ(rw_call_gui(GuiOp::print_dialog, nullptr, &request), 0);
    EXPECT_EQ(request.settings, nullptr);
    ASSERT_NE(shown_mode, nullptr);
    EXPECT_TRUE(is_freed(shown_mode));
    EXPECT_TRUE(is_freed(shown_names));

    shown_mode = shown_names = nullptr;
    rw_output_request job;
    job.driver = "windows";
    job.printer = "?";
    job.layout = twips_of("210 x 297mm", 0);
    rw_error_set_threshold(static_cast<int>(ErrorClass::warning));
    EXPECT_EQ(rw_device_open(nullptr, job), nullptr);
    EXPECT_EQ(rw_error_lowest_class(), 0) << "cancelled, no failure";
    EXPECT_FALSE(rw_error_shown()) << rw_error_last_text();
    ASSERT_NE(shown_mode, nullptr);
    EXPECT_TRUE(is_freed(shown_mode));
    EXPECT_TRUE(is_freed(shown_names));
}

// A print dialog cancelled after it put blocks of its own in place of the kept settings it was given, letting those go:
// the settings are kept in its blocks, which still choose the printer, and go when the settings are released.
TEST_F(PrinterFailures, ACancelledPrintDialogThatReplacedTheKeptBlocksLeavesThemKept) {
    rw_print_request_rec request;
    request.flags = rw_print_flag::defaults;
    ASSERT_EQ(rw_call_gui(GuiOp::print_dialog, nullptr, &request), 1);
    ASSERT_NE(request.settings, nullptr) << "the default printer, kovtest";
    calls_->print_dialog = dialog_cancelled_replacing_blocks;
    replacing_mode = replacing_names = nullptr;
    request.flags = rw_print_flag::all_pages;
    EXPECT_EQ(rw_call_gui(GuiOp::print_dialog, nullptr, &request), 0);
    ASSERT_NE(replacing_mode, nullptr);
    EXPECT_FALSE(is_freed(replacing_mode));
    EXPECT_FALSE(is_freed(replacing_names));

    calls_->print_dialog = PrintDlgA;
    rw_output_request job;
    job.driver = "windows";
    job.printer_settings = request.settings;
    job.layout = twips_of("210 x 297mm", 0);
    rw_device_rec* device = rw_device_open(nullptr, job);
    EXPECT_NE(device, nullptr) << last_error();
    if (device) rw_device_close(device, nullptr);

    request.flags = rw_print_flag::release;
    rw_call_gui(GuiOp::print_dialog, nullptr, &request);
    EXPECT_TRUE(is_freed(replacing_mode));
    EXPECT_TRUE(is_freed(replacing_names));
}

}  // namespace
}  // namespace kov
