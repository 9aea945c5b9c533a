// A fixture that runs kovrun.exe in a scratch directory. Link test_support and windows_driver; it NEEDS kovrun.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/called_from.h"
#include "support/paths.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/windows/desktop.h"
#include "support/windows/program.h"

namespace kov::test {

// The source of a screen "Split" whose splitter "halves" has two panes side by side, the first showing the screen
// named `pane`: `own` are further lines of the screen's own, `more` of the splitter's.
inline std::string split_screen(std::string_view own, std::string_view pane, std::string_view more = "") {
    return "title = 'Split'\n" + std::string(own) +
           "\nlines = 10\ncolumns = 50\n"
           "[[splitter]]\nname = 'halves'\nrows = 1\ncolumns = 2\n"
           "pane = [{row = 0, column = 0, screen = '" +
           std::string(pane) + "'}]\n" + std::string(more);
}

// The last lines of a screen's source that a test asks through KovrunTest::probe_reports: its KPL, `procedure`, whose
// first line is "proc probe", and F4 to run it.
inline std::string probe_on_f4(std::string_view procedure) {
    return "kpl = '''\n" + std::string(procedure) + "'''\n[keys]\nPF4 = \"^probe\"\n";
}

class KovrunTest : public ::testing::Test {
protected:
    void add_file(const std::string& name, std::string_view bytes) { directory_.write(name, bytes); }
    void add_screen(const std::string& name, std::string_view toml) { add_file(name, compile_screen(toml)); }

    // Starts with that screen. `options` are lines of the INI file's first section, and may begin further sections.
    void start(std::string_view toml, const std::string& options = "FrameTitle=test", CalledFrom = {}) {
        add_screen("first", toml);
        directory_.write(ini_file(), "[Corvane Options]\n" + options + "\n");
        program_.emplace("\"" + dist_dir() + "/kovrun.exe\" -ini \"" + ini_file() + "\" first");
        frame_ = program_->wait_for_window("kovframe");
        ASSERT_NE(frame_, nullptr) << "kovrun is " << program_->state();
    }

    // Starts with split_screen's "Split", bordered, whose first pane shows the screen "inner", made of `pane`. `more`
    // are further lines of the splitter's table, `options` as for start. The split screen's window once the pane shows
    // its screen; else null.
    HWND start_split(std::string_view pane, std::string_view more = "", const std::string& options = "FrameTitle=test",
                     CalledFrom = {}) {
        add_screen("inner", pane);
        start(split_screen("border = true", "inner", more), options);
        HWND split = screen("Split");
        constexpr int first_pane = 0xE900;
        const auto pane_shown = [&] { return !child_windows(GetDlgItem(split, first_pane), "kovform").empty(); };
        return split && wait_until(pane_shown) ? split : nullptr;
    }

    // The window of the screen with that title, once it shows; else null.
    HWND screen(std::string_view title) const {
        HWND window = nullptr;
        const auto find = [&] {
            window = child_with_text(frame_, title);
            if (!window) window = child_with_text(nullptr, title);
            return window != nullptr || program_->exit_code();
        };
        return wait_until(find) ? window : nullptr;
    }

    // KPL reports to a test with: @app()->title = ...
    bool frame_title_becomes(std::string_view title) const { return static_cast<bool>(text_becomes(frame_, title)); }

    // Runs the probe of the screen titled `title` (probe_on_f4) once that screen shows: success once the probe has
    // reported `answer` with @app()->title = ..., else a failure that tells the frame's title.
    ::testing::AssertionResult probe_reports(std::string_view title, std::string_view answer) const {
        if (!screen(title)) return ::testing::AssertionFailure() << "no screen \"" << title << "\" shows";
        press_key(VK_F4);
        if (frame_title_becomes(answer)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the frame's title is \"" << window_text(frame_) << "\"";
    }

    // The message box that the program shows now, and the texts of its lines; empty when it shows none.
    std::string box_text(HWND& box) const {
        box = program_->window("#32770");
        std::string text;
        if (box) {
            for (const HWND line : child_windows(box, "Static")) text += window_text(line);
        }
        return text;
    }

    std::string ini_file() const { return std::filesystem::absolute("test.ini").string(); }
    const Program& program() const { return *program_; }
    HWND frame() const { return frame_; }

private:
    ScratchDirectory directory_;
    std::optional<Program> program_;
    HWND frame_ = nullptr;
};

}  // namespace kov::test
