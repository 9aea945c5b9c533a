// Where a report's output meets the viewer and the Windows printing. The Windows half fills these slots; while they
// are empty, view, print and printtofile have nothing to open.
#pragma once

#include <cstdint>
#include <string_view>

namespace kov {

struct rw_device_rec;
struct rw_output_request;

enum class ViewerStage : int { object_written = 1, page_complete = 2, document_complete = 3 };

// The pages an invocation asks the viewer to show; -1 for no limit.
struct rw_viewer_range {
    int first = -1;
    int last = -1;
};

// The answers of the viewer's show slot.
enum ViewerShowResult : int {
    viewer_shown = 0,
    viewer_failed = 1,   // the viewer could not start
    viewer_refused = 2,  // the file is no metafile; the viewer has told the user so
};

// Shows a metafile in the viewer; `temporary` when the viewer deletes it on closing, `live` while it is still
// being written. One of ViewerShowResult.
using rw_viewer_show_fn = int (*)(std::string_view metafile, bool temporary, bool live, rw_viewer_range range);
// The metafile writer's notices about the live file `metafile`, by the name the viewer was shown it under, with how
// far the file has been written and flushed when the writer knows (after a page), else -1. Non-zero when the viewer
// asks the run to stop.
using rw_viewer_progress_fn = int (*)(ViewerStage stage, std::string_view metafile, int64_t written);
// After a report run has ended, its screens and its output closed: a document shown while runs needed their screens
// comes to the front once none does.
using rw_viewer_run_ended_fn = void (*)();
// Opens a device through the viewer or the printer for view (0), print (1) or printtofile (2); null on failure.
using rw_print_open_fn = rw_device_rec* (*)(int kind, rw_output_request& request);
// After a printed output's device has closed: hands its file to the spool command. The device is gone (null).
using rw_print_spool_fn = int (*)(rw_device_rec* device);
// After a printed output's device has closed before the output on it was set up: its job ends unspooled, and a file
// made for it goes.
using rw_print_drop_fn = void (*)();

inline rw_viewer_show_fn rw_viewer_show = nullptr;
inline rw_viewer_progress_fn rw_viewer_progress = nullptr;
inline rw_viewer_run_ended_fn rw_viewer_run_ended = nullptr;
inline rw_print_open_fn rw_print_open = nullptr;
inline rw_print_spool_fn rw_print_spool = nullptr;
inline rw_print_drop_fn rw_print_drop = nullptr;

}  // namespace kov
