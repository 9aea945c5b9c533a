// The printer that each test of this folder runs beside (with-printer.sh): its default queue "kovtest" writes every
// job it prints, as PostScript, to one file.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/windows/desktop.h"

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

// From the run-report dialog's file field, with the report's name typed there: Tab on to the destinations, choose
// Print and run it. A failure where there is no Print, or it is not chosen within wait_until's time.
[[nodiscard]] inline ::testing::AssertionResult run_to_the_printer(HWND dialog) {
    press_key(VK_TAB);
    const HWND print = child_with_text(dialog, "Print");
    if (!print) return ::testing::AssertionFailure() << "the dialog has no Print";
    click(print);
    if (!wait_until([&] { return SendMessageA(print, BM_GETCHECK, 0, 0) == BST_CHECKED; }))
        return ::testing::AssertionFailure() << "Print is not chosen";
    click(child_with_text(dialog, "Run"));
    return ::testing::AssertionSuccess();
}

}  // namespace kov::test
