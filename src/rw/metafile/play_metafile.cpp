// Playing a stored metafile: to the viewer, to the printer, or to any device an invocation describes.
#include "kov/report.h"
#include "runtime/boundary.h"
#include "rw/errors/errors.h"
#include "rw/metafile/metafile_reader.h"
#include "rw/output/device.h"
#include "rw/output/raise.h"
#include "rw/run/invocation.h"
#include "rw/viewer/viewer_seam.h"

namespace kov {

namespace {

int play(std::string_view text) {
    std::vector<std::string> words;
    rw_invocation_rec invocation;
    if (rw_option_merge(text, words, 0) != 0 || rw_parse_invocation(words, invocation, false) != ParseResult::ok)
        return -1;
    rw_output_request& request = invocation.request;
    const std::string& file = invocation.file_name;
    if (request.view == 1) {
        const int shown =
            rw_viewer_show ? rw_viewer_show(file, false, false, {request.frompage, request.topage}) : viewer_failed;
        // The viewer's own box has told the user why it refused the file: a second message would only repeat it.
        if (shown == viewer_refused) return -1;
        if (shown != viewer_shown)
            rw_output_raise(rw_error(ErrorContext::file, RwMessage::cannot_open_input), ErrorSlot::file, file);
        return rw_error_stopped() ? -1 : 0;
    }
    std::unique_ptr<rw_metafile_reader> metafile = rw_metafile_reader::open(file);
    if (!metafile) {
        rw_output_raise(rw_error(ErrorContext::file, RwMessage::cannot_open_input), ErrorSlot::file, file);
        return -1;
    }
    // The pages are chosen here, so the device does not apply them again.
    const int first = std::exchange(request.frompage, -1);
    const int last = std::exchange(request.topage, -1);
    const bool printing = request.print == 1 || request.printtofile == 1;
    rw_device_rec* device = nullptr;
    rw_error_forget_last_message();
    if (printing && rw_print_open)
        device = rw_print_open(request.printtofile == 1 ? 2 : 1, request);
    else
        device = rw_device_open(nullptr, request);
    // The user who cancels the file, its overwrite or the printer's dialog asked for nothing: as for a run, no failure.
    if (!device) return rw_error_output_cancelled() ? 0 : -1;
    rw_device_replay(device, *metafile, first, last);
    rw_device_close(device);
    if (request.print == 1 && request.printtofile != 1 && rw_print_spool) rw_print_spool(nullptr);
    // A stop the user asked for, by closing the progress window, is no failure.
    const int lowest = rw_error_lowest_class();
    return lowest != 0 && lowest != static_cast<int>(ErrorClass::end_report_quiet) ? -1 : 0;
}

}  // namespace

}  // namespace kov

int sm_rw_play_metafile(const char* invocation) try {
    using namespace kov;
    rw_error_reset();
    const int result = play(invocation ? invocation : "");
    rw_error_flush();
    if (result == 0) rw_error_clear_last_text();
    return result;
}
KOV_BOUNDARY(-1)
