// Saved charts and stored chart properties. Whatever is accepted must draw, and survive being saved again.
#include <cstdlib>

#include "kovchart/chart_file.h"
#include "kovchart/devices/eps_device.h"
#include "kovchart/drawing/render.h"
#include "widgets/chart/properties/chart_props.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    if (const auto read = chart::read_chart(chart::sealed(bytes))) {
        chart::EpsDevice device;
        chart::render(*read, device);
        if (!chart::read_chart(chart::write_chart(*read))) std::abort();
    }

    const std::optional<std::string> saved = chart_props_save(chart_props_load(bytes));
    if (!saved || chart_props_save(chart_props_load(*saved)) != saved) std::abort();
    return 0;
}
