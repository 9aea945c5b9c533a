// The record an append leaves beside the file it adds to, as the next output to the file finds it.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/append_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A record read is written again as it was read.
    if (const std::optional<AppendRecord> record = read_append_record(text)) {
        if (read_append_record(append_record_text(*record)) != record) std::abort();
    }
    return 0;
}
