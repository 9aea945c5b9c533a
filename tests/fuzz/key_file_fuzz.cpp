#include "fuzz/block_file.h"
#include "runtime/setup/key_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    key_file_read(*test::block_file(FileKind::keys, data, size));
    return 0;
}
