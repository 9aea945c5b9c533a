#include "kdb/engine/join.h"

#include <algorithm>

#include "kdb/engine/evaluation.h"

namespace kov::kdb {

Join::Join(QueryBlock& block, BlockStore& store, WorkFile& work_file) : block_(block) {
    for (kdb_table_ref& source : block.tables) {
        Spool& copy = copies_.emplace_back(work_file, static_cast<size_t>(source.table->row_length));
        readers_.emplace_back(copy);
        bool all_qualify = true;
        for (kdb_cursor cursor(store, *source.table); (source.row = cursor.next());) {
            const Truth truth = kdb_eval_condition(block.where, Evaluation::partial);
            if (truth != Truth::no) copy.append(source.row);
            all_qualify = all_qualify && truth != Truth::unknown;
        }
        already_decided_ = already_decided_ || all_qualify;
    }
}

void Join::rewind() {
    for (kdb_table_ref& source : block_.tables) {
        source.row = nullptr;
        source.shows_group = false;
    }
    readers_.front().rewind();
    level_ = std::ranges::any_of(copies_, &Spool::empty) ? -1 : 0;
}

bool Join::next() {
    const int innermost = static_cast<int>(readers_.size()) - 1;
    while (level_ >= 0) {
        if (!(block_.tables[level_].row = readers_[level_].next())) {
            --level_;
        } else if (level_ == innermost) {
            if (already_decided_ || kdb_eval_condition(block_.where) == Truth::yes) return true;
        } else if (already_decided_ || kdb_eval_condition(block_.where, Evaluation::partial) != Truth::no) {
            readers_[++level_].rewind();
        }
    }
    return false;
}

}  // namespace kov::kdb
