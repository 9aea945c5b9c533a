// What a window procedure or callback runs must not throw back into the system that called it.
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

namespace kov {

// Runs the body of a procedure that the system calls. When it throws (memory has run out), this one call fails with
// `on_failure`, and the program goes on.
template <typename Body, typename Result = decltype(std::declval<Body&>()())>
requires(!std::is_void_v<Result>) Result mw_within_boundary(Body&& body, Result on_failure = Result())
noexcept {
    try {
        return body();
    } catch (const std::exception&) {
        return on_failure;
    }
}

template <typename Body>
requires std::is_void_v<decltype(std::declval<Body&>()())>
void mw_within_boundary(Body&& body) noexcept {
    try {
        body();
    } catch (const std::exception&) {
    }
}

}  // namespace kov
