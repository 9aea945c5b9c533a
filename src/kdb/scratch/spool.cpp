#include "kdb/scratch/spool.h"

#include <algorithm>

namespace kov::kdb {

Spool::Spool(WorkFile& file, size_t record_size, size_t chunks_in_memory)
    : file_(file), record_size_(record_size), chunks_in_memory_(chunks_in_memory) {}

Spool::~Spool() {
    for (const Chunk& chunk : chunks_) {
        if (chunk.position != 0) file_.release(chunk.position, chunk.size);
    }
}

void Spool::append(const char* record) {
    if (chunks_.empty() || chunks_.back().size + record_size_ > WorkFile::extent_size) {
        seal();
        chunks_.emplace_back();
        if (chunks_.size() > 1) chunks_.back().bytes.reserve(WorkFile::extent_size);
    }
    chunks_.back().bytes.append(record, record_size_);
    chunks_.back().size += record_size_;
    ++count_;
}

bool Spool::in_memory() const {
    return std::ranges::all_of(chunks_, [](const Chunk& chunk) { return chunk.position == 0; });
}

void Spool::seal() {
    if (chunks_.size() <= chunks_in_memory_ || chunks_.back().position != 0) return;
    Chunk& last = chunks_.back();
    last.position = file_.store(last.bytes);
    std::string().swap(last.bytes);
}

void Spool::Reader::rewind() {
    next_chunk_ = 0;
    rest_ = {};
}

bool Spool::Reader::enter_next_chunk() {
    if (next_chunk_ == spool_->chunks_.size()) return false;
    const Chunk& chunk = spool_->chunks_[next_chunk_];
    if (chunk.position == 0) {
        rest_ = chunk.bytes;
    } else {
        loaded_.resize(chunk.size);
        spool_->file_.load(chunk.position, loaded_);
        rest_ = {loaded_.data(), loaded_.size()};
    }
    ++next_chunk_;
    return true;
}

}  // namespace kov::kdb
