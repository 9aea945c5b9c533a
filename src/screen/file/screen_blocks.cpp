#include "screen/file/screen_blocks.h"

#include "runtime/qz/blocks.h"

namespace kov {
namespace {

constexpr std::uint16_t hidden_bit = 0x8000;
constexpr std::uint16_t always_hidden_bit = 0x4000;

}  // namespace

ByteReader BlockInput::record(std::size_t overstated_by) {
    // A length that is too small wraps round to one that is too large.
    return ByteReader(bytes(u16() - record_length_size - overstated_by));
}

bool scr_read_item_list(ByteReader& reader, ItemList& items) {
    const std::optional<std::size_t> used = scr_item_list_set(items, reader.rest());
    if (used) reader.skip(*used);
    return used && reader.ok();
}

BlockOutput& BlockOutput::u8(std::int64_t value) {
    fits_ = fits_ && value >= 0 && value <= UINT8_MAX;
    append_u8(body_, static_cast<std::uint32_t>(value));
    return *this;
}

BlockOutput& BlockOutput::u16(std::int64_t value) {
    fits_ = fits_ && value >= 0 && value <= UINT16_MAX;
    append_u16(body_, static_cast<std::uint32_t>(value));
    return *this;
}

BlockOutput& BlockOutput::bytes(std::string_view bytes) {
    body_.append(bytes);
    return *this;
}

void BlockOutput::add_record(const BlockOutput& record, int overstated_by) {
    fits_ = fits_ && record.fits_;
    u16(static_cast<std::int64_t>(record_length_size + record.size()) + overstated_by).bytes(record.body_);
    count_record();
}

bool BlockOutput::write(KFILE& stream, ScreenBlock tag, int subtag) const {
    return fits_ && (body_.empty() || qz_write_block(stream, static_cast<int>(tag), count_, body_, subtag) == 0);
}

std::uint16_t hidden_state_bits(HiddenState state) {
    if (state == HiddenState::always_hidden) return hidden_bit | always_hidden_bit;
    return state == HiddenState::hidden ? hidden_bit : 0;
}

HiddenState hidden_state_of(std::uint16_t bits) {
    if (bits & always_hidden_bit) return HiddenState::always_hidden;
    return bits & hidden_bit ? HiddenState::hidden : HiddenState::shown;
}

}  // namespace kov
