#include "objects/chart_hook.h"

#include "objects/box.h"

namespace kov {
namespace {

struct StoredChart : attr_rec {
    static constexpr AttrCode code = AttrCode::stored_chart;
    std::string bytes;
};

}  // namespace

void obj_chart_load(box_rec& chart, std::string_view stored) {
    if (chart_props_hook) return chart_props_hook->load(chart, stored);
    attr_get_or_add<StoredChart>(chart).bytes = stored;
}

std::optional<std::string> obj_chart_save(const box_rec& chart) {
    if (const auto* stored = attr_find<StoredChart>(chart)) return stored->bytes;
    return chart_props_hook ? chart_props_hook->save(chart) : std::string();
}

void obj_chart_copy(const box_rec& source, box_rec& target) {
    if (chart_props_hook && !attr_find<StoredChart>(source)) return chart_props_hook->copy(source, target);
    obj_chart_load(target, obj_chart_save(source).value_or(""));
}

void obj_chart_free(box_rec& chart) {
    if (!attr_remove<StoredChart>(chart) && chart_props_hook) chart_props_hook->free(chart);
}

}  // namespace kov
