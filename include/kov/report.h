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
