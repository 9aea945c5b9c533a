// BINARY variables: arrays of byte buffers that can be fetched into and bound.
#pragma once

#include <map>
#include <string_view>

#include "runtime/memory.h"

namespace kov {

// A new declaration of its name replaces it, so keep the name and not the address.
class BinaryVariable {
public:
    struct Occurrence {
        std::string_view bytes() const { return {data.get(), length}; }

        OwnedBlock<char> data;  // of the declared length
        unsigned length = 0;
    };

    BinaryVariable(int occurrences, int length) : occurrences_(occurrences), length_(length) {}

    int occurrences() const { return occurrences_; }
    int length() const { return length_; }

    Occurrence* find(int occurrence);
    // Null when it is out of range, or there is no memory.
    Occurrence* create(int occurrence);
    // Keeps as many bytes as the declared length allows.
    bool assign(int occurrence, std::string_view bytes);
    void erase(int occurrence) { created_.erase(occurrence); }

private:
    int occurrences_;
    int length_;
    std::map<int, Occurrence> created_;
};

BinaryVariable* dm_binary_find(std::string_view name);

int dm_binary_statement(std::string_view text);

}  // namespace kov
