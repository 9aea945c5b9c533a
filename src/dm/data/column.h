// A result column with its buffers and its target.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <kov/dm_driver.h>

namespace kov {

// The arrays that the C record points to are the column's own after binding, and the driver's for a returned value.
struct Column : dm_column_rec {
    explicit Column(std::string column_name) : dm_column_rec{}, own_name(std::move(column_name)) {
        name = own_name.c_str();
    }
    Column(const Column&) = delete;
    Column& operator=(const Column&) = delete;

    const std::string own_name;
};

using Columns = std::vector<std::unique_ptr<Column>>;

}  // namespace kov
