// Runs several kovrun.exe on one desktop, each with an INI file of its own name, and so its own DDE service name.
#pragma once

#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <optional>
#include <string>
#include <string_view>

#include "com/dde/raw_client.h"
#include "runtime/files.h"
#include "support/paths.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/windows/desktop.h"
#include "support/windows/program.h"

namespace kov::test {

// A bordered screen titled `title` with the fields `fields` (TOML inline tables, one a line) whose entry function
// runs `entry` (KPL lines of on_entry(screen, flags)).
inline std::string entry_screen(std::string_view title, std::string_view fields, std::string_view entry) {
    return "title = \"" + std::string(title) + "\"\nborder = true\nentry_function = \"on_entry\"\nfield = [" +
           std::string(fields) + "]\nkpl = \"\"\"\nproc on_entry(screen, flags)\n" + std::string(entry) + "\"\"\"\n";
}

// "orders" of the program "alpha": a customer, three lines, a pair, a status, four rows shown two at a time and an
// open-ended list of three (the second empty) shown two at a time; ^mark
// writes "executed" into the status, ^second_row "R2" into the second row, ^fourth_row "R4" and ^fourth_back "r4" into
// the fourth, ^third_row "r3" into the third through the C interface, ^second_line "two" into the second line, ^copy
// copies the customer with its link, ^paste_link pastes a link into the status, ^ask_box, ^ask_question, ^ask_file and
// ^ask_printer wait in a message box, a question, a file box and the printer dialog of a screen print and write the
// answer into the status and the title, ^ask_when_told does so once the status is "go" (taking in messages until then),
// ^ask_and_quit ends the program once its message box is answered, ^call_far calls the test objects' local server,
// which holds the call until the test lets it go, and then ends that server (one still running when the test ends is
// stopped without a word and leaves its class registered to a program that is gone: the next program that asks for
// the class is left waiting), ^quit ends the program. ^tally adds a "+" to the status, and ^tallied shows the status
// in the title; ^view_asking views the report "asking", which the test adds.
inline constexpr const char* orders_screen = R"(title = "Orders"
border = true
field = [{name = "customer", type = "single_line_text", line = 1, column = 1, length = 12, text = "Byron"},
         {name = "lines", type = "single_line_text", line = 3, column = 1, length = 8, elements = 3, max_occurrences = 3, text = ["one", "two", "three"]},
         {name = "pair", type = "single_line_text", line = 3, column = 12, length = 4, elements = 2, max_occurrences = 2, text = ["ab", "c"]},
         {name = "status", type = "single_line_text", line = 7, column = 1, length = 12},
         {name = "rows", type = "single_line_text", line = 9, column = 1, length = 6, elements = 2, max_occurrences = 4, text = ["r1", "r2", "r3", "r4"]},
         {name = "open_ended", type = "single_line_text", line = 9, column = 10, length = 6, elements = 2, max_occurrences = "unlimited", text = ["x", "", "z"]}]
kpl = """
proc mark
    status = "executed"
proc tally
    status = status ## "+"
proc tallied
    @app()->title = "tallied " ## status
proc view_asking
    call sm_rw_runreport("asking view")
proc second_row
    rows[2] = "R2"
proc fourth_row
    rows[4] = "R4"
proc fourth_back
    rows[4] = "r4"
proc third_row
    call sm_i_putfield("rows", 3, "r3")
proc third_row_out
    call sm_i_doccur("rows", 3, 1)
proc second_line
    lines[2] = "two"
proc copy
    call sm_n_PxMwCopyToClipboard("customer")
proc ask_box
    status = sm_message_box("Go on?", "Question", 0, "")
    @app()->title = "answered " ## status
proc ask_question
    status = sm_query_msg("Go on?")
    @app()->title = "answered " ## status
proc ask_file
    status = sm_jfilebox("status", "", "*.txt", "Pick", 0)
    @app()->title = "answered " ## status
proc ask_printer
    call sm_mw_PrintScreen(0, 1, 0, 0)
    status = "printed"
    @app()->title = "answered " ## status
proc ask_when_told
    while status != "go"
        call sm_sleep("1")
    status = sm_message_box("Go on?", "Question", 0, "")
    @app()->title = "answered " ## status
proc ask_and_quit
    call sm_message_box("Quit?", "Question", 0, "")
    call sm_cancel(0)
proc call_far
    vars far = sm_com_obj_create("KovTest.Server")
    status = "called " ## sm_com_call(far, "Hold")
    call sm_com_call(far, "Quit")
    @app()->title = "answered " ## status
proc paste_link
    @app()->title = "pasted " ## sm_dde_client_paste_link_hot("status")
proc quit
    call sm_cancel(0)
"""
)";

