// The arguments of a call of a KPL procedure from an expression, as texts with the numbers beside them.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kpl/calls.h"
#include "kpl/run/call_text.h"
#include "kpl/run/nesting.h"
#include "runtime/memory.h"

namespace kov {

// The texts of the arguments of the calls at one depth of nesting, kept so that a call allocates nothing. A call
// made while the texts are being taken, which does not nest, gets its own.
class ArgumentTexts {
public:
    ArgumentTexts() {
        auto& pools = immortal<std::vector<std::unique_ptr<Pool>>>();
        while (pools.size() <= Nesting::depth()) pools.push_back(std::make_unique<Pool>());
        Pool& pool = *pools[Nesting::depth()];
        pool_ = pool.busy ? nullptr : &pool;
        if (pool_) pool_->busy = true;
    }
    ArgumentTexts(const ArgumentTexts&) = delete;
    ArgumentTexts& operator=(const ArgumentTexts&) = delete;
    ~ArgumentTexts() {
        if (pool_) pool_->busy = false;
    }

    void add(std::string_view text) {
        std::string& kept = next_slot({});
        if (text.empty()) {
            kept.clear();
        } else {
            kept.assign(text);
        }
        bytes_ += text.size() + 1;
    }
    // Its digits are written if the callee reads them.
    void add(ArgumentNumber number) {
        next_slot(number).clear();
        bytes_ += 1;
        ++unwritten_;
    }
    std::span<const std::string> texts() const { return std::span(pool().texts).first(count_); }
    std::span<const ArgumentNumber> numbers() const { return std::span(pool().numbers).first(count_); }

    // What kpl_argument_limit_error says of them, which needs counting digits only near the limit.
    int limit_error() const {
        const std::size_t most = bytes_ + unwritten_ * integer_digits_at_most;
        if (count_ <= max_call_arguments && most <= max_call_argument_bytes) return 0;
        return kpl_argument_limit_error(texts(), numbers());
    }

private:
    struct Pool {
        std::vector<std::string> texts;
        std::vector<ArgumentNumber> numbers;
        bool busy = false;
    };

    Pool& pool() { return pool_ ? *pool_ : own_; }
    const Pool& pool() const { return pool_ ? *pool_ : own_; }
    std::string& next_slot(ArgumentNumber number) {
        Pool& kept = pool();
        if (count_ == kept.texts.size()) {
            kept.texts.emplace_back();
            kept.numbers.emplace_back();
        }
        kept.numbers[count_] = number;
        return kept.texts[count_++];
    }

    Pool* pool_;
    Pool own_;
    std::size_t count_ = 0;
    std::size_t bytes_ = 0;      // of the texts, each with its terminator
    std::size_t unwritten_ = 0;  // the numbers among them
};

}  // namespace kov
