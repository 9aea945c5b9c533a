// The lists in which a screen keeps the objects that it owns.
#pragma once

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace kov {

template <typename Record>
using OwnedList = std::vector<std::unique_ptr<Record>>;

// Puts a record behind all that do not come after it.
template <typename Record, typename Before>
Record& insert_in_order(OwnedList<Record>& list, std::unique_ptr<Record> record, Before before) {
    const auto place =
        std::partition_point(list.begin(), list.end(), [&](const auto& listed) { return !before(*record, *listed); });
    return **list.insert(place, std::move(record));
}

// The record must be in the list.
template <typename Record>
std::unique_ptr<Record> take_from(OwnedList<Record>& list, const Record& record) {
    const auto place = std::find_if(list.rbegin(), list.rend(), [&](const auto& one) { return one.get() == &record; });
    std::unique_ptr<Record> taken = std::move(*place);
    list.erase(std::next(place).base());
    return taken;
}

template <typename Record>
Record* find_named(const OwnedList<Record>& list, std::string_view name) {
    const auto place =
        std::find_if(list.begin(), list.end(), [&](const auto& one) { return one->object_name() == name; });
    return name.empty() || place == list.end() ? nullptr : place->get();
}

}  // namespace kov
