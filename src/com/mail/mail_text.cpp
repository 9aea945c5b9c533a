#include "com/mail/mail_text.h"

#include <algorithm>
#include <cstdio>

namespace kov {
namespace {

bool is_quote(char c) { return c == '"' || c == '\'' || c == '`'; }

std::string trim_end(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    return text;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::size_t max_text_reply = 255;

}  // namespace

std::optional<std::vector<std::string>> mail_split_addresses(std::string_view value, std::size_t max_parts) {
    std::vector<std::string> parts;
    std::string part;
    char quote = 0;
    bool at_part_start = true;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (at_part_start && (c == ' ' || c == '\t')) continue;
        at_part_start = false;
        if (quote) {
            if (c == '\\' && i + 1 < value.size()) {
                part += c;
                part += value[++i];
                continue;
            }
            if (c == quote) quote = 0;
        } else if (is_quote(c)) {
            quote = c;
        } else if (c == ',') {
            parts.push_back(trim_end(std::move(part)));
            if (parts.size() > max_parts) return std::nullopt;
            part.clear();
            at_part_start = true;
            continue;
        }
        part += c;
    }
    parts.push_back(trim_end(std::move(part)));
    if (parts.size() > max_parts) return std::nullopt;
    return parts;
}

std::optional<std::string> mail_unescape(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t escape = std::min(text.find('\\', i), text.size());
        result.append(text.substr(i, escape - i));
        i = escape;
        if (i == text.size()) break;
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case ':': result += ':'; break;
            case '\\': result += '\\'; break;
            case 'n': result += '\n'; break;
            case 't': result += '\t'; break;
            case 'x':
            case 'X': {
                const int high = i + 1 < text.size() ? hex_digit(text[i + 1]) : -1;
                const int low = i + 2 < text.size() ? hex_digit(text[i + 2]) : -1;
                if (high < 0 || low < 0) return std::nullopt;
                result += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default: return std::nullopt;
        }
    }
    return result;
}

std::string mail_escape(std::string_view text) {
    std::string result;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\t') {
            result += "\\t";
        } else if (c == '\n') {
            result += "\\n";
        } else if (c == ':' || c == '\\') {
            result += '\\';
            result += c;
        } else if (byte < 32 || byte == 255) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            result += escaped;
        } else {
            result += c;
        }
        if (result.size() >= max_text_reply) break;
    }
    if (result.size() > max_text_reply) result.resize(max_text_reply);
    return result;
}

}  // namespace kov
