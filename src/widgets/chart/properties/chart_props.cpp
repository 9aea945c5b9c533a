#include "widgets/chart/properties/chart_props.h"

#include <algorithm>

#include <kov/chart.h>

#include "objects/properties.h"
#include "runtime/bytes.h"

namespace kov {
namespace {

constexpr size_t length_size = 2;
constexpr size_t length_and_tag_size = 3;

// False when the data does not have the form that the property needs.
bool load_item(chart_props_rec::Stored& stored, const ChartDescriptor& descriptor, ByteReader data) {
    chart_props_rec::Stored loaded;
    const bool is_single = descriptor.shape == ChartShape::single;
    for (bool more = is_single || !data.at_end(); more; more = !is_single && !data.at_end()) {
        if (descriptor.is_coded()) {
            loaded.codes.push_back(data.i16());
        } else {
            loaded.texts.emplace_back(data.terminated());
        }
    }
    if (data.ok()) stored = std::move(loaded);
    return data.ok();
}

std::string item_data(const chart_props_rec::Stored& stored, const ChartDescriptor& descriptor) {
    const bool is_single = descriptor.shape == ChartShape::single;
    std::string data;
    for (const std::string& text : stored.texts) {
        if (!is_single || !text.empty()) append_terminated(data, text);
    }
    for (const int code : stored.codes) {
        if (!is_single || code != unset_chart_code) append_u16(data, static_cast<std::uint16_t>(code));
    }
    return data;
}

template <typename Element>
void put(std::vector<Element>& elements, int index, Element element, const Element& unset) {
    if (index >= std::ssize(elements)) elements.resize(index + 1, unset);
    elements[index] = std::move(element);
}

}  // namespace

std::string_view chart_props_rec::text(ChartTag tag, int index) const {
    const std::vector<std::string>& texts = stored(tag).texts;
    return index < std::ssize(texts) && !texts[index].empty() ? texts[index] : chart_descriptor(tag)->default_text;
}

std::optional<double> chart_props_rec::number(ChartTag tag, int index) const {
    PropValue value{std::string(text(tag, index))};
    if (value.text.empty() || !value.convert_to(PropType::real)) return std::nullopt;
    return value.real;
}

const ChartChoice& chart_props_rec::choice(ChartTag tag, int index) const {
    const ChartDescriptor& descriptor = *chart_descriptor(tag);
    const std::vector<int>& codes = stored(tag).codes;
    const ChartChoice* const chosen = index < std::ssize(codes) ? descriptor.choice_with_code(codes[index]) : nullptr;
    return chosen ? *chosen : *descriptor.choice_with_code(descriptor.default_code(index));
}

void chart_props_rec::set_text(ChartTag tag, int index, std::string text) {
    put(stored(tag).texts, index, std::move(text), {});
}

void chart_props_rec::set_code(ChartTag tag, int index, int value_code) {
    put(stored(tag).codes, index, value_code, unset_chart_code);
}

ChartType chart_props_rec::type() const {
    switch (choice(ChartTag::chart_type).value) {
        case PV_BAR: return ChartType::bar;
        case PV_XY_PLOT: return ChartType::xy;
        case PV_HIGH_LOW: return ChartType::high_low;
        default: return ChartType::pie;
    }
}

int chart_props_rec::series_count() const {
    int count = type() == ChartType::pie ? 1 : chart_max_data_sets;
    while (count > 0 && text(ChartTag::value_source, count - 1).empty()) --count;
    return count;
}

chart_props_rec chart_props_load(std::string_view bytes) {
    chart_props_rec props;
    const size_t total = ByteReader(bytes).u16();
    if (total < length_size || total > bytes.size()) return props;

    for (ByteReader items(bytes.substr(length_size, total - length_size)); !items.at_end();) {
        const size_t length = items.u16();
        const auto tag = static_cast<ChartTag>(items.u8());
        if (length < length_and_tag_size) break;
        const ByteReader data(items.bytes(length - length_and_tag_size));
        const ChartDescriptor* const descriptor = chart_descriptor(tag);
        if (!items.ok() || (descriptor && !load_item(props.stored(tag), *descriptor, data))) break;
    }
    return props;
}

std::optional<std::string> chart_props_save(const chart_props_rec& props) {
    std::string items;
    for (const ChartDescriptor& descriptor : chart_descriptors()) {
        const std::string data = item_data(props.stored(descriptor.tag), descriptor);
        if (data.empty()) continue;
        append_u16(items, static_cast<std::uint32_t>(length_and_tag_size + data.size()));
        append_u8(items, static_cast<std::uint8_t>(descriptor.tag));
        items += data;
    }
    if (length_size + items.size() > UINT16_MAX) return std::nullopt;

    std::string bytes;
    append_u16(bytes, static_cast<std::uint32_t>(length_size + items.size()));
    return bytes + items;
}

}  // namespace kov
