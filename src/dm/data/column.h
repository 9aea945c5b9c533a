// A result column with its buffers and its target.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <kov/dm_driver.h>

#include "dm/data/targets.h"
#include "runtime/memory.h"

namespace kov {

// A fetched value in the form of its column's binding type; nothing for NULL.
using Cell = std::optional<std::string_view>;

// The arrays that the C record points to are the column's own after binding, and the driver's for a returned value.
struct Column : dm_column_rec {
    explicit Column(std::string column_name) : dm_column_rec{}, own_name(std::move(column_name)) {
        name = own_name.c_str();
    }
    Column(const Column&) = delete;
    Column& operator=(const Column&) = delete;

    int kind() const { return binding_type & DM_TYPE_MASK; }
    // Of a row, from 0, of the last fetch. A text comes without its terminator, a binary value with the engine's
    // prefix.
    Cell cell(int row) const;

    // Makes the buffers for the target and hands them to the current engine's driver. `number` counts from 1.
    bool bind(int number, int rows);
    void release_buffers();
    void wipe_data();

    const std::string own_name;
    std::string target_name;
    Target target;
    Target line_target;  // its place in a line of CATQUERY or REDIRECT

private:
    bool allocate(int rows);

    OwnedBlock<char> own_data_;
    std::size_t data_size_ = 0;
    std::vector<short> own_indicators_;
    std::vector<unsigned short> own_lengths_;
    std::vector<int> own_long_lengths_;
};

using Columns = std::vector<std::unique_ptr<Column>>;

}  // namespace kov
