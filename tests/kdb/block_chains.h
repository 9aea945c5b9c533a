// The chains of a database's blocks, as a test checks them.
#pragma once

#include <string>
#include <vector>

#include "kdb/storage/block_store.h"
#include "kdb/storage/encoding.h"
#include "support/kdb_connection.h"

namespace kov::test {

// Where the chains of blocks of a database begin: its tables' and the catalog's, then the free list.
inline std::vector<int32_t> chains_of(const KdbConnection& db) {
    std::vector<int32_t> starts;
    std::string seeks = db.run("select seek from systabs") + ";";
    for (size_t end = seeks.find(';'); end != std::string::npos; end = seeks.find(';')) {
        starts.push_back(std::stoi(seeks.substr(0, end)));
        seeks.erase(0, end + 1);
    }
    starts.push_back(kdb::free_list_position);
    return starts;
}

// Each block of the file lies in one chain, its tables' or the free list, whose link at `start` leads to its first
// block. Empty when it does; else what is wrong.
inline std::string blocks_out_of_place(const std::string& file, const std::vector<int32_t>& starts) {
    const auto link = [&](int64_t at) { return kdb::decode_long(&file.at(static_cast<size_t>(at))); };
    std::vector<int> chains_holding(file.size() / kdb::block_size, 0);
    for (const int32_t start : starts) {
        if (start == 0) continue;
        // Catalog tables begin with a link of their own, the free list with the file's link to its first block.
        for (int64_t block = start == kdb::free_list_position ? link(start) : start; block != 0; block = link(block)) {
            const auto number = static_cast<size_t>(block / kdb::block_size);
            if (number >= chains_holding.size()) return "a link past the end, to " + std::to_string(block);
            if (++chains_holding[number] > 1) return "block " + std::to_string(number) + " in two chains";
        }
    }
    for (size_t number = 0; number < chains_holding.size(); ++number) {
        if (chains_holding[number] == 0) return "block " + std::to_string(number) + " in no chain";
    }
    return "";
}

}  // namespace kov::test
