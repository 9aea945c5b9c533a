#include "fuzz/block_file.h"
#include "runtime/setup/key_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    key_file_read(*test::block_file(FileKind::keys, data, size));
    // Whatever was read before a failure must be usable.
    for (const key_table_rec& table : key_tables()) {
        for (const KeyEntry& entry : table.entries) {
            if (entry.sequence.size() > max_key_sequence) __builtin_trap();
            key_table_label(entry.key);
        }
    }
    return 0;
}
