// Output that fails before it writes: a file the run made for it goes again, and a file it was to replace stays.
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "kov/keys.h"
#include "kov/report.h"
#include "kovpack/command_line.h"
#include "runtime/files.h"
#include "runtime/messages.h"
#include "runtime/scope_guard.h"
#include "rw/drivers/drivers.h"
#include "rw/drivers/pdf_driver.h"
#include "rw/output/destinations.h"
#include "rw/output/metafile_pages.h"
#include "rw/output/raise.h"
#include "support/paths.h"

namespace kov::test {
namespace {

using testing::HasSubstr;

// A driver whose library is not there: its open fails before it touches the file.
int unloadable_driver(rw_device_rec*, int operation, void*) {
    if (operation != static_cast<int>(DriverOp::open)) return 0;
    rw_error_raise(rw_error(ErrorContext::general, RwMessage::pdf_library_missing));
    return 1;
}

// A driver that opens, making its file and holding it open, then cannot begin its first page (a printer that refuses
// the job). A file that was there already it leaves as it was.
struct HeldFile : rw_driver_state {
    File file;
};
int refusing_driver(rw_device_rec* device, int operation, void* argument) {
    const auto slot = [argument] { return static_cast<std::unique_ptr<rw_driver_state>*>(argument); };
    switch (static_cast<DriverOp>(operation)) {
        case DriverOp::open: {
            auto held = std::make_unique<HeldFile>();
            held->file = rt_fopen(rw_device_text(device, DeviceInquiry::output), OpenMode::append);
            if (!held->file) return 1;
            *slot() = std::move(held);
            return 0;
        }
        case DriverOp::close: slot()->reset(); return 0;
        case DriverOp::page_begin: return 1;
        default: return 0;
    }
}

// As that one, telling the user itself why it cannot begin the page, as a printer does.
int telling_driver(rw_device_rec* device, int operation, void* argument) {
    if (static_cast<DriverOp>(operation) != DriverOp::page_begin) return refusing_driver(device, operation, argument);
    rw_output_raise(rw_error(ErrorContext::file, RwMessage::cannot_open_printer));
    return 1;
}

// A driver that takes every page and writes nothing until it closes, when its write fails, and it says so.
int failing_close_driver(rw_device_rec* device, int operation, void* argument) {
    switch (static_cast<DriverOp>(operation)) {
        case DriverOp::page_begin: return 0;
        case DriverOp::close:
            refusing_driver(device, operation, argument);
            rw_output_raise(rw_error(ErrorContext::file, RwMessage::write_error), ErrorSlot::file,
                            rw_device_text(device, DeviceInquiry::output));
            return 1;
        default: return refusing_driver(device, operation, argument);
    }
}

class FailedOutput : public Destinations {
protected:
    FailedOutput() {
        rw_driver_register("unloadable", unloadable_driver);
        rw_driver_register("refusing", refusing_driver);
        rw_driver_register("telling", telling_driver);
        rw_driver_register("failing close", failing_close_driver);
        // The text driver with an output procedure that is not installed: it fails as it opens.
        ScratchDirectory::write("proc.toml", "procedure = \"not_there\"\n");
        const std::vector<std::string> arguments{"device", "proc.dev", "proc.toml"};
        EXPECT_EQ(pack::run_command_line(arguments).errors, "");
    }

    struct Road {
        const char* name;
        const char* driver;
        const char* device_file;
        const char* error;

        rw_output_request request(const char* output) const {
            return {.driver = driver, .device_file = device_file, .output = output};
        }
    };
    static constexpr Road roads[] = {
        {"a plug-in that cannot be loaded", "unloadable", "", "Unable to load PDF shared library"},
        {"the PDF plug-in missing", "pdf", "", "Unable to load PDF shared library ThvPDF32.dll ."},
        {"a text procedure that is not there", "text", "proc.dev", "not installed"},
        {"a csv procedure that is not there", "csv", "proc.dev", "not installed"},
        {"a first page refused", "refusing", "", "Error writing file."},
        {"a first page refused, the driver telling why", "telling", "", "Could not open printer."},
        {"a close that fails, the driver telling why", "failing close", "", "Error writing file."},
    };

