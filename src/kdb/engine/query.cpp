#include "kdb/engine/query.h"

#include <algorithm>

#include "kdb/engine/evaluation.h"
#include "kdb/scratch/sort_key.h"
#include "kdb/scratch/sorter.h"

namespace kov::kdb {

Query::Query(QueryBlock& block, BlockStore& store, WorkFile& work_file)
    : block_(block),
      work_file_(work_file),
      join_(block, store, work_file),
      row_(block.results.size()),
      buffers_(block.results.size()),
      keeps_rows_(block.distinct || !block.order.empty() ||
                  (block.is_subquery && block.is_grouped() && !block.correlated)) {
    if (block.is_grouped()) grouping_.emplace(block, join_, work_file);
    if (keeps_rows_) lay_out_fields();
}

void Query::lay_out_fields() {
    std::vector<SortKey> keys = block_.order;
    for (size_t column = 0; column < row_.size(); ++column) {
        if (std::ranges::find(block_.order, column, &SortKey::column) == block_.order.end()) keys.push_back({column});
    }
    for (const auto& [column, descending] : keys) {
        fields_.push_back({column, record_.size(), key_size_of(block_.results[column]), descending});
        record_.append(fields_.back().size, '\0');
    }
}

void Query::open() {
    if (!kept_ || block_.correlated) {
        grouping_ ? grouping_->rewind() : join_.rewind();
        if (keeps_rows_) keep_all_rows();
    }
    if (reader_) reader_->rewind();
    previous_.clear();
}

bool Query::next() { return keeps_rows_ ? next_kept() : produce(); }

// Without groups, HAVING is ignored.
bool Query::produce() {
    do {
        if (!(grouping_ ? grouping_->next() : join_.next())) return false;
    } while (grouping_ && kdb_eval_condition(block_.having) != Truth::yes);
    for (size_t i = 0; i < row_.size(); ++i)
        row_[i] = convert_for(block_.results[i], kdb_eval_value(*block_.select_list[i]), buffers_[i]);
    return true;
}

void Query::keep_all_rows() {
    // Equal rows must meet, so with DISTINCT every column is a key.
    const size_t key_count = block_.distinct ? fields_.size() : block_.order.size();
    Sorter sorter(work_file_, record_.size(), key_count < fields_.size() ? fields_[key_count].offset : record_.size());
    while (produce()) {
        for (const Field& field : fields_) {
            write_key(&record_[field.offset], block_.results[field.column], row_[field.column]);
            if (field.descending) invert_key(&record_[field.offset], field.size);
        }
        sorter.add(record_.data());
    }
    kept_ = sorter.finish();
    reader_.emplace(*kept_);
}

bool Query::next_kept() {
    const char* kept = reader_->next();
    if (block_.distinct) {
        while (kept && previous_ == std::string_view(kept, record_.size())) kept = reader_->next();
        if (kept) previous_.assign(kept, record_.size());
    }
    if (!kept) return false;
    std::copy_n(kept, record_.size(), record_.begin());
    for (const Field& field : fields_) {
        if (field.descending) invert_key(&record_[field.offset], field.size);
        row_[field.column] = read_key(&record_[field.offset], block_.results[field.column]);
    }
    return true;
}

}  // namespace kov::kdb
