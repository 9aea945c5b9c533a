// The filter that moves a BLOB's data into and out of a word-wrapped field.
#include <algorithm>

#include "dm/data/blobs.h"
#include "dm/data/names.h"
#include "dm/engine.h"
#include "fields/arrays.h"
#include "fields/put.h"
#include "kpl/functions/rows.h"
#include "runtime/boundary.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::string_view filter_name = "dm_blob_mlt_filter";

// Of the transfer in progress.
int offset = 0;
int total = 0;

int answer(bool done) { return done ? DM_BLOB_DONE : DM_BLOB_FAILED; }

int append_chunk(const Blob& blob, const reference_rec& field) {
    if (!blob.transfer_buffer || blob.transfer_length < 0) return DM_BLOB_FAILED;
    const std::string_view chunk(static_cast<const char*>(blob.transfer_buffer),
                                 static_cast<std::size_t>(blob.transfer_length));
    if (fld_ww_write_ref(field, chunk, offset) != blob.transfer_length) return DM_BLOB_FAILED;
    offset += blob.transfer_length;
    return DM_BLOB_DONE;
}

int give_chunk(Blob& blob, const reference_rec& field) {
    const int size = std::min(total - offset, blob.transfer_length);
    const auto chunk = fld_ww_read_ref(field, offset, size);
    if (!blob.transfer_buffer || !chunk || std::ssize(*chunk) != size) return DM_BLOB_FAILED;

    chunk->copy(static_cast<char*>(blob.transfer_buffer), chunk->size());
    blob.transfer_length = size;
    offset += size;
    return offset == total ? DM_BLOB_LAST_CHUNK : DM_BLOB_DONE;
}

int report_presence(const reference_rec& field) {
    const int length = fld_ww_length_ref(field);
    if (length < 0) return DM_BLOB_FAILED;
    return length == 0 ? DM_BLOB_NO_DATA : DM_BLOB_DATA_PRESENT;
}

int dm_blob_mlt_filter(int event) {
    auto* blob = static_cast<Blob*>(dm_blob_current_rec());
    if (!blob || blob->kind != DM_BLOB_FUNCTION) return DM_BLOB_FAILED;
    const reference_rec field = ref_resolve(blob->field_name).value_or(reference_rec{});

    switch (event) {
        case DM_BLOB_READ_START: offset = 0; [[fallthrough]];
        case DM_BLOB_READ_NULL:
        case DM_BLOB_CLEAR: return answer(fld_clear_ref(field) == 0);
        case DM_BLOB_READ_CHUNK: return append_chunk(*blob, field);
        case DM_BLOB_WRITE_START:
            offset = 0;
            total = fld_ww_length_ref(field);
            return answer(total >= 0);
        case DM_BLOB_WRITE_CHUNK: return give_chunk(*blob, field);
        case DM_BLOB_WRITE_END: return answer(offset == total);
        case DM_BLOB_HAS_DATA: return report_presence(field);
        case DM_BLOB_TOTAL_SIZE:
            blob->transfer_length = fld_ww_length_ref(field);
            return answer(blob->transfer_length >= 0);
        case DM_BLOB_READ_END:
        case DM_BLOB_DECLARED:
        case DM_BLOB_OCCURRENCE_CREATED:
        case DM_BLOB_RELEASING:
        case DM_BLOB_OCCURRENCE_RELEASING: return DM_BLOB_DONE;
        default: return DM_BLOB_UNKNOWN_EVENT;
    }
}

}  // namespace
}  // namespace kov

using namespace kov;

int dm_blob_set_mlt(const char* field, const char* blob) try {
    const std::string_view field_name = text_view(field);
    std::string_view declaration = text_view(blob);
    if (field_name.empty() || declaration.empty() || field_name == declaration) return -1;
    if (!dm_current_engine || dm_current_engine->blob_area_size == 0) return -1;
    if (!kpl_find_int_function(filter_name)) install_kpl_functions({KPL_FUNCTION(dm_blob_mlt_filter, "(i)")});

    const auto written = dm_scan_reference(declaration);
    if (!written || written->name.empty() || written->has_substring()) return DM_BAD_ARGS;
    if (!dm_blob_find(written->name)) {
        if (const int error = dm_blob_declare(written->name, DM_BLOB_FUNCTION, filter_name, written->occurrence())) {
            return error;
        }
    }
    Blob* declared = dm_blob_find(written->name);
    if (declared) declared->field_name = field_name;
    return declared ? 0 : -1;
}
KOV_BOUNDARY(SM_MALLOC)