    const ScopedValue<std::string> plugin{rw_pdf_library, "no-such-plugin.dll"};
};

// Nor does it stand there while the error is shown: a user who looks while reading it finds no empty file. So also
// for a name of the code page's letters.
TEST_F(FailedOutput, ANewFileIsNotLeftBehind) {
    static std::vector<bool> there_while_shown;
    static const char* name = nullptr;
    static void (*show)(Report, std::string_view) = nullptr;
    show = rt_reporter;
    const ScopedValue<void (*)(Report, std::string_view)> looking(rt_reporter, [](Report how, std::string_view text) {
        there_while_shown.push_back(file_exists(name));
        if (show) show(how, text);
    });
    for (const char* const output : {"new.out", "new \x80 \xE9.out"}) {
        name = output;
        for (const Road& road : roads) {
            rw_error_reset();
            there_while_shown.clear();
            rw_output_request request = road.request(output);
            EXPECT_NE(report(request, {"x"}), 0) << road.name;
            EXPECT_THAT(last_error(), HasSubstr(road.error)) << road.name;
            EXPECT_FALSE(file_exists(output)) << road.name << ", " << output;
            EXPECT_FALSE(there_while_shown.empty()) << road.name;
            EXPECT_THAT(there_while_shown, testing::Each(false)) << road.name << ", " << output;
        }
    }
}

// Whether the user allowed the overwrite when asked, or the run said overwrite: the old file is kept.
TEST_F(FailedOutput, TheFileToBeReplacedIsKept) {
    for (const bool asked : {true, false}) {
        for (const Road& road : roads) {
            rw_error_reset();
            ScratchDirectory::write("old.out", "old");
            rw_output_request request = road.request("old.out");
            request.overwrite = asked ? -1 : 1;
            if (asked) terminal.press(NL);
            EXPECT_NE(report(request, {"x"}), 0) << road.name;
            EXPECT_EQ(read_file("old.out"), "old") << road.name << (asked ? ", asked" : "");
        }
    }
    EXPECT_EQ(terminal.keys_missed(), 0);
}

// A driver that fails once it has written leaves no part of its output, nor of a file it was to replace; a run that
// writes nothing keeps its empty file.
TEST_F(FailedOutput, AFailureAfterTheFirstByteLeavesNothingOfTheOutput) {
    rw_output_request written{.driver = "text", .output = "written.out", .overwrite = 1};
    written.layout = OutputTest_page(1);
    // The text driver, refusing its second page.
    rw_driver_register("text", [](rw_device_rec* device, int operation, void* argument) {
        static int pages = 0;
        if (operation == static_cast<int>(DriverOp::open)) pages = 0;
        if (operation == static_cast<int>(DriverOp::page_begin) && ++pages == 2) return 1;
        return rw_text_driver(device, operation, argument);
    });
    EXPECT_NE(report(written, {"one", "two"}), 0);
    EXPECT_FALSE(file_exists("written.out"));
    ScratchDirectory::write("written.out", "old");
    const size_t files = read_directory(".")->size();
    EXPECT_NE(report(written, {"one", "two"}), 0);
    EXPECT_EQ(read_file("written.out"), "old");
    EXPECT_EQ(read_directory(".")->size(), files) << "nothing is left beside it";

    rw_driver_list_init();
    rw_output_request nothing{.driver = "text", .output = "empty.out"};
    EXPECT_EQ(report(nothing, {}, false), 0);
    EXPECT_EQ(read_file("empty.out"), "");
}

// A stored document played to a device that refuses its second page, after the first was written: the device is not
// asked again, neither to begin that page nor to take the texts meant for it.
TEST_F(FailedOutput, AReplayStopsAtThePageRefused) {
    ASSERT_TRUE(write_metafile(
        "kept.rwm", "8.5 x 11in", 2, 2, 240, [](rw_device_rec* device, int page, int line, const rw_page_spec& at) {
            rw_output_item item =
                page_text(2, "page " + std::to_string(page) + " line " + std::to_string(line), "", 240);
            rw_device_put_item(device, item, at);
        }));
    static std::vector<DriverOp> asked;
    static int pages = 0;
    asked.clear();
    pages = 0;
    rw_driver_register("text", [](rw_device_rec* device, int operation, void* argument) {
        const auto op = static_cast<DriverOp>(operation);
        asked.push_back(op);
        if (op == DriverOp::page_begin && ++pages == 2) return 1;
        return rw_text_driver(device, operation, argument);
    });
    // It replaces a file that was there, so the device stays open after the failure, as one that wrote does.
    ScratchDirectory::write("played.out", "old");
    EXPECT_EQ(sm_rw_play_metafile("kept.rwm driver=text output=played.out overwrite"), -1);
    EXPECT_THAT(last_error(), HasSubstr("Error writing file."));
    EXPECT_EQ(std::ranges::count(asked, DriverOp::page_begin), 2);
    const auto refused =
        std::ranges::find(std::ranges::find(asked, DriverOp::page_begin) + 1, asked.end(), DriverOp::page_begin);
    ASSERT_NE(refused, asked.end());
    const std::vector<DriverOp> after(refused + 1, asked.end());
    EXPECT_THAT(after, testing::Not(testing::Contains(DriverOp::item)));
    EXPECT_THAT(after, testing::Contains(DriverOp::close));
}

}  // namespace
}  // namespace kov::test
