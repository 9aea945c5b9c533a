// The only file that sees the TOML library.
#include <toml++/toml.h>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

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

// Where a node of the source starts: its line and column, counted from 1 in code points, as the TOML library counts.
using Place = std::pair<toml::source_index, toml::source_index>;

Place place_of(const toml::source_position& position) { return {position.line, position.column}; }

// The offset in `text` of a line and column.
std::optional<size_t> offset_of(std::string_view text, Place place) {
    size_t at = 0;
    for (toml::source_index line = 1; line < place.first; ++line) {
        at = text.find('\n', at);
        if (at == std::string_view::npos) return std::nullopt;
        ++at;
    }
    for (toml::source_index column = 1; column < place.second; ++column) {
        if (at >= text.size() || text[at] == '\n') return std::nullopt;
        std::string_view rest = text.substr(at);
        take_code_point(rest);
        at = text.size() - rest.size();
    }
    return at;
}

bool is_word_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '+' || c == '.' || c == ':';
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The bare word at or just before the place of a parse error, where a value belongs: after "=", "[" or "," and before
// the end of the line, a comment, "," "]" or "}". Its first and last offsets.
std::optional<std::pair<size_t, size_t>> bare_word_at(std::string_view text, size_t at) {
    if (at >= text.size() || !is_word_character(text[at])) {
        if (at == 0 || !is_word_character(text[at - 1])) return std::nullopt;
        --at;
    }
    size_t first = at;
    while (first > 0 && is_word_character(text[first - 1])) --first;
    size_t end = at;
    while (end < text.size() && is_word_character(text[end])) ++end;
    size_t before = first;
    while (before > 0 && is_blank(text[before - 1])) --before;
    size_t after = end;
    while (after < text.size() && is_blank(text[after])) ++after;
    const bool in_value_place = before > 0 && std::string_view("=[,").find(text[before - 1]) != std::string_view::npos;
    const bool ends_value =
        after == text.size() || std::string_view("\r\n#,]}").find(text[after]) != std::string_view::npos;
    if (!in_value_place || !ends_value) return std::nullopt;
    return std::pair{first, end};
}

// A source with its bare words in quotes, and where each of them stands.
struct QuotedSource {
    toml::table table;
    std::set<Place> bare_words;
};

// Reads the text, putting each bare word that stops the TOML library into quotes, one after the other. Any other
// error stops it.
QuotedSource read_quoting_bare_words(const Source& source) {
    // Beyond this many, the source is no TOML at all.
    constexpr size_t most_bare_words = 100;
    std::string text = source.text;
    std::set<Place> bare_words;
    for (;;) {
        try {
            return {toml::parse(text), std::move(bare_words)};
        } catch (const toml::parse_error& error) {
            const Place place = place_of(error.source().begin);
            const std::optional<size_t> at = offset_of(text, place);
            const std::optional<std::pair<size_t, size_t>> word = at ? bare_word_at(text, *at) : std::nullopt;
            if (!word || bare_words.size() == most_bare_words) {
                throw PackError(source.path, static_cast<int>(place.first), error.description());
            }
            const std::string_view up_to_word = std::string_view(text).substr(0, word->first);
            const auto line = static_cast<toml::source_index>(1 + std::ranges::count(up_to_word, '\n'));
            std::string_view before_word = up_to_word.substr(up_to_word.rfind('\n') + 1);  // from 0 on the first line
            toml::source_index column = 1;
            for (; !before_word.empty(); ++column) take_code_point(before_word);
            bare_words.emplace(line, column);
            text.insert(word->second, 1, '"');
            text.insert(word->first, 1, '"');
        }
    }
}

}  // namespace

class TomlReader {
public:
    static Value convert(const toml::node& node, std::string_view key, const std::string& file,
                         const std::set<Place>& bare_words) {
        Value value;
        value.file_ = file;
        value.line_ = static_cast<int>(node.source().begin.line);
        value.key_ = to_code_page(key, value);
        if (const toml::table* const table = node.as_table()) {
            add_members(value, *table, bare_words);
        } else if (const toml::array* const array = node.as_array()) {
            value.type_ = Value::Type::array;
            for (const toml::node& element : *array) {
                value.children_.push_back(convert(element, key, file, bare_words));
            }
        } else if (bare_words.contains(place_of(node.source().begin))) {
            value.type_ = Value::Type::unreadable;
            value.text_ = node.as_string()->get();
        } else {
            set_scalar(value, node);
        }
        return value;
    }

private:
    static void add_members(Value& value, const toml::table& table, const std::set<Place>& bare_words) {
        std::vector<std::pair<const toml::key*, const toml::node*>> members;
        for (const auto& [key, node] : table) members.emplace_back(&key, &node);
        std::ranges::stable_sort(
            members, [](const auto& a, const auto& b) { return a.first->source().begin < b.first->source().begin; });
        for (const auto& [key, node] : members) {
            value.children_.push_back(convert(*node, key->str(), value.file_, bare_words));
        }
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
    const QuotedSource read = read_quoting_bare_words(source);
    return TomlReader::convert(read.table, {}, source.path, read.bare_words);
}

void check_toml(const Source& source) {
    const std::set<Place> bare_words = read_quoting_bare_words(source).bare_words;
    if (bare_words.empty()) return;
    const auto [line, column] = *bare_words.begin();
    throw PackError(
        source.path, static_cast<int>(line),
        format_text("column %d holds a bare word; a value is a number, true or false, or a text in quotes", column));
}

}  // namespace kov::pack
