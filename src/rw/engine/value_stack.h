// The report writer's list type: a stack of owned values. Pushing puts a value in front, so a list built by pushing
// comes out last-in first; those who need first-in order reverse it once after building.
#pragma once

#include <forward_list>
#include <optional>
#include <utility>

namespace kov {

template <typename Value>
class rw_value_stack {
public:
    bool empty() const { return cells_.empty(); }
    void push(Value value) { cells_.push_front(std::move(value)); }
    // The top value, taken off; nothing on an empty stack.
    std::optional<Value> pop() {
        if (cells_.empty()) return std::nullopt;
        std::optional<Value> top(std::move(cells_.front()));
        cells_.pop_front();
        return top;
    }
    const Value* top() const { return cells_.empty() ? nullptr : &cells_.front(); }
    void reverse() { cells_.reverse(); }
    void clear() { cells_.clear(); }
    // From the top down.
    auto begin() const { return cells_.begin(); }
    auto end() const { return cells_.end(); }
    auto begin() { return cells_.begin(); }
    auto end() { return cells_.end(); }

private:
    std::forward_list<Value> cells_;
};

}  // namespace kov
