#include <cstdint>
#include <string>

#include <kov/xml.h>

#include "support/screens.h"
#include "support/session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kov::test::Session session;
    [[maybe_unused]] static const auto& screen = kov::test::open_screen(R"(
        field = [
            {line = 0, column = 0, length = 8, elements = 2, word_wrap = true, xml_tag = "w"},
            {name = "a", line = 3, column = 0, length = 6, max_occurrences = 9, xml_tag = "a"},
            {name = "r", type = "radio_button", line = 5, column = 0, elements = 2, text = ["1", "2"]},
        ]
        sync = [{members = ["a"], xml_tag = "row"}]
        group = [{members = ["r"], xml_tag = "g"}]
    )");
    sm_xml_import(std::string(reinterpret_cast<const char*>(data), size).c_str());
    sm_xml_export();
    return 0;
}