// "watch" of the program "beta", whose procedures link its fields to "orders" of "alpha" and report in the title;
// ^poke_slow_once_told makes the file "working", then takes no messages until the file "go" is there, and pokes;
// ^link_waited_then_poke links to the slow peer's "waited" on the topic "first", then does so too;
// ^quit ends the program.
inline constexpr const char* watch_screen = R"(title = "Watch"
border = true
field = [{name = "hot_copy", type = "single_line_text", line = 1, column = 1, length = 12},
         {name = "warm_list", type = "list_box", line = 3, column = 1, length = 8, elements = 3, max_occurrences = 3},
         {name = "cold_copy", type = "single_line_text", line = 7, column = 1, length = 12}]
group = [{name = "picks", members = ["warm_list"], choice = "any"}]
kpl = """
proc link_hot
    @app()->title = "hot " ## sm_dde_client_connect_hot("alpha", "orders", "customer", "hot_copy")
proc open_again
    @app()->title = "again " ## sm_r_window("watch", 0, 0)
proc close_again
    @app()->title = "closed " ## sm_close_window()
proc link_warm
    @app()->title = "warm " ## sm_dde_client_connect_warm("alpha", "ORDERS", "lines", "warm_list")
proc link_cold
    @app()->title = "cold " ## sm_dde_client_connect_cold("alpha", "orders", "customer", "cold_copy")
proc link_second
    @app()->title = "second " ## sm_dde_client_connect_hot("alpha", "orders", "customer", "cold_copy")
proc link_two
    vars first = sm_dde_client_connect_cold("alpha", "orders", "customer", "hot_copy")
    call work_a_while()
    vars second = sm_dde_client_connect_cold("alpha", "orders", "lines", "warm_list")
    call work_a_while()
    vars third = sm_dde_client_connect_hot("alpha", "orders", "status", "cold_copy")
    @app()->title = "two " ## first ## second ## third
proc work_a_while
    vars i, total = 0
    for i = 1 while i <= 100000
        total = total + i
proc rewarm_second
    @app()->title = "rewarm " ## sm_dde_client_connect_warm("alpha", "orders", "customer", "cold_copy")
proc request
    @app()->title = "requested " ## sm_dde_client_request("alpha", "orders", "customer", "cold_copy")
proc link_ready
    @app()->title = "ready " ## sm_dde_client_connect_cold("slow", "prices", "ready", "cold_copy")
proc follow_price
    @app()->title = "price " ## sm_dde_client_connect_hot("slow", "prices", "price", "hot_copy")
proc follow_ready
    @app()->title = "follow " ## sm_dde_client_connect_hot("slow", "prices", "ready", "cold_copy")
proc follow_ready_told
    @app()->title = "following"
    @app()->title = "follow " ## sm_dde_client_connect_hot("slow", "prices", "ready", "cold_copy")
proc warm_ready
    @app()->title = "warm ready " ## sm_dde_client_connect_warm("slow", "prices", "ready", "cold_copy")
proc poke_slow
    @app()->title = "poked slow " ## sm_dde_poke("slow", "prices", "price", "later")
proc poke_slow_told
    @app()->title = "poking"
    @app()->title = "poked slow " ## sm_dde_poke("slow", "prices", "price", "later")
proc poke_slow_once_told
    call sm_fio_close(sm_fio_open("working", "w"))
    while sm_file_exists("go") == 0
        call work_a_while()
    @app()->title = "poked slow " ## sm_dde_poke("slow", "prices", "price", "later")
proc quit
    call sm_cancel(0)
proc request_price
    @app()->title = "requested " ## sm_dde_client_request("slow", "prices", "price", "hot_copy")
proc request_price_told
    @app()->title = "asking"
    @app()->title = "requested " ## sm_dde_client_request("slow", "prices", "price", "hot_copy")
proc request_held
    @app()->title = "asking"
    @app()->title = "requested " ## sm_dde_client_request("slow", "prices", "held", "hot_copy")
proc unlink_second
    @app()->title = "unlinked second " ## sm_dde_client_disconnect("slow", "prices", "ready", "cold_copy")
proc delete_first
    @app()->title = "deleted " ## sm_obj_delete("hot_copy")
    cold_copy->name = "hot_copy"
proc move
    hot_copy->start_column = 3
    @app()->title = "moved"
proc link_waited_then_poke
    vars linked = sm_dde_client_connect_cold("slow", "first", "waited", "cold_copy")
    while sm_file_exists("go") == 0
        call work_a_while()
    @app()->title = "poked slow " ## linked ## sm_dde_poke("slow", "prices", "price", "later")
proc link_stalled
    @app()->title = "stalled " ## sm_dde_client_connect_cold("slow", "prices", "stalled", "cold_copy")
proc poke
    @app()->title = "poked " ## sm_dde_poke("alpha", "orders", "status", "poked")
proc exec
    @app()->title = "executed " ## sm_dde_execute("alpha", "orders", "^mark")
proc open_report
    @app()->title = "opened " ## sm_dde_client_connect_cold("alpha", "&report", "total", "cold_copy")
proc unlink
    @app()->title = "unlinked " ## sm_dde_client_disconnect("alpha", "orders", "customer", "hot_copy")
proc clear
    hot_copy = ""
    cold_copy = ""
    call sm_n_clear_array("warm_list")
    @app()->title = "cleared"
proc paste
    @app()->title = "pasted " ## sm_dde_client_paste_link_hot("hot_copy")
proc paste_second
    @app()->title = "second pasted " ## sm_dde_client_paste_link_hot("cold_copy")
proc read_in_turn
    vars first = sm_dde_client_connect_cold("slow", "prices", "ready", "cold_copy")
    vars second = sm_dde_client_connect_hot("slow", "prices", "price", "hot_copy")
    vars third = sm_dde_client_request("slow", "prices", "ready", "cold_copy")
    @app()->title = "in turn " ## first ## second ## third
proc paste_cold_twice
    vars first = sm_dde_client_paste_link_cold("cold_copy")
    vars second = sm_dde_client_paste_link_cold("hot_copy")
    @app()->title = "pasted twice " ## first ## second
proc reopen
    call sm_r_form("watch")
    @app()->title = "reopened"
proc selected
    @app()->title = "selected " ## sm_isselected("picks", 1)
proc client_off
    @app()->title = "off " ## sm_dde_client_off()
proc client_on
    @app()->title = "on " ## sm_dde_client_on()
proc server_off
    @app()->title = "server off " ## sm_dde_server_off()
proc server_on
    @app()->title = "server on " ## sm_dde_server_on()
"""
)";

