#include "objects/code_pages.h"

#include <algorithm>
#include <bit>

#include <kov/properties.h>

namespace kov {
namespace {

constexpr char32_t first_high_character = 0x80;
constexpr char32_t replacement_character = 0xfffd;
constexpr char32_t last_character = 0x10ffff;
constexpr char32_t first_surrogate = 0xd800;
constexpr char32_t last_surrogate = 0xdfff;

// UTF-8: six bits in each continuation byte, and the lowest character that needs 1, 2, 3 and 4 bytes.
constexpr int continuation_bits = 6;
constexpr unsigned continuation_mask = 0x3f;
constexpr unsigned continuation_mark = 0x80;
constexpr char32_t lowest_of_size[] = {0, 0x80, 0x800, 0x10000};
constexpr int max_sequence = 4;

struct CodePage {
    int id;
    std::u16string_view high_half;
};

constexpr CodePage code_pages[] = {
#include "objects/code_pages.def"
};

const CodePage* find_code_page(int id) {
    const auto* found = std::ranges::find(code_pages, id, &CodePage::id);
    return found != std::end(code_pages) ? found : nullptr;
}

std::u16string_view high_half_of(int id) {
    const CodePage* page = find_code_page(id);
    return (page ? page : find_code_page(PV_WINDOWS_1252))->high_half;
}

void append_utf8(std::string& text, char32_t character) {
    int size = max_sequence;
    while (character < lowest_of_size[size - 1]) --size;
    const unsigned lead_mark = size == 1 ? 0 : 0xff00u >> size;
    text += static_cast<char>(lead_mark | character >> (continuation_bits * (size - 1)));
    for (int rest = size - 2; rest >= 0; --rest) {
        text += static_cast<char>(continuation_mark | (character >> (continuation_bits * rest) & continuation_mask));
    }
}

char32_t take_utf8(std::string_view& text) {
    const auto lead = static_cast<unsigned char>(text.front());
    text.remove_prefix(1);
    const int size = std::countl_one(lead);
    if (size == 0) return lead;
    if (size == 1 || size > max_sequence) return replacement_character;
    char32_t character = lead & (0xffu >> size);
    for (int count = 1; count < size; ++count, text.remove_prefix(1)) {
        if (text.empty() || std::countl_one(static_cast<unsigned char>(text.front())) != 1)
            return replacement_character;
        character = character << continuation_bits | (text.front() & continuation_mask);
    }
    const bool is_surrogate = character >= first_surrogate && character <= last_surrogate;
    const bool valid = character >= lowest_of_size[size - 1] && character <= last_character && !is_surrogate;
    return valid ? character : replacement_character;
}

}  // namespace

bool is_code_page(int code_page) { return code_page == PV_UTF8 || find_code_page(code_page); }

std::string xml_to_utf8(std::string_view text, int code_page) {
    std::string utf8;
    if (code_page == PV_UTF8) {
        while (!text.empty()) append_utf8(utf8, take_utf8(text));
        return utf8;
    }
    const std::u16string_view high_half = high_half_of(code_page);
    for (const unsigned char byte : text) {
        append_utf8(utf8, byte < first_high_character ? byte : high_half[byte - first_high_character]);
    }
    return utf8;
}

std::string xml_from_utf8(std::string_view utf8, int code_page) {
    if (code_page == PV_UTF8) return std::string(utf8);
    const std::u16string_view high_half = high_half_of(code_page);
    std::string text;
    while (!utf8.empty()) {
        const char32_t character = take_utf8(utf8);
        if (character < first_high_character) {
            text += static_cast<char>(character);
            continue;
        }
        const auto found =
            character < replacement_character ? high_half.find(static_cast<char16_t>(character)) : high_half.npos;
        text += found != high_half.npos ? static_cast<char>(first_high_character + found) : '?';
    }
    return text;
}

}  // namespace kov
