#include "com/call_text.h"
#include "fuzz/kpl_sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    const auto scratch = test::KplSandbox::begin_input();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    ComTextError error;
    (void)com_parse_method_call(text, error);
    (void)com_parse_create_text(text, error);
    return 0;
}
