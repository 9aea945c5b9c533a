#pragma once

namespace kov {

// A private base for an object that stands for something while it lives (state it set for a scope, storage it
// borrowed, a hook it installed): neither copied nor moved, so that only the one that took the thing gives it back.
class NonCopyable {
public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;

protected:
    NonCopyable() = default;
    ~NonCopyable() = default;
};

}  // namespace kov
