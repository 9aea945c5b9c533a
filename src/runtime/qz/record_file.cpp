#include "runtime/qz/record_file.h"

namespace kov {

bool read_record_file(KFILE& stream, FileKind kind, const std::function<bool(ByteReader&)>& read_record) {
    qz_ident_rec ident;
    if (qz_read_ident(stream, ident) != 0 || ident.kind != kind) return false;
    for (BlockHeader header; qz_read_block_header(stream, header) == 0;) {
        if (header.tag == qz_end_tag) return true;
        const std::optional<std::string> body = qz_read_block_body(stream, header);
        if (!body) return false;
        if (header.tag != record_block_tag) continue;
        ByteReader records(*body);
        for (uint32_t i = 0; i < header.count; ++i) {
            if (!read_record(records) || !records.ok()) return false;
        }
    }
    return false;
}

}  // namespace kov
