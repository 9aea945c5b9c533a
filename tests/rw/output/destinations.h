// Runs of one report into a destination, on the character display, where questions are answered by keys.
#pragma once

#include "rw/output/output_fixture.h"
#include "support/session_test.h"

namespace kov::test {

class Destinations : public SessionTest {
protected:
    Destinations() {
        rw_driver_list_init();
        // The last error text outlives a run on purpose (the application asks for it afterwards): a test that
        // looks at it starts without the text an earlier test's run left.
        rw_error_reset();
        rw_error_clear_last_text();
        rw_output_set_engine(&engine);
    }
    ~Destinations() override { rw_output_set_engine(nullptr); }

    int report(rw_output_request& request, std::initializer_list<std::string_view> lines, bool end_page = true) {
        request.driver = request.driver.empty() ? "text" : request.driver;
        if (request.layout.page_height == rw_unset) request.layout = OutputTest_page(4);
        rw_output_rec* out = rw_output_open(nullptr, request);
        if (!out) return -1;
        engine.output = out;
        rw_output_enter_report(out, 1);
        for (std::string_view text : lines) {
            rw_output_put_item(out, text_item(0, text));
            rw_output_line(out, nullptr, 100);
        }
        if (end_page) rw_output_end_page(out, true);
        rw_output_finish(out);
        rw_output_enter_report(out, 0);
        return rw_output_close(out);
    }
    static rw_page_spec OutputTest_page(int lines) {
        rw_page_spec layout;
        rw_layout_parse(layout, -1, -1, "20 x " + std::to_string(lines), "0", "0", "0", "0");
        return layout;
    }
    std::string last_error() const { return rw_error_last_text() ? rw_error_last_text() : ""; }

    ScratchDirectory scratch;
    FakeEngine engine;
};

}  // namespace kov::test
