#include "kdb/engine/query.h"

#include <algorithm>
#include <utility>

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
                  (block.is_subquery && block.is_grouped() && !block.correlated)),
      remembers_rows_(!plain_loops && !keeps_rows_ && block.is_subquery && !block.correlated) {
    if (block.is_grouped()) grouping_.emplace(block, join_, work_file);
    if (keeps_rows_ || remembers_rows_) lay_out_fields();
    if (remembers_rows_) values_.emplace();
}

void Query::lay_out_fields() {
    std::vector<SortKey> keys = block_.order;
    std::vector<bool> is_key(row_.size());
    for (const SortKey& key : keys) is_key[key.column] = true;
    for (size_t column = 0; column < row_.size(); ++column) {
        if (!is_key[column]) keys.push_back({column});
    }
    for (const auto& [column, descending] : keys) {
        fields_.push_back({column, record_.size(), key_size_of(block_.results[column]), descending});
        record_.append(fields_.back().size, '\0');
    }
}

void Query::open() {
    if (remembers_rows_) {
        if (!std::exchange(has_begun_, true)) grouping_ ? grouping_->rewind() : join_.rewind();
        next_remembered_ = 0;
        return;
    }
    if (!kept_ || block_.correlated) {
        grouping_ ? grouping_->rewind() : join_.rewind();
        if (keeps_rows_) keep_all_rows();
    }
    if (reader_) reader_->rewind();
    previous_.clear();
}

bool Query::next() {
    if (keeps_rows_) return next_kept();
    return remembers_rows_ ? next_remembered() : produce();
}

// Rows beyond those remembered come from where producing them stopped.
bool Query::next_remembered() {
    if (next_remembered_ < remembered_rows_) {
        std::copy_n(&remembered_[next_remembered_++ * record_.size()], record_.size(), record_.begin());
        for (const Field& field : fields_)
            row_[field.column] = read_key(&record_[field.offset], block_.results[field.column]);
        return true;
    }
    if (!has_room()) {
        // Too many: from the next opening on, the rows are produced anew each time.
        remembers_rows_ = false;
        std::string().swap(remembered_);
        values_.reset();
        return produce();
    }
    if (!remember_next()) return false;
    next_remembered_ = remembered_rows_;
    return true;
}

bool Query::has_room() const {
    return remembered_.size() + record_.size() <= Sorter::run_size &&
           remembered_rows_ < Sorter::run_size / KeyIndex::entry_size;
}

bool Query::remember_next() {
    if (knows_all_rows_) return false;
    if (!produce()) {
        // Every lookup from now on searches only the sorted part.
        knows_all_rows_ = true;
        values_->seal();
        return false;
    }
    for (const Field& field : fields_)
        write_key(&record_[field.offset], block_.results[field.column], row_[field.column]);
    remembered_ += record_;
    if (row_.size() == 1) {
        has_null_ = has_null_ || row_.front().is_null();
        key_.clear();
        if (append_key(key_, row_.front())) values_->add(key_, remembered_rows_);
    }
    ++remembered_rows_;
    return true;
}

// Produces rows, as comparing them one by one would, until one is equal or there are no more.
std::optional<Truth> Query::find_equal(const Value& value) {
    if (plain_loops || row_.size() != 1 || !compares_quietly(value.type, block_.results.front().type))
        return std::nullopt;
    if (!remembers_rows_) return kept_ && !block_.correlated ? find_equal_kept(value) : std::nullopt;
    const auto is_equal = [&](size_t number) {
        std::copy_n(&remembered_[number * record_.size()], record_.size(), record_.begin());
        found_.clear();
        return append_key(found_, read_key(record_.data(), block_.results.front())) && found_ == probe_;
    };
    probe_.clear();
    const bool equals_some = append_key(probe_, value);
    if (equals_some && values_->any_of(probe_, is_equal)) return Truth::yes;
    while (!knows_all_rows_) {
        if (!has_room()) return std::nullopt;
        if (remember_next() && equals_some && probe_ == key_) return Truth::yes;
    }
    if (value.is_null()) return remembered_rows_ == 0 ? Truth::no : Truth::unknown;
    return has_null_ ? Truth::unknown : Truth::no;
}

// The kept rows are all there, and reading them has no effect.
std::optional<Truth> Query::find_equal_kept(const Value& value) {
    constexpr size_t cost_of_a_value = 48;
    if (!kept_values_) {
        kept_values_.emplace();
        size_t cost = 0;
        std::string key;
        for (Spool::Reader reader(*kept_); const char* const kept = reader.next(); ++kept_rows_) {
            std::copy_n(kept, record_.size(), record_.begin());
            if (fields_.front().descending) invert_key(record_.data(), fields_.front().size);
            const Value row_value = read_key(record_.data(), block_.results.front());
            kept_has_null_ = kept_has_null_ || row_value.is_null();
            key.clear();
            if (!append_key(key, row_value) || !kept_values_->insert(key).second) continue;
            if ((cost += key.size() + cost_of_a_value) > Sorter::run_size) {
                kept_values_->clear();
                too_many_to_look_up_ = true;
                break;
            }
        }
    }
    if (too_many_to_look_up_) return std::nullopt;
    if (value.is_null()) return kept_rows_ == 0 ? Truth::no : Truth::unknown;
    probe_.clear();
    if (append_key(probe_, value) && kept_values_->contains(probe_)) return Truth::yes;
    return kept_has_null_ ? Truth::unknown : Truth::no;
}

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