inline constexpr const char* report_screen = R"(title = "Report"
border = true
field = [{name = "total", type = "single_line_text", line = 1, column = 1, length = 8, text = "42"}]
kpl = """
proc close
    call sm_jclose()
"""
)";

class DdeTest : public ::testing::Test {
protected:
    void add_screen(const std::string& name, std::string_view toml) { directory_.write(name, compile_screen(toml)); }
    void add_file(const std::string& name, const std::string& bytes) { directory_.write(name, bytes); }

    // Starts kovrun.exe with `name`.ini, showing the screen `first`; its frame window, once the program takes its
    // messages. Until then, which may be seconds after its frame shows on a busy machine, a partner's connect passes
    // it over as a program that does not respond. Null, with a failure, where it never comes to take them.
    HWND start(const std::string& name, const std::string& first, const std::string& sections = "") {
        const std::string ini = std::filesystem::absolute(name + ".ini").string();
        directory_.write(ini, "[Corvane Options]\nFrameTitle=test\n" + sections);
        Program& program = programs_.emplace_back("\"" + dist_dir() + "/kovrun.exe\" -ini \"" + ini + "\" " + first);
        const HWND frame = program.wait_for_window("kovframe");
        if (frame && WaitForInputIdle(program.process(), patience_ms) != 0) {
            ADD_FAILURE() << name << " showed its frame but took no messages within " << patience_ms / 1000
                          << " s: " << program.state();
            return nullptr;
        }
        return frame;
    }

    // A screen's window, inside the frame or on its own.
    static bool shows(HWND frame, std::string_view title) {
        return child_with_text(frame, title) || child_with_text(nullptr, title);
    }

    static std::string status_line(HWND frame) {
        const std::vector<HWND> bars = child_windows(frame, "msctls_statusbar32");
        return bars.empty() ? std::string() : window_text(bars.front());
    }

    // Ends the program that was started `index`-th, from 0, as a crash would.
    void stop_program(std::size_t index) {
        auto program = std::next(programs_.begin(), static_cast<std::ptrdiff_t>(index));
        TerminateProcess(program->process(), 1);
        WaitForSingleObject(program->process(), INFINITE);
    }

    // A visible top-level window of that class of the program that was started `index`-th, from 0; null for none.
    HWND window_of(std::size_t index, std::string_view class_name) const {
        return std::next(programs_.begin(), static_cast<std::ptrdiff_t>(index))->window(class_name);
    }

    // Whether the program that was started `index`-th, from 0, ends of itself.
    bool ended(std::size_t index) { return exit_code(index).has_value(); }
    // Its exit code once it has ended of itself; none while it runs on.
    std::optional<DWORD> exit_code(std::size_t index) {
        return std::next(programs_.begin(), static_cast<std::ptrdiff_t>(index))->wait_for_exit();
    }

    std::string ini_text(const std::string& name) const {
        return read_file(std::filesystem::absolute(name + ".ini").string()).value_or("");
    }

    RawDdeClient client;
    RawDdeClient other;  // for a second conversation on a topic

private:
    ScratchDirectory directory_;
    std::list<Program> programs_;
};

}  // namespace kov::test
