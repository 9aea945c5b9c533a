#include "runtime/format.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "runtime/text.h"

namespace kov {
namespace {

using Type = FormatArgument::Type;

// A format from outside must not be able to ask for gigabytes.
constexpr int64_t widest_field = 65535;

constexpr std::string_view flag_letters = "-+ #0";
constexpr std::string_view size_letters = "hlLz";
constexpr std::string_view integer_letters = "diuoxX";
constexpr std::string_view real_letters = "eEfgG";
constexpr std::string_view conversion_letters = "diuoxXeEfgGcs";

bool is_one_of(char c, std::string_view letters) { return letters.find(c) != std::string_view::npos; }

struct Conversion {
    std::string flags;
    int width = 0;
    int precision = -1;
    char letter = 's';
};

// The format and the arguments that are still to be used.
struct Input {
    std::string_view format;
    std::span<const FormatArgument> arguments;

    bool take(char c) {
        if (!format.starts_with(c)) return false;
        format.remove_prefix(1);
        return true;
    }

    std::string_view take_while(std::string_view letters) {
        const std::string_view taken = format.substr(0, format.find_first_not_of(letters));
        format.remove_prefix(taken.size());
        return taken;
    }

    const FormatArgument* take_argument() {
        if (arguments.empty()) return nullptr;
        const FormatArgument* const argument = &arguments.front();
        arguments = arguments.subspan(1);
        return argument;
    }

    int take_size() {
        int64_t size = 0;
        if (!take('*')) {
            size = leading_integer(take_while("0123456789"));
        } else if (const FormatArgument* const argument = take_argument()) {
            size = argument->integer;
        }
        return static_cast<int>(std::clamp(size, -widest_field, widest_field));
    }

    std::optional<Conversion> take_conversion() {
        Conversion conversion;
        conversion.flags = take_while(flag_letters);
        conversion.width = take_size();
        if (take('.')) conversion.precision = take_size();
        take_while(size_letters);
        if (format.empty() || !is_one_of(format.front(), conversion_letters)) return std::nullopt;
        conversion.letter = format.front();
        format.remove_prefix(1);
        return conversion;
    }
};

template <typename Number>
std::string print_number(const Conversion& conversion, std::string_view size, Number number) {
    const std::string format = ("%" + conversion.flags + "*.*").append(size) + conversion.letter;
    const int length = std::snprintf(nullptr, 0, format.c_str(), conversion.width, conversion.precision, number);
    std::string text(static_cast<size_t>(std::max(length, 0)), '\0');
    std::snprintf(text.data(), text.size() + 1, format.c_str(), conversion.width, conversion.precision, number);
    return text;
}

std::string print_integer(const Conversion& conversion, int64_t number) {
    const bool is_signed = conversion.letter == 'd' || conversion.letter == 'i';
    // A negative int shows as its 32 bits.
    if (!is_signed && number < 0 && number >= INT32_MIN) number = static_cast<uint32_t>(number);
    return print_number(conversion, "ll", static_cast<long long>(number));
}

std::string print_text(const Conversion& conversion, std::string_view text) {
    if (conversion.precision >= 0) text = text.substr(0, static_cast<size_t>(conversion.precision));
    const size_t width = static_cast<size_t>(std::abs(conversion.width));
    const std::string padding(width - std::min(width, text.size()), ' ');
    const bool to_the_left = conversion.width < 0 || is_one_of('-', conversion.flags);
    return to_the_left ? std::string(text) + padding : padding + std::string(text);
}

std::string print(Conversion conversion, const FormatArgument& argument) {
    if (argument.type == Type::text) return print_text(conversion, argument.text);
    if (is_one_of(conversion.letter, real_letters)) {
        return print_number(conversion, "",
                            argument.type == Type::real ? argument.real : static_cast<double>(argument.integer));
    }
    if (argument.type == Type::real) {
        conversion.letter = 'g';
        return print_number(conversion, "", argument.real);
    }
    if (conversion.letter == 'c') return print_text(conversion, std::string(1, static_cast<char>(argument.integer)));
    if (!is_one_of(conversion.letter, integer_letters)) conversion.letter = 'd';
    return print_integer(conversion, argument.integer);
}

}  // namespace

std::string format_arguments(std::string_view format, std::initializer_list<FormatArgument> arguments) {
    std::string result;
    Input input{format, arguments};
    for (size_t percent; (percent = input.format.find('%')) != std::string_view::npos;) {
        result.append(input.format.substr(0, percent));
        input.format.remove_prefix(percent + 1);
        Input ahead = input;
        if (const std::optional<Conversion> conversion = ahead.take_conversion()) {
            input = ahead;
            if (const FormatArgument* const argument = input.take_argument()) result += print(*conversion, *argument);
        } else {
            input.take('%');
            result += '%';
        }
    }
    return result.append(input.format);
}

}  // namespace kov
