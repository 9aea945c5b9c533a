/* Report runs. An invocation names the report, "file!report", "report@file" or a file alone for its first report,
 * with an optional argument list in parentheses, followed by option words (driver=, output=, lines=, view, ...).
 * docs/report-sources.md describes report sources. */
#pragma once

#include <kov/api.h>

enum {
#define KOV_PROPERTY(name, id) name = (id),
#define KOV_CONSTANT(name, value) name = (value),
#include <kov/report.def>
#undef KOV_CONSTANT
#undef KOV_PROPERTY
};

/* Runs a report: 0 on success, -1 on failure. */
KOV_API int sm_rw_runreport(const char* invocation);
/* Replays a report metafile to the viewer or an output: 0 or -1. */
KOV_API int sm_rw_play_metafile(const char* invocation);
/* Connects the report writer to the window system; the start-up sequence calls it before the report writer starts.
 * Returns 0. */
KOV_API int sm_rw_gui_init(void);
/* The text of the last report error that was shown, or null. A run that succeeds clears it. */
KOV_API const char* sm_rw_error_message(void);
