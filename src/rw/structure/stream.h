// The stored form of a report structure: a stream of big-endian records {kind 16, sub 16, value 32, length 16,
// data}, kept in the report screen's items of code 61 in pieces of at most 252 bytes, each item ending with a zero
// byte, the run closed by an empty item of code 0.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "rw/structure/node.h"

namespace kov {

struct screen_rec;

inline constexpr size_t rw_stream_piece = 252;

enum class RecordKind : uint16_t {
    report = 1,
    parameter = 2,
    format = 3,
    group = 4,
    detail = 5,
    print_list = 6,
    print = 7,
    attribute = 8,
    item = 9,
    carried_group = 10,
};

// A Format record's sub.
enum class FormatRecord : uint16_t { new_dropping_groups = 0, drop_groups = 1, new_format = 2, copy_bands = 3 };

struct rw_structure {
    std::unique_ptr<rw_node_rec> inclusions;  // the Parameter nodes before the first Report
    std::unique_ptr<rw_node_rec> root;        // the first node that is no inclusion
};

// Nothing when a record is refused or the stream stops inside a record; what was read so far is freed.
std::optional<rw_structure> rw_structure_read(std::string_view stream);
// The stream of the inclusion list (may be null) followed by a chain.
std::string rw_structure_write(const rw_node_rec* inclusions, const rw_node_rec* chain);

// The stream held by a screen's items of code 61.
std::string rw_structure_items(const screen_rec& screen);
// Replaces the screen's items of code 61 by the stream.
void rw_structure_set_items(screen_rec& screen, std::string_view stream);

// Reads the screen's structure into its report extension: true when the screen has one now. A screen whose items
// hold no structure, or a damaged one, has none.
bool rw_structure_load(screen_rec& screen);
// Writes the inclusion list and the chain into the screen's items and makes the chain its structure.
int rw_structure_store(screen_rec& screen, std::unique_ptr<rw_node_rec> chain);
// Frees the screen's structure, its report extension and its items of code 61.
void rw_structure_free(screen_rec& screen);

}  // namespace kov
