// Drivers are written in C and walk plain `next` links. Each of our records derives from the C record that they see.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace kov {

// A view of a linked list that owns its records, all of type Record.
template <typename Record>
class Chain {
public:
    using Link = decltype(Record::next);

    struct Iterator {
        using iterator_category = std::forward_iterator_tag;
        using difference_type = std::ptrdiff_t;
        using value_type = Record;

        Record& operator*() const { return static_cast<Record&>(*link); }
        Iterator& operator++() {
            link = link->next;
            return *this;
        }
        Iterator operator++(int) { return {std::exchange(link, link->next)}; }
        bool operator==(const Iterator&) const = default;

        Link link = nullptr;
    };

    explicit Chain(Link& head) : head_(&head) {}

    Iterator begin() const { return {*head_}; }
    Iterator end() const { return {}; }
    bool empty() const { return *head_ == nullptr; }
    int size() const { return static_cast<int>(std::distance(begin(), end())); }
    Record& front() const { return *begin(); }

    // The first record of that name, or null.
    Record* find(std::string_view name) const {
        for (Record& record : *this) {
            if (name == record.name) return &record;
        }
        return nullptr;
    }

    Record& push_front(std::unique_ptr<Record> record) const {
        record->next = *head_;
        *head_ = record.release();
        return front();
    }

    // The record must be in the list.
    std::unique_ptr<Record> take(Record& record) const {
        Link* link = head_;
        while (*link != &record) link = &(*link)->next;
        *link = std::exchange(record.next, nullptr);
        return std::unique_ptr<Record>(&record);
    }

    void clear() const {
        while (!empty()) take(front());
    }

private:
    Link* head_;
};

// Links records that a vector owns, and answers the first. To be called again whenever the vector changes.
template <typename Record>
Record* link_records(std::vector<Record>& records) {
    Record* next = nullptr;
    for (std::size_t i = records.size(); i-- > 0;) records[i].next = std::exchange(next, &records[i]);
    return next;
}

template <typename Record>
Record* link_records(std::vector<std::unique_ptr<Record>>& records) {
    Record* next = nullptr;
    for (std::size_t i = records.size(); i-- > 0;) records[i]->next = std::exchange(next, records[i].get());
    return next;
}

}  // namespace kov
