// The packer's sources, and the errors found in them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kov::pack {

// The packer stops at the first error, so it throws. The text is "file:line: problem", or "file: problem" for line 0.
class PackError : public std::runtime_error {
public:
    PackError(std::string_view file, int line, std::string_view problem);
};

struct Source {
    std::string path;
    std::string text;
};

Source read_source(const std::string& path);

// A value of a TOML source. An accessor that does not suit its type fails with the value's key and place.
class Value {
public:
    // An unreadable value is a bare word where TOML wants a value, such as `lines = ten`. Every accessor fails on it,
    // saying what the value had to be.
    enum class Type { text, integer, real, boolean, array, table, unreadable };

    Type type() const { return type_; }
    // Its key in its table; an element has its array's.
    const std::string& key() const { return key_; }
    const std::string& file() const { return file_; }
    int line() const { return line_; }

    // In the run-time's code page, Windows-1252.
    const std::string& text() const;
    // A text without a zero byte.
    const std::string& c_text() const;
    // An integer between the bounds.
    int32_t integer(int64_t lowest = INT32_MIN, int64_t highest = INT32_MAX) const;
    // A real or an integer.
    double real() const;
    bool boolean() const;
    // An array's elements; any other value stands for an array of itself alone.
    std::span<const Value> elements() const;
    // A table's members, in the order of the source.
    std::span<const Value> members() const;

    // A table's member, or null.
    const Value* find(std::string_view key) const;
    const Value& require(std::string_view key) const;
    // Fails on a member that has none of these keys.
    void allow_only(std::initializer_list<std::string_view> keys) const;

    [[noreturn]] void fail(std::string_view problem) const;
    // Fails on an unreadable value, saying that it had to be `wanted`.
    void check_readable(std::string_view wanted) const;

private:
    friend class TomlReader;

    void expect(Type type, std::string_view description) const;

    Type type_ = Type::table;
    std::string key_;
    std::string file_;
    int line_ = 0;
    std::string text_;
    int64_t integer_ = 0;
    double real_ = 0;
    std::vector<Value> children_;
};

// The source's top-level table. Bare words where values belong are read as unreadable values.
Value parse_toml(const Source& source);
// Fails as TOML does on a source that holds what parse_toml reads as unreadable values.
void check_toml(const Source& source);

}  // namespace kov::pack
