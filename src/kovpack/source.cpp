#include "kovpack/source.h"

#include <algorithm>

#include "runtime/files.h"
#include "runtime/format.h"

namespace kov::pack {

PackError::PackError(std::string_view file, int line, std::string_view problem)
    : std::runtime_error(line > 0 ? format_text("%s:%d: %s", file, line, problem)
                                  : format_text("%s: %s", file, problem)) {}

Source read_source(const std::string& path) {
    std::optional<std::string> text = read_file(path);
    if (!text) throw PackError(path, 0, "cannot be read");
    return {path, std::move(*text)};
}

const std::string& Value::text() const {
    expect(Type::text, "a text");
    return text_;
}

const std::string& Value::c_text() const {
    if (text().find('\0') != std::string::npos) fail(format_text("\"%s\" holds a zero byte", key_));
    return text_;
}

int32_t Value::integer(int64_t lowest, int64_t highest) const {
    expect(Type::integer, "an integer");
    if (integer_ < lowest || integer_ > highest) {
        fail(format_text("\"%s\" must be between %d and %d", key_, lowest, highest));
    }
    return static_cast<int32_t>(integer_);
}

double Value::real() const {
    if (type_ == Type::integer) return static_cast<double>(integer_);
    expect(Type::real, "a number");
    return real_;
}

bool Value::boolean() const {
    expect(Type::boolean, "true or false");
    return integer_ != 0;
}

std::span<const Value> Value::elements() const {
    return type_ == Type::array ? std::span<const Value>(children_) : std::span<const Value>(this, 1);
}

std::span<const Value> Value::members() const {
    expect(Type::table, "a table");
    return children_;
}

const Value* Value::find(std::string_view key) const {
    const std::span<const Value> all = members();
    const auto found = std::ranges::find(all, key, &Value::key);
    return found == all.end() ? nullptr : &*found;
}

const Value& Value::require(std::string_view key) const {
    const Value* const member = find(key);
    if (!member) fail(format_text("\"%s\" is missing", key));
    return *member;
}

void Value::allow_only(std::initializer_list<std::string_view> keys) const {
    for (const Value& member : members()) {
        if (std::ranges::find(keys, member.key()) == keys.end())
            member.fail(format_text("unknown name \"%s\"", member.key()));
    }
}

void Value::fail(std::string_view problem) const { throw PackError(file_, line_, problem); }

void Value::check_readable(std::string_view wanted) const {
    if (type_ == Type::unreadable) fail(format_text("\"%s\" must be %s, not %s", key_, wanted, text_));
}

void Value::expect(Type type, std::string_view description) const {
    check_readable(type == Type::text ? format_text("%s in quotes", description) : std::string(description));
    if (type_ != type) fail(format_text("\"%s\" must be %s", key_, description));
}

}  // namespace kov::pack
