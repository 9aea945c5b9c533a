#pragma once

#include <type_traits>
#include <utility>

namespace kov {

// Runs an action when the scope ends, by whichever way out.
template <typename Action>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(Action action) : action_(std::move(action)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() {
        if (armed_) action_();
    }

    void dismiss() { armed_ = false; }

private:
    Action action_;
    bool armed_ = true;
};

// Gives a variable another value until the scope ends. The variable must outlive the scope.
template <typename Value>
class [[nodiscard]] ScopedValue {
public:
    ScopedValue(Value& variable, std::type_identity_t<Value> value)
        : variable_(variable), saved_(std::exchange(variable, std::move(value))) {}
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;
    ~ScopedValue() { variable_ = std::move(saved_); }

private:
    Value& variable_;
    Value saved_;
};

}  // namespace kov
