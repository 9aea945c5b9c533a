// The slot through which a chart's settings follow its box into files, into copies and out of existence. While it is
// empty, a box keeps the stored bytes as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kov {

struct box_rec;

struct ChartOperations {
    void (*load)(box_rec& chart, std::string_view stored);
    std::optional<std::string> (*save)(const box_rec& chart);
    void (*copy)(const box_rec& source, box_rec& target);
    void (*free)(box_rec& chart);
};

inline const ChartOperations* chart_props_hook = nullptr;

// The chart library's life, which a report run leaves as it found it. Empty where there are no charts.
struct ChartLibraryState {
    bool (*runs)();
    void (*start)(bool start);  // false ends it
};

inline const ChartLibraryState* chart_library_hook = nullptr;

void obj_chart_load(box_rec& chart, std::string_view stored);
// Nothing when the settings are too long to be stored.
std::optional<std::string> obj_chart_save(const box_rec& chart);
void obj_chart_copy(const box_rec& source, box_rec& target);
void obj_chart_free(box_rec& chart);

}  // namespace kov
