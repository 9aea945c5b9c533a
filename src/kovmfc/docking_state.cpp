// All placements as a section of a stream: a count byte, then for each its name and dock target (a length byte and
// the text) and seven big-endian 16-bit numbers.
#include <algorithm>
#include <ranges>

#include "kovmfc/library.h"
#include "mswin/boundary.h"
#include "runtime/bytes.h"

namespace kov {

using namespace mfc;

namespace {

constexpr std::size_t max_records = 255;
constexpr std::size_t numbers_per_placement = 7;

void write_name(const runtime_service_table& table, KFILE& stream, const std::string& name) {
    table.write_byte(&stream, static_cast<int>(name.size()));
    table.write(&stream, name.data(), static_cast<int>(name.size()));
}

bool read_name(const runtime_service_table& table, KFILE& stream, std::string& name) {
    const int length = table.read_byte(&stream);
    if (length < 0 || length > static_cast<int>(max_toolbar_name)) return false;
    name.resize(static_cast<std::size_t>(length));
    return length == 0 || table.read(&stream, name.data(), length) == length;
}

bool read_placement(const runtime_service_table& table, KFILE& stream, toolbar_rec& placement) {
    if (!read_name(table, stream, placement.name) || !read_name(table, stream, placement.dock_target)) return false;
    // Read as one block, because the stream's number readers do not tell its end from a 0.
    char bytes[numbers_per_placement * sizeof(std::uint16_t)];
    if (table.read(&stream, bytes, sizeof bytes) != sizeof bytes) return false;
    ByteReader numbers({bytes, sizeof bytes});
    placement.allowed_sites = numbers.u16();
    placement.site = numbers.u16();
    placement.state = Flags<ToolbarState>::from_bits(numbers.u16());
    placement.rect.left = numbers.i16();
    placement.rect.top = numbers.i16();
    placement.rect.right = numbers.i16();
    placement.rect.bottom = numbers.i16();
    return true;
}

}  // namespace

int sm_PxMfcZxWriteDockingState(KFILE** stream, runtime_service_table* table) try {
    return mw_within_boundary(
        [&] {
            const auto& placements = table->library->placements;
            table->write_byte(*stream, static_cast<int>(std::min(placements.size(), max_records)));
            for (const auto& placement : placements | std::views::take(max_records)) {
                write_name(*table, **stream, placement->name);
                write_name(*table, **stream, placement->dock_target);
                const RECT& rect = placement->rect;
                const LONG numbers[numbers_per_placement] = {placement->allowed_sites,
                                                             placement->site,
                                                             static_cast<LONG>(placement->state.bits()),
                                                             rect.left,
                                                             rect.top,
                                                             rect.right,
                                                             rect.bottom};
                for (const LONG number : numbers) table->write_u16(*stream, LOWORD(number));
            }
            return table->stream_error(*stream) ? -1 : 0;
        },
        -1);
} catch (...) {
    return {};
}

int sm_PxMfcZxReadDockingState(KFILE** stream, runtime_service_table* table) try {
    return mw_within_boundary(
        [&] {
            for (int count = table->read_byte(*stream); count > 0; --count) {
                toolbar_rec placement;
                if (!read_placement(*table, **stream, placement)) return -1;
                *table->library->placement(placement.name) = placement;
            }
            return table->stream_error(*stream) ? -1 : 0;
        },
        -1);
} catch (...) {
    return {};
}

}  // namespace kov
