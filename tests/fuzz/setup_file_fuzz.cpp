#include "fuzz/block_file.h"
#include "runtime/setup/setup.h"
#include "runtime/setup/setup_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    setup_file_parse(text);
    cfg_select_for_terminal(text, "vt");
    setup_file_parse(qz_contents(*test::block_file(FileKind::setup, data, size)).value());
    return 0;
}
