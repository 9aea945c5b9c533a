// What a window procedure or callback runs must not throw back into the system that called it.
#pragma once

#include <type_traits>
#include <utility>

#include "runtime/boundary.h"

namespace kov {

// Runs the body of a procedure that the system calls. When it throws (memory has run out), this one call answers
// `on_failure` and tells nothing, and the program goes on.
template <typename Body, typename Result = decltype(std::declval<Body&>()())>
requires(!std::is_void_v<Result>) Result mw_within_boundary(Body&& body, Result on_failure = Result())
noexcept { return rt_boundary<OnFailure::quiet>(std::move(on_failure), body); }

template <typename Body>
requires std::is_void_v<decltype(std::declval<Body&>()())>
void mw_within_boundary(Body&& body) noexcept { rt_boundary<OnFailure::quiet>(body); }

}  // namespace kov
