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

// Calls the function with the six words on a stack aligned to 16 bytes, and answers what it left in EAX, or in ST(0).
// A stdcall function pops its own arguments and a cdecl one does not, so the stack pointer is taken back from the frame
// pointer. It is assembly whole, with the rules for unwinding its frame, so that an exception that leaves the function
// passes through it; the compiler sees only the declaration, and so never takes the call for one that cannot throw.
extern "C" std::intptr_t kov_call_with_words(kov_function function,
                                             const std::intptr_t* words) asm("kov_call_with_words");
extern "C" double kov_call_with_words_for_real(kov_function function,
                                               const std::intptr_t* words) asm("kov_call_with_words_for_real");
asm(R"(
    .text
    .p2align 4
kov_call_with_words:
kov_call_with_words_for_real:
    .cfi_startproc
    push %ebp
    .cfi_def_cfa_offset 8
    .cfi_offset %ebp, -8
    mov %esp, %ebp
    .cfi_def_cfa_register %ebp
    mov 8(%ebp), %edx
    mov 12(%ebp), %ecx
    and $-16, %esp
    sub $8, %esp
    push 20(%ecx)
    push 16(%ecx)
    push 12(%ecx)
    push 8(%ecx)
    push 4(%ecx)
    push (%ecx)
    call *%edx
    mov %ebp, %esp
    pop %ebp
    .cfi_def_cfa %esp, 4
    ret
    .cfi_endproc
)");

template <typename Result>
Result call_with_words(kov_function function, const Words& words) {
    if constexpr (std::is_same_v<Result, double>) {
        return kov_call_with_words_for_real(function, words.data());
    } else if constexpr (std::is_pointer_v<Result>) {
        return reinterpret_cast<Result>(kov_call_with_words(function, words.data()));
    } else {
        return static_cast<Result>(kov_call_with_words(function, words.data()));
    }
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
