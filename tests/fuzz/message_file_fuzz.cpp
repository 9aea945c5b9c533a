#include "fuzz/block_file.h"
#include "runtime/message_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    message_file_read(*test::block_file(FileKind::messages, data, size));
    return 0;
}
