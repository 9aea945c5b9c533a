// The report settings of a field or label, kept in its item of code 61: placement, value and context as big-endian
// 16-bit numbers, then the value source, initialize-in and update-in texts, each ended by a zero byte.
#pragma once

#include <cstdint>
#include <string>

namespace kov {

struct object_rec;

inline constexpr int32_t rw_no_context = 9999;

enum class ReportValue : int32_t { normal = 0, page_number = 1, copy = 2, history = 3, total = 4 };
enum class ReportContext : int32_t { current = 0, group = 1, page = 2, none = rw_no_context };

struct rw_widget_settings {
    int32_t placement = 0;
    ReportValue value = ReportValue::normal;
    int32_t context = rw_no_context;
    std::string value_source;
    std::string initialize_in;
    std::string update_in;

    bool operator==(const rw_widget_settings&) const = default;
};

// The defaults when the object has no such item, or one too short to hold the three numbers.
rw_widget_settings rw_widget_settings_of(const object_rec& object);
// False, changing nothing, when the item would not fit.
bool rw_widget_settings_store(object_rec& object, const rw_widget_settings& settings);

}  // namespace kov
