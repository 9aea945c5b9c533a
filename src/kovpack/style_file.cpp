// "styles.sty": the styles and modalities that override the built-in ones, as big-endian 16-bit numbers and
// length-prefixed texts.
#include <algorithm>
#include <array>

#include "kovpack/compilers.h"

namespace kov::pack {
namespace {

constexpr std::array<std::string_view, 4> protection_words{"entry", "tab", "clear", "validation"};
constexpr std::array<std::string_view, 6> mode_words{"initial", "new", "view", "update_old_occ", "update", "none"};

class StyleWriter {
public:
    void number(int value) {
        bytes_ += static_cast<char>((value >> 8) & 0xff);
        bytes_ += static_cast<char>(value & 0xff);
    }
    void text(const Value* place, std::string_view value) {
        if (value.size() > 31 && place) place->fail("is longer than 31 characters");
        number(static_cast<int>(value.size()));
        bytes_ += value;
    }
    void raw(std::string_view value) { bytes_ += value; }
    std::string take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

int protection_bits(const Value* list) {
    if (!list) return 0;
    int bits = 0;
    for (const Value& word : list->elements()) {
        const auto* found = std::ranges::find(protection_words, word.text());
        if (found == protection_words.end()) word.fail("is no protection (entry, tab, clear or validation)");
        bits |= 1 << (found - protection_words.begin());
    }
    return bits;
}

std::string_view text_of(const Value& style, std::string_view key) {
    const Value* const value = style.find(key);
    return value ? std::string_view(value->c_text()) : std::string_view();
}

void write_style(StyleWriter& out, const Value& style, bool full) {
    style.allow_only({"name", "color_mask", "color_value", "protect", "unprotect", "activation", "edit", "function"});
    const Value& name = style.require("name");
    if (name.c_text().empty()) name.fail("is empty");
    out.text(&name, name.c_text());
    const auto integer = [&](std::string_view key) {
        const Value* const value = style.find(key);
        return value ? value->integer(0, 0xffff) : 0;
    };
    out.number(integer("color_mask"));
    out.number(integer("color_value"));
    const int protect = protection_bits(style.find("protect"));
    const int unprotect = protection_bits(style.find("unprotect"));
    if (protect & unprotect) style.require("unprotect").fail("names a protection that \"protect\" sets");
    out.number(protect | unprotect);
    out.number(protect);
    out.number(integer("edit"));
    int activation = 0;
    if (const Value* const word = style.find("activation")) {
        constexpr std::array<std::string_view, 3> words{"leave", "activate", "deactivate"};
        const auto* found = std::ranges::find(words, word->text());
        if (found == words.end()) word->fail("is no activation (leave, activate or deactivate)");
        activation = static_cast<int>(found - words.begin());
    }
    out.number(activation << 4);
    if (full) {
        out.number(0);
        out.number(0);
        out.text(nullptr, "");
        out.text(nullptr, "");
    }
    const Value* const function = style.find("function");
    out.text(function, text_of(style, "function"));
}

void write_modality(StyleWriter& out, const Value& modality) {
    modality.allow_only({"name", "styles"});
    const Value& name = modality.require("name");
    if (name.c_text().empty()) name.fail("is empty");
    out.text(&name, name.c_text());
    const Value& styles = modality.require("styles");
    const std::span<const Value> names = styles.elements();
    if (names.size() != mode_words.size()) styles.fail("names one style for each of the six modes");
    for (const Value& style : names) out.text(&style, style.c_text());
}

}  // namespace

std::string compile_styles(const Source& source) {
    const Value root = parse_toml(source);
    root.allow_only({"kind", "style", "modality"});
    const std::string_view kind = text_of(root, "kind");
    if (!kind.empty() && kind != "styles" && kind != "modalities") {
        root.require("kind").fail("is neither \"styles\" nor \"modalities\"");
    }
    // Without the two further numbers and texts of each style, the file is of the shorter kind.
    const bool full = kind != "modalities";
    StyleWriter out;
    out.raw(full ? std::string_view("QZST\0", 5) : std::string_view("QZMD\0", 5));
    if (const Value* const styles = root.find("style")) {
        for (const Value& style : styles->elements()) write_style(out, style, full);
    }
    out.number(0);
    if (const Value* const modalities = root.find("modality")) {
        for (const Value& modality : modalities->elements()) write_modality(out, modality);
    }
    out.number(0);
    return out.take();
}

}  // namespace kov::pack
