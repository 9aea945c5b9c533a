#include "kdb/scratch/sorter.h"

#include <algorithm>
#include <cstring>

namespace kov::kdb {
namespace {

constexpr size_t runs_merged_together = 16;

// The start of the key, as a number, decides most comparisons.
struct Entry {
    uint64_t prefix;
    const char* record;
    size_t rank;  // among equal keys
};

class Order {
public:
    explicit Order(size_t key_size) : key_size_(key_size) {}

    Entry entry_for(const char* record, size_t rank) const {
        uint64_t prefix = 0;
        for (size_t i = 0; i < std::min(key_size_, sizeof prefix); ++i)
            prefix = prefix << 8 | static_cast<uint8_t>(record[i]);
        return {prefix, record, rank};
    }

    bool operator()(const Entry& a, const Entry& b) const {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        const int difference = key_size_ > sizeof a.prefix ? std::memcmp(a.record, b.record, key_size_) : 0;
        return difference != 0 ? difference < 0 : a.rank < b.rank;
    }

private:
    size_t key_size_;
};

}  // namespace

void Sorter::add(const char* record) {
    if (gathered_.size() >= run_size) runs_.push_back(sort_gathered(0));
    gathered_.append(record, record_size_);
}

std::unique_ptr<Spool> Sorter::finish() {
    if (runs_.empty()) return sort_gathered(Spool::usual_chunks_in_memory);
    runs_.push_back(sort_gathered(0));
    while (runs_.size() > 1) {
        Runs merged;
        for (std::span rest(runs_); !rest.empty();) {
            const std::span group = rest.first(std::min(rest.size(), runs_merged_together));
            merged.push_back(merge(group));
            for (std::unique_ptr<Spool>& run : group) run.reset();
            rest = rest.subspan(group.size());
        }
        runs_ = std::move(merged);
    }
    return std::move(runs_.front());
}

std::unique_ptr<Spool> Sorter::sort_gathered(size_t chunks_in_memory) {
    const Order order(key_size_);
    std::vector<Entry> entries;
    for (size_t at = 0; at < gathered_.size(); at += record_size_)
        entries.push_back(order.entry_for(&gathered_[at], at));
    std::sort(entries.begin(), entries.end(), order);
    auto run = std::make_unique<Spool>(file_, record_size_, chunks_in_memory);
    for (const Entry& entry : entries) run->append(entry.record);
    run->seal();
    gathered_.clear();
    return run;
}

std::unique_ptr<Spool> Sorter::merge(std::span<const std::unique_ptr<Spool>> runs) const {
    const Order order(key_size_);
    const auto comes_later = [&](const Entry& a, const Entry& b) { return order(b, a); };
    std::vector<Spool::Reader> readers;
    for (const std::unique_ptr<Spool>& run : runs) readers.emplace_back(*run);

    std::vector<Entry> heads;
    const auto take_from = [&](size_t run) {
        const char* const record = readers[run].next();
        if (!record) return;
        heads.push_back(order.entry_for(record, run));
        std::push_heap(heads.begin(), heads.end(), comes_later);
    };
    for (size_t run = 0; run < readers.size(); ++run) take_from(run);

    auto merged = std::make_unique<Spool>(file_, record_size_, 0);
    while (!heads.empty()) {
        std::pop_heap(heads.begin(), heads.end(), comes_later);
        const Entry first = heads.back();
        heads.pop_back();
        merged->append(first.record);
        take_from(first.rank);
    }
    merged->seal();
    return merged;
}

}  // namespace kov::kdb
