// The printer settings of report output, kept from one run of the application to the next in "rwviewpr.ini".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kov {

inline constexpr const char* rw_print_settings_file = "rwviewpr.ini";
inline constexpr const char* rw_plain_text_printer = "Generic Printer";

struct rw_print_settings_rec {
    std::optional<std::string> settings_path;  // the settings file found at start-up
    std::string output_driver = "text";        // the driver that prints
    bool windows_printing = false;
    std::optional<std::string> output_path;  // of the current print job
    int32_t from_page = 0;
    int32_t to_page = 0;
    bool use_range = false;
    bool print_to_file = false;

    // What the settings file holds. Texts are unset rather than empty.
    std::optional<std::string> driver;  // the character-mode printer; "Generic Printer" is plain text
    std::optional<std::string> device_file;
    std::optional<std::string> spool_file;
    std::optional<std::string> spool_command;
    std::optional<std::string> paper_size;  // a paper name, or "Custom"
    std::optional<std::string> custom_paper_size;
    std::optional<std::string> left_margin;
    std::optional<std::string> right_margin;
    std::optional<std::string> top_margin;
    std::optional<std::string> bottom_margin;
    int32_t orientation = 0;  // 1 landscape
    int32_t duplex = -1;      // -1 none, else 1, 2 or 3
    int32_t pipe_output = 1;
    int32_t save_on_exit = 0;
    void* device_data = nullptr;  // the window system's printer settings, owned by its half

    // The window system's default printer is asked for when the settings are first needed, not at start: the
    // question starts a printer driver, which a program that never prints need not wait for. Until then the
    // settings file's own orientation and paper, when it gave them, are remembered, since they take precedence.
    bool defaults_pending = false;
    bool file_orientation = false;
    bool file_paper = false;
};

inline rw_print_settings_rec rw_print_settings;

// Reads the settings a file holds into `settings`; false, changing nothing, when it cannot be opened. A key matches
// the first line that begins with it; an integer the file does not hold becomes 0.
bool rw_print_settings_read(const std::string& path, rw_print_settings_rec& settings);
// Writes the settings, texts only when set. False when the file cannot be written whole; it then keeps its old ones.
bool rw_print_settings_write(const std::string& path, const rw_print_settings_rec& settings);

// The initial settings, then those of "rwviewpr.ini" along the search path.
void rw_print_settings_start();
// In the window system's printing mode, takes the default printer's settings the first time it is called: its
// printer, its paper unless the settings file named one, and its orientation unless the file gave one. Everything
// that reads or changes the printer settings calls this first.
void rw_print_settings_take_defaults();
// Keeps the settings for the next run when asked to; otherwise a file that asked to keep them is told to stop.
void rw_print_settings_shutdown();

}  // namespace kov
