#include "fuzz/block_file.h"
#include "runtime/format.h"
#include "runtime/message_file.h"

// A message file may give any conversions: the texts are formatted with arguments that suit none of them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    const auto entries = message_file_read(*test::block_file(FileKind::messages, data, size));
    if (!entries) return 0;
    for (const MessageEntry& entry : *entries) {
        format_text(entry.text);
        format_text(entry.text, entry.name, -1, 2.5, "text");
    }
    return 0;
}
