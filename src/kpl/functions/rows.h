// Rows that make C functions callable from KPL. A prototype that disagrees with its function does not compile.
//
//     install_kpl_functions({
//         KPL_FUNCTION(sm_fio_open, "(s,s)"),
//         KPL_FUNCTION(sm_fio_gets, "(i,i)"),
//     });
//
// The kind of result (integer, text, double or none) follows from the function's type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <type_traits>

#include "kpl/functions/registry.h"

#define KPL_FUNCTION(function, prototype) ::kov::kpl_function(#function prototype, function)
// KPL sees 0, whatever the function returns.
#define KPL_FUNCTION_NO_RESULT(function, prototype) \
    ::kov::kpl_function(#function prototype, function, ::kov::FunctionFlag::no_result)
// The function returns a block of sm_fmalloc, which is freed once KPL has its copy.
#define KPL_FUNCTION_OWNED_TEXT(function, prototype) \
    ::kov::kpl_function(#function prototype, ::kov::OwnedTextAdapter<function>::call)
// The function receives the whole call text, from its own name on, and parses it itself.
#define KPL_FUNCTION_RAW_TEXT(function) ::kov::kpl_raw_text_function(#function, function)

namespace kov {

constexpr std::size_t max_native_arguments = 6;

template <typename Type>
constexpr bool is_kpl_text = std::is_same_v<Type, const char*> || std::is_same_v<Type, char*>;

template <typename Type>
constexpr bool is_kpl_integer = std::is_integral_v<Type> && sizeof(Type) >= sizeof(int);

// Not constexpr: a constant expression that reaches it fails, with this name in the diagnostic.
void prototype_disagrees_with_the_function();

// A name and prototype, such as "sm_fio_open(s,s)", that is known to describe these parameters.
template <typename... Parameters>
class CheckedPrototype {
public:
    consteval CheckedPrototype(const char* text) : text_(text) {
        static_assert(sizeof...(Parameters) <= max_native_arguments);
        static_assert(((is_kpl_text<Parameters> || is_kpl_integer<Parameters>)&&...));

        const char letters[] = {(is_kpl_text<Parameters> ? 's' : 'i')..., '\0'};
        while (*text != '(') ++text;
        for (const char* letter = letters; *letter != '\0'; ++letter) {
            if (*++text != *letter || *++text != (letter[1] != '\0' ? ',' : ')')) {
                prototype_disagrees_with_the_function();
            }
        }
        if (sizeof...(Parameters) == 0 && text[1] != ')') prototype_disagrees_with_the_function();
    }

    const char* text() const { return text_; }

private:
    const char* text_;
};

template <typename Result>
constexpr Flags<FunctionFlag> prototyped_flags() {
    if constexpr (std::is_void_v<Result>) {
        return {FunctionFlag::prototyped, FunctionFlag::no_result};
    } else if constexpr (is_kpl_text<Result>) {
        return {FunctionFlag::prototyped, FunctionFlag::text_result};
    } else if constexpr (std::is_same_v<Result, double>) {
        return {FunctionFlag::prototyped, FunctionFlag::double_result};
    } else if constexpr (sizeof(Result) > sizeof(int)) {
        static_assert(std::is_same_v<Result, std::intptr_t>);
        return {FunctionFlag::prototyped, FunctionFlag::wide_result};
    } else {
        static_assert(is_kpl_integer<Result>);
        return FunctionFlag::prototyped;
    }
}

// A row under any name: kpl_function("getIniVar(s,s)", read_ini_value).
template <typename Result, typename... Parameters>
installed_function_rec kpl_function(std::type_identity_t<CheckedPrototype<Parameters...>> prototype,
                                    Result (*function)(Parameters...), Flags<FunctionFlag> more_flags = {}) {
    return hook_row(prototype.text(), function, 0, prototyped_flags<Result>() | more_flags);
}

template <typename Result>
installed_function_rec kpl_raw_text_function(const char* name, Result (*function)(const char*)) {
    return hook_row(name, function, 0, prototyped_flags<Result>());
}

// Takes over a block of sm_fmalloc, which is freed at the next call.
const char* adopt_result_text(char* block);

template <auto function>
struct OwnedTextAdapter;

template <typename... Parameters, char* (*function)(Parameters...)>
struct OwnedTextAdapter<function> {
    static const char* call(Parameters... arguments) { return adopt_result_text(function(arguments...)); }
};

inline void install_kpl_functions(std::initializer_list<installed_function_rec> rows) {
    install_functions(HookKind::prototyped, rows);
}

}  // namespace kov
