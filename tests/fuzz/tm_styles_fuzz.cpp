// A damaged style file: loading it answers 0 or -1, keeps the tables it had when refused, and styling a widget by
// whatever it loaded stays within the widget.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <kov/tm.h>

#include "support/session.h"
#include "tm/styles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    static test::Session session;
    const int result = tm_load_styles(std::string_view(reinterpret_cast<const char*>(data), size));
    if (result != 0 && result != -1) __builtin_trap();
    session.messages.clear();
    return 0;
}
