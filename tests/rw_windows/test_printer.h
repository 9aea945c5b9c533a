// The printer that each test of this folder runs beside (with-printer.sh): its default queue "kovtest" writes every
// job it prints, as PostScript, to one file.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kov::test {

// That file; empty, and the test failed, where the test runs without the printer.
inline std::string printed_file() {
    const char* folder = std::getenv("KOV_PRINTER_FOLDER");
    if (!folder) {
        ADD_FAILURE() << "no KOV_PRINTER_FOLDER: the test runs beside a printer of its own";
        return {};
    }
    return std::string(folder) + "/output/out.ps";
}

}  // namespace kov::test
