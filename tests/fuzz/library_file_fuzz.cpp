#include "fuzz/block_file.h"
#include "runtime/qz/library_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    std::string bytes = qz_contents(*test::block_file(FileKind::library, data, size)).value();
    const auto library = LibraryFile::open(File(fmemopen(bytes.data(), bytes.size(), "rb")));
    if (!library) return 0;
    for (const LibraryFile::Member& member : library->members()) {
        if (!library->find(member.name, member.kind) || !library->read(member)) __builtin_trap();
    }
    return 0;
}
