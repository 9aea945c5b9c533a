// No exception leaves a function that the C interface exports, a window procedure, a hook or a callback: such a body
// runs through rt_boundary. When it throws, memory has run out (or a text grew past what it may hold): the call then
// answers its family's failure instead, SM_MALLOC or -1 in the screen manager and the failure value elsewhere, and
// the out-of-memory message is shown once, by the boundary that caught it, unless its policy keeps it quiet.
#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <type_traits>
#include <utility>

namespace kov {

// Shows the out-of-memory message. It throws nothing, even when showing it runs out of memory too.
void rt_boundary_report(const std::exception& failure) noexcept;

// While one lives, a failure is on its way to the boundary that will tell it: the work that puts things back
// meanwhile tells the user nothing, even when it runs out of memory too.
class [[nodiscard]] FailureOnItsWay {
public:
    FailureOnItsWay() noexcept;
    ~FailureOnItsWay();
    FailureOnItsWay(const FailureOnItsWay&) = delete;
    FailureOnItsWay& operator=(const FailureOnItsWay&) = delete;
};

// Within one (the outermost counts), the out-of-memory message is shown at most once, however often the work runs out.
class [[nodiscard]] OneReport {
public:
    OneReport() noexcept;
    ~OneReport();
    OneReport(const OneReport&) = delete;
    OneReport& operator=(const OneReport&) = delete;

    // Whether the message has been shown within it.
    bool told() const noexcept;
};

// Memory that ran out where the message has been shown already: the boundary that catches it shows nothing more.
class ToldFailure : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "out of memory, told"; }
};

// Notes how many failures the boundaries have caught so far, told or not. Work that must fail whole when any part of
// it ran out of memory, also a part whose own boundary answered for it (an export that application code called), looks
// again at its end.
class [[nodiscard]] CaughtFailures {
public:
    CaughtFailures() noexcept;

    // Throws when a boundary has caught a failure since: a ToldFailure when the message has been shown for it.
    void throw_if_any() const;

private:
    std::uint64_t caught_at_;
    std::uint64_t shown_at_;
};

// Runs the body as one report: the out-of-memory message is shown at most once within it, and a failure that leaves it
// once the message has been shown goes on as a ToldFailure.
template <typename Body>
requires std::is_invocable_v<Body&>
auto rt_one_report(Body&& body) -> std::invoke_result_t<Body&> {
    const OneReport told_once;
    try {
        return body();
    } catch (const ToldFailure&) {
        throw;
    } catch (const std::exception&) {
        if (told_once.told()) throw ToldFailure();
        throw;
    }
}

// What a boundary does as it catches a failure, besides answering for it.
enum class OnFailure {
    report,  // shows the out-of-memory message
    quiet,   // tells nothing: the window system's procedures and callbacks, the toolbar library's (which cannot reach
             // the program's messages), and work whose caller tells
};

// The one body of every boundary: the body's result, or `failure` when it throws, after what the policy asks.
template <OnFailure policy = OnFailure::report, typename Result, typename Body>
requires std::is_invocable_r_v<Result, Body&> Result rt_boundary(Result failure, Body&& body)
noexcept {
    try {
        return body();
    } catch (const std::exception& caught) {
        if constexpr (policy == OnFailure::report) rt_boundary_report(caught);
        return failure;
    }
}

template <OnFailure policy = OnFailure::report, typename Body>
requires std::is_void_v<std::invoke_result_t<Body&>>
void rt_boundary(Body&& body) noexcept {
    rt_boundary<policy>(0, [&] {
        body();
        return 0;
    });
}

// The body's result, or `on_failure`'s when the body throws. `on_failure` takes the report's place: it shows what
// it needs itself.
template <typename Body, typename OnFailureBody>
requires std::is_invocable_v<Body&> && std::is_invocable_v<OnFailureBody&>
auto rt_boundary_with(Body&& body, OnFailureBody&& on_failure) noexcept -> std::invoke_result_t<Body&> {
    using Result = std::invoke_result_t<Body&>;
    try {
        return body();
    } catch (const std::exception&) {
        if constexpr (std::is_void_v<Result>) {
            rt_boundary(on_failure);
        } else {
            return rt_boundary(Result{}, on_failure);
        }
    }
}

// A function of ours that another module calls through a table of services or a hook slot, as the table holds it:
// `rt_guarded<function, failure>` runs `function` within a boundary and answers `failure` (nothing, for a function
// without result) when it throws.
template <auto function, auto failure>
struct RtGuarded;
template <typename Result, typename... Parameters, Result (*function)(Parameters...), auto failure>
struct RtGuarded<function, failure> {
    static Result call(Parameters... parameters) noexcept {
        if constexpr (std::is_void_v<Result>) {
            rt_boundary([&] { function(parameters...); });
        } else {
            return rt_boundary(static_cast<Result>(failure), [&] { return function(parameters...); });
        }
    }
};
template <auto function, auto failure = 0>
constexpr auto rt_guarded = &RtGuarded<function, failure>::call;

}  // namespace kov

// The handler of a function-try-block, which is the body of every function that the run-time exports:
//
//     int sm_example(const char* name) try {
//         ...
//     } KOV_BOUNDARY(-1)
//
// The failure is the family's: -1 (or SM_MALLOC where results are message numbers) in the screen manager, SM_MALLOC
// in the database manager, {} for a pointer or a text. tests/interface checks that every export has one.
#define KOV_BOUNDARY(failure)              \
    catch (const std::exception& caught) { \
        ::kov::rt_boundary_report(caught); \
        return failure;                    \
    }
#define KOV_BOUNDARY_VOID                  \
    catch (const std::exception& caught) { \
        ::kov::rt_boundary_report(caught); \
    }
// The same for a function whose caller answers for the failure and the user is told nothing (OnFailure::quiet): a COM
// method, whose failure its caller hears as E_OUTOFMEMORY.
#define KOV_QUIET_BOUNDARY(failure) \
    catch (const std::exception&) { \
        return failure;             \
    }
