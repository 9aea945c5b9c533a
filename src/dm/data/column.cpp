#include "dm/data/column.h"

#include <algorithm>
#include <limits>

#include "dm/driver_calls.h"
#include "dm/engine.h"

namespace kov {
namespace {

int binding_type_for(const Column& column) {
    const auto as = [&](int kind) { return (column.described_type & ~DM_TYPE_MASK) | kind; };
    if (column.target.kind == Target::Kind::blob) return as(DM_TYPE_BLOB);
    if (column.target.kind == Target::Kind::binary || column.target.type == DM_TYPE_HEX) return as(DM_TYPE_BINARY);
    return column.described_type;
}

int row_length_for(const Column& column) {
    const int width = std::min(column.target_width, std::numeric_limits<int>::max() - 1);
    const auto bounded = [&](int length) { return (length > 0 ? std::min(length, width) : width) + 1; };
    if (width == 0) return 0;
    if (column.kind() == DM_TYPE_CHAR) return bounded(column.described_length);
    return column.binding_type & DM_TYPE_LONG_DATA ? bounded(column.size) : column.size;
}

}  // namespace

Cell Column::cell(int row) const {
    if (indicators && indicators[row] < 0) return std::nullopt;
    if (!data || bound_row_length <= 0) return std::string_view();

    const std::string_view bytes(static_cast<const char*>(data) + std::ptrdiff_t{row} * row_length,
                                 static_cast<std::size_t>(bound_row_length));
    if (kind() == DM_TYPE_CHAR || kind() == DM_TYPE_YESNO) return bytes.substr(0, bytes.find('\0'));
    if (kind() != DM_TYPE_BINARY || !lengths) return bytes;

    const int length = long_lengths && long_lengths[row] >= 0 ? long_lengths[row] : lengths[row];
    return bytes.substr(
        0, static_cast<std::size_t>(length) + static_cast<std::size_t>(dm_current_engine->binary_prefix_length));
}

bool Column::allocate(int rows) {
    if (row_length < 0 || row_length > std::numeric_limits<int>::max() / rows) return false;
    const auto count = static_cast<std::size_t>(rows);
    data_size_ = count * static_cast<std::size_t>(row_length);
    if (data_size_ != 0) {
        own_data_.reset(static_cast<char*>(mem_alloc_zeroed(data_size_)));
        data = own_data_.get();
        if (!data) return false;
    }
    if (binding_type & DM_TYPE_NULL) {
        own_indicators_.assign(count, 0);
        indicators = own_indicators_.data();
    }
    if (kind() == DM_TYPE_BINARY) {
        const int room = std::max((row_length != 0 ? row_length : size) - dm_current_engine->binary_prefix_length, 0);
        const bool is_short = room <= std::numeric_limits<unsigned short>::max();
        own_lengths_.assign(count,
                            is_short ? static_cast<unsigned short>(room) : std::numeric_limits<unsigned short>::max());
        own_long_lengths_.assign(count, -1);
        lengths = own_lengths_.data();
        long_lengths = own_long_lengths_.data();
    }
    return true;
}

bool Column::bind(int number, int rows) {
    const auto call_driver = [&](dm_operation_code operation) {
        dm_parameters().index = number;
        return dm_call_driver_on(operation, static_cast<dm_column_rec*>(this)) == 0;
    };
    target_width = target.width;
    binding_type = binding_type_for(*this);
    row_length = row_length_for(*this);
    if (!call_driver(DM_OP_COLUMN_LENGTH) || !allocate(rows) || !call_driver(DM_OP_BIND_COLUMN)) return false;
    bound_row_length = row_length;
    return true;
}

void Column::release_buffers() {
    own_data_.reset();
    data_size_ = 0;
    data = nullptr;
    indicators = nullptr;
    lengths = nullptr;
    long_lengths = nullptr;
    row_length = 0;
    bound_row_length = 0;
    flags = 0;
}

void Column::wipe_data() {
    if (own_data_) std::fill_n(own_data_.get(), data_size_, '\0');
}

}  // namespace kov
