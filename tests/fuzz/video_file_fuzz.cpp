#include "fuzz/block_file.h"
#include "runtime/setup/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    video_file_read(*test::block_file(FileKind::video, data, size));
    return 0;
}
