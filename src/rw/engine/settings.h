// The report writer's application properties.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kov {

struct rw_settings_rec {
    int32_t poll_frequency = 10;
    bool no_colour = false;
    bool merge_is_broken = false;
    bool extra_line_size_check = false;
    bool old_shrink_algorithm = false;
    bool background_of_empty = false;
    std::optional<std::string> runreport_options;  // the default options of every run; never empty
};

inline rw_settings_rec rw_settings;

}  // namespace kov
