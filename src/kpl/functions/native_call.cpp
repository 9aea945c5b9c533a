#include "kpl/functions/native_call.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "kpl/functions/rows.h"
#include "kpl/trace/kpl_events.h"
#include "runtime/boundary.h"
#include "runtime/text.h"

namespace kov {
namespace {

// Every calling convention that we meet passes integers and pointers alike, as words, and lets the caller pass more
// of them than the function takes. So every function is called with six.
using Words = std::array<std::intptr_t, max_native_arguments>;

#if defined(__i386__)

// A stdcall function pops its own arguments and a cdecl one does not, so the stack pointer is kept in a register
// that both preserve.
#define CALL_WITH_WORDS                                                                           \
    "mov %%esp, %%esi; and $-16, %%esp; sub $8, %%esp;"                                           \
    "push 20(%%ecx); push 16(%%ecx); push 12(%%ecx); push 8(%%ecx); push 4(%%ecx); push (%%ecx);" \
    "call *%%edx; mov %%esi, %%esp"
#define CALLER_SAVED                                                                                                  \
    "esi", "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "st(1)", "st(2)", "st(3)", \
        "st(4)", "st(5)", "st(6)", "st(7)"

template <typename Result>
Result call_with_words(kov_function function, const Words& words) {
    const std::intptr_t* first = words.data();
    Result result;
    if constexpr (std::is_same_v<Result, double>) {
        asm volatile(CALL_WITH_WORDS : "=t"(result), "+c"(first), "+d"(function) : : "eax", CALLER_SAVED);
    } else {
        asm volatile(CALL_WITH_WORDS : "=a"(result), "+c"(first), "+d"(function) : : "st", CALLER_SAVED);
    }
    return result;
}

#else

template <typename Result>
__attribute__((no_sanitize("undefined"))) Result call_with_words(kov_function function, const Words& words) {
    using Word = std::intptr_t;
    return function_as<Result(Word, Word, Word, Word, Word, Word)>(function)(words[0], words[1], words[2], words[3],
                                                                             words[4], words[5]);
}

#endif

struct AsWord {
    std::intptr_t operator()(int number) const { return number; }
    std::intptr_t operator()(std::string& text) const { return (*this)(text.data()); }
    std::intptr_t operator()(void* pointer) const { return reinterpret_cast<std::intptr_t>(pointer); }
};

calc_value_rec invoke(const HookFunction& function, std::span<NativeArgument> arguments) {
    Words words{};
    for (std::size_t i = 0; i < arguments.size(); ++i) words.at(i) = std::visit(AsWord(), arguments[i]);
    if (function.flags.has(FunctionFlag::reversed)) std::reverse(words.begin(), words.begin() + arguments.size());

    const bool has_result = !function.flags.has(FunctionFlag::no_result);
    if (function.flags.has(FunctionFlag::text_result)) {
        const char* const text = call_with_words<const char*>(function.function, words);
        return calc_value_rec::of_string(std::string(text_view(has_result ? text : nullptr)));
    }
    if (function.flags.has(FunctionFlag::double_result)) {
        const double real = call_with_words<double>(function.function, words);
        return calc_value_rec::of_real(has_result ? real : 0);
    }
    if (function.flags.has(FunctionFlag::wide_result)) {
        const std::intptr_t word = has_result ? call_with_words<std::intptr_t>(function.function, words) : 0;
        if (word == static_cast<std::int32_t>(word)) return calc_value_rec::of_integer(static_cast<std::int32_t>(word));
        return calc_value_rec::of_real(static_cast<double>(word));
    }
    const int integer = call_with_words<int>(function.function, words);
    return calc_value_rec::of_integer(has_result ? integer : 0);
}

// A function that runs out of memory answers the screen manager's failure: -1, or an empty text.
calc_value_rec kpl_invoke_native(const HookFunction& function, std::span<NativeArgument> arguments) {
    const auto failure =
        function.flags.has(FunctionFlag::text_result) ? calc_value_rec::of_string({}) : calc_value_rec::of_integer(-1);
    return rt_boundary(failure, [&] { return invoke(function, arguments); });
}

// The kinds whose standard arguments the trace lists. Those of prototyped calls are not listed.
bool traces_arguments(HookKind kind) {
    using enum HookKind;
    switch (kind) {
        case startup:
        case key_change:
        case insert_mode:
        case key_record:
        case key_filter:
        case message:
        case field:
        case screen:
        case group:
        case idle_timer:
        case periodic_timer:
        case grid:
        case tab_card: return true;
        default: return false;
    }
}

void trace_call(const HookFunction& function, HookKind kind, std::span<const NativeArgument> arguments) {
    trace_event(TraceClass::function, FunctionTrace::prepared, &function, static_cast<int>(kind));
    trace_event(TraceClass::function, FunctionTrace::start, function.text.c_str());
    if (!traces_arguments(kind)) return;
    std::vector<TracedArgument> traced;
    for (const NativeArgument& argument : arguments) {
        if (const auto* text = std::get_if<std::string>(&argument)) traced.push_back(TracedArgument::of(*text));
        if (const auto* number = std::get_if<int>(&argument)) traced.push_back(TracedArgument::of(*number));
    }
    trace_arguments(traced);
}

}  // namespace

calc_value_rec kpl_call_with_values(const HookFunction& function, HookKind kind, std::span<NativeArgument> arguments) {
    if (trace_hook) trace_call(function, kind, arguments);
    calc_value_rec result = kpl_invoke_native(function, arguments);
    trace_event(TraceClass::function, FunctionTrace::result,
                function.flags.has(FunctionFlag::no_result) ? nullptr : &result);
    trace_event(TraceClass::function, FunctionTrace::end);
    return result;
}

}  // namespace kov
