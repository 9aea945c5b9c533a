#include "kdb/engine/grouping.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "kdb/engine/evaluation.h"
#include "kdb/scratch/sort_key.h"
#include "kdb/scratch/sorter.h"

namespace kov::kdb {
namespace {

Value average(const Value& sum, int64_t count) {
    if (is_integer(sum.type)) return Value::of_integer(static_cast<int32_t>(sum.integer / count));
    return sum.type == Type::datetime ? Value() : calculate('/', sum, Value::of_real(static_cast<double>(count)));
}

}  // namespace

Grouping::Grouping(QueryBlock& block, Join& join, WorkFile& work_file)
    : block_(block), join_(join), work_file_(work_file), keys_(block.group_keys) {
    for (Node* const node : block.aggregates) accumulators_.push_back({node});
    for (const Node* const key : keys_) group_key_size_ += key_size_of(key->column.definition());
    key_size_ = group_key_size_;
    if (block.distinct_aggregate) {
        keys_.push_back(block.distinct_aggregate->operands.front());
        key_size_ += key_size_of(keys_.back()->column.definition());
    }
    size_t record_size = key_size_;
    for (const kdb_table_ref& source : block.tables) record_size += static_cast<size_t>(source.table->row_length);
    record_.resize(record_size);
}

void Grouping::rewind() {
    join_.rewind();
    has_given_a_group_ = false;
    reader_.reset();
    sorted_.reset();
}

bool Grouping::next() {
    const bool is_first = !std::exchange(has_given_a_group_, true);
    if (block_.group_by.empty() && !is_first) return false;
    start_group();
    if (keys_.empty() && block_.group_by.empty()) {
        while (join_.next()) take_row(false);
        finish_group(nullptr);
        return true;
    }
    if (is_first) sort_rows();
    if (!next_record_) {
        finish_group(nullptr);
        return block_.group_by.empty();
    }
    const auto begins_alike = [&](size_t size) { return std::memcmp(next_record_, record_.data(), size) == 0; };
    for (bool begins_group = true; next_record_ && (begins_group || begins_alike(group_key_size_));
         begins_group = false) {
        put_at_hand(next_record_);
        take_row(!begins_group && begins_alike(key_size_));
        std::copy_n(next_record_, record_.size(), record_.begin());
        next_record_ = reader_->next();
    }
    finish_group(record_.data());
    return true;
}

void Grouping::sort_rows() {
    Sorter sorter(work_file_, record_.size(), key_size_);
    while (join_.next()) {
        char* out = record_.data();
        for (const Node* const key : keys_) {
            write_key(out, key->column.definition(), kdb_eval_value(*key));
            out += key_size_of(key->column.definition());
        }
        for (const kdb_table_ref& source : block_.tables) out = std::copy_n(source.row, source.table->row_length, out);
        sorter.add(record_.data());
    }
    sorted_ = sorter.finish();
    next_record_ = reader_.emplace(*sorted_).next();
}

void Grouping::put_at_hand(const char* record) {
    const char* row = record ? record + key_size_ : nullptr;
    for (kdb_table_ref& source : block_.tables) {
        source.row = row;
        if (row) row += source.table->row_length;
    }
}

void Grouping::start_group() {
    for (kdb_table_ref& source : block_.tables) source.shows_group = false;
    for (Accumulator& accumulator : accumulators_) {
        accumulator.node->value = {.type = Type::unknown};
        accumulator.value = Value();
        accumulator.count = 0;
    }
}

void Grouping::take_row(bool repeats_distinct_value) {
    for (auto& [node, so_far, count] : accumulators_) {
        if (node->operands.empty()) {
            ++count;
            continue;
        }
        if (repeats_distinct_value && node == block_.distinct_aggregate) continue;
        const Value value = kdb_eval_value(*node->operands.front());
        if (value.is_null()) continue;
        if (++count == 1) {
            so_far = value;
        } else if (node->aggregate == Aggregate::sum || node->aggregate == Aggregate::avg) {
            so_far = calculate('+', so_far.get(), value);
        } else if (node->aggregate != Aggregate::count) {
            const int order = kdb_compare(value, so_far.get());
            if (node->aggregate == Aggregate::min ? order < 0 : order > 0) so_far = value;
        }
    }
}

void Grouping::finish_group(const char* record) {
    put_at_hand(record);
    for (kdb_table_ref& source : block_.tables) source.shows_group = true;
    for (const auto& [node, so_far, count] : accumulators_) {
        if (node->aggregate == Aggregate::count) {
            node->value = Value::of_integer(static_cast<int32_t>(count));
        } else {
            node->value = node->aggregate == Aggregate::avg && count > 0 ? average(so_far.get(), count) : so_far.get();
        }
    }
}

}  // namespace kov::kdb
