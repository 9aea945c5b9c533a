// What the PDF driver decides on its own, apart from the plug-in: the encoding a code page writes with and the
// creation date it stamps.
#pragma once

#include <ctime>
#include <string>

#include "rw/drivers/pdf_context.h"

namespace kov {

// The plug-in the driver loads at its first open, beside the program.
inline std::string rw_pdf_library = "ThvPDF32.dll";

// The library's encoding for an application code page. ISO 8859-1 and UTF-8 write as Windows-1252 (UTF-8 texts
// are converted to it first).
const char* rw_pdf_encoding(int code_page);

// The local date and time of `now`, with the offset from UTC in force then (summer time included); a zero offset
// has a blank sign.
rw_pdf_date rw_pdf_creation_date(std::time_t now);

}  // namespace kov
