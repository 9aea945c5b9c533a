// The only file that sees the TOML library.
#include <toml++/toml.h>

#include <algorithm>

#include "kovpack/source.h"
#include "runtime/format.h"

namespace kov::pack {
namespace {

// Windows-1252 is Latin-1 but for these, which stand at 0x80 and up.
constexpr std::u32string_view windows_extras = U"€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ";
constexpr char32_t first_extra = 0x80;
constexpr char32_t last_latin_1 = 0xFF;

// The TOML library has already checked that the text is sound UTF-8.
char32_t take_code_point(std::string_view& text) {
    const auto lead = static_cast<unsigned char>(text.front());
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
    for (const char c : text.substr(1, length - 1)) code = code << 6 | (static_cast<unsigned char>(c) & 0x3Fu);
    text.remove_prefix(std::min(length, text.size()));
    return code;
}

std::string to_code_page(std::string_view utf8, const Value& place) {
    std::string text;
    while (!utf8.empty()) {
        char32_t code = take_code_point(utf8);
        if (const size_t extra = windows_extras.find(code); extra != std::u32string_view::npos) {
            code = first_extra + static_cast<char32_t>(extra);
        }
        if (code > last_latin_1) {
            place.fail(format_text("\"%s\" holds U+%04X, which Windows-1252 lacks", place.key(), code));
        }
        text += static_cast<char>(code);
    }
    return text;
}

}  // namespace

class TomlReader {
public:
    static Value convert(const toml::node& node, std::string_view key, const std::string& file) {
        Value value;
        value.file_ = file;
        value.line_ = static_cast<int>(node.source().begin.line);
        value.key_ = to_code_page(key, value);
        if (const toml::table* const table = node.as_table()) {
            add_members(value, *table);
        } else if (const toml::array* const array = node.as_array()) {
            value.type_ = Value::Type::array;
            for (const toml::node& element : *array) value.children_.push_back(convert(element, key, file));
        } else {
            set_scalar(value, node);
        }
        return value;
    }

private:
    static void add_members(Value& value, const toml::table& table) {
        std::vector<std::pair<const toml::key*, const toml::node*>> members;
        for (const auto& [key, node] : table) members.emplace_back(&key, &node);
        std::ranges::stable_sort(
            members, [](const auto& a, const auto& b) { return a.first->source().begin < b.first->source().begin; });
        for (const auto& [key, node] : members) value.children_.push_back(convert(*node, key->str(), value.file_));
    }

    static void set_scalar(Value& value, const toml::node& node) {
        if (const auto* const text = node.as_string()) {
            value.type_ = Value::Type::text;
            value.text_ = to_code_page(text->get(), value);
        } else if (const auto* const integer = node.as_integer()) {
            value.type_ = Value::Type::integer;
            value.integer_ = integer->get();
        } else if (const auto* const real = node.as_floating_point()) {
            value.type_ = Value::Type::real;
            value.real_ = real->get();
        } else if (const auto* const boolean = node.as_boolean()) {
            value.type_ = Value::Type::boolean;
            value.integer_ = boolean->get();
        } else {
            value.fail(format_text("\"%s\" is a date or a time; put it in quotes", value.key()));
        }
    }
};

Value parse_toml(const Source& source) {
    try {
        return TomlReader::convert(toml::parse(source.text), {}, source.path);
    } catch (const toml::parse_error& error) {
        throw PackError(source.path, static_cast<int>(error.source().begin.line), error.description());
    }
}

}  // namespace kov::pack
