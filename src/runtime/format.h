// printf-style formatting that is safe with a format from a message file or a user.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace kov {

struct FormatArgument {
    enum class Type { integer, real, text };

    template <typename T>
    requires std::integral<T> || std::is_enum_v<T> FormatArgument(T value)
        : type(Type::integer), integer(static_cast<int64_t>(value)) {}
    FormatArgument(double value) : type(Type::real), real(value) {}
    FormatArgument(std::string_view value) : type(Type::text), text(value) {}
    FormatArgument(const std::string& value) : type(Type::text), text(value) {}
    FormatArgument(const char* value) : type(Type::text), text(value ? value : "") {}

    Type type;
    int64_t integer = 0;
    double real = 0;
    std::string_view text;
};

std::string format_arguments(std::string_view format, std::initializer_list<FormatArgument> arguments);

// Understands %d %i %u %o %x %X %c %s %e %E %f %g %G and %%, with flags, width and precision (also '*'); size letters
// are ignored. An argument of the wrong type is shown in its own way and a missing one as nothing. Any other
// sequence, such as the message display's "%N", is kept as it stands.
template <typename... Arguments>
std::string format_text(std::string_view format, const Arguments&... arguments) {
    return format_arguments(format, {FormatArgument(arguments)...});
}

}  // namespace kov
