#include "com/mail/mail_address.h"

#include <kov/properties.h>

namespace kov {
namespace {

constexpr std::size_t max_resolved_length = 255;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool is_quote(char c) { return c == '"' || c == '\''; }

std::string_view trim_start(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    return text;
}
std::string_view trim_end(std::string_view text) {
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

MailAddressResult failure(std::string reason) { return {.result = PR_E_VALUE, .reason = std::move(reason)}; }

// The book's entry as the result, within the lengths the library allows.
MailAddressResult from_entry(MailResolved entry) {
    if (entry.name.size() > max_resolved_length || entry.address.size() > max_resolved_length) {
        return failure("resolved name or address longer than 255");
    }
    return {.address = {std::move(entry.name), std::move(entry.address)}};
}

struct Parsed {
    std::optional<std::string_view> name;
    std::optional<std::string_view> address;
    std::string_view error;
};

// "address (name)": the "(" is the last one not escaped by a backslash.
Parsed address_then_name(std::string_view text) {
    text = trim_end(text.substr(0, text.size() - 1));
    for (std::size_t at = text.size(); at-- > 0;) {
        if (text[at] != '(' || (at > 0 && text[at - 1] == '\\')) continue;
        Parsed parsed{.name = trim_start(text.substr(at + 1))};
        if (at > 0) parsed.address = trim_end(text.substr(0, at));
        return parsed;
    }
    return {.error = "missing '('"};
}

// "name <address>"; a quoted name loses its quotes.
Parsed name_then_address(std::string_view text) {
    text = trim_end(text.substr(0, text.size() - 1));
    const std::size_t at = text.rfind('<');
    if (at == std::string_view::npos) return {.error = "missing '<'"};
    Parsed parsed{.address = trim_start(text.substr(at + 1))};
    if (at == 0) return parsed;
    std::string_view name = trim_end(text.substr(0, at));
    if (!name.empty() && is_quote(name.front())) {
        if (name.size() < 2 || name.back() != name.front()) return {.error = "no closing quote"};
        name = trim_end(name.substr(1, name.size() - 2));
    }
    parsed.name = name;
    return parsed;
}

// "'name' address": the name runs to its closing quote, which a backslash escapes.
Parsed quoted_name(std::string_view text) {
    const char quote = text.front();
    for (std::size_t at = 1; at < text.size(); ++at) {
        if (text[at] == '\\') {
            ++at;
            continue;
        }
        if (text[at] != quote) continue;
        Parsed parsed{.name = text.substr(0, at + 1)};
        if (const std::string_view rest = trim_start(text.substr(at + 1)); !rest.empty()) parsed.address = rest;
        return parsed;
    }
    return {.error = "no closing quote"};
}

Parsed by_form(std::string_view text) {
    if (!text.empty() && text.back() == ')') return address_then_name(text);
    if (!text.empty() && text.back() == '>') return name_then_address(text);
    if (!text.empty() && is_quote(text.front())) return quoted_name(text);
    return {.address = text};
}

}  // namespace

MailAddressResult mail_parse_address(std::string_view text, const MailNameResolver& resolve) {
    if (MailResolved whole = resolve(text); whole.code == 0) return from_entry(std::move(whole));

    const Parsed parsed = by_form(text);
    if (!parsed.error.empty()) return failure(std::string(parsed.error));
    const std::optional<std::string_view> name = parsed.name && !parsed.name->empty() ? parsed.name : std::nullopt;
    const std::optional<std::string_view> address =
        parsed.address && !parsed.address->empty() ? parsed.address : std::nullopt;
    if (address) {
        for (std::size_t at = 1; at < address->size(); ++at) {
            if (is_space((*address)[at])) return failure("unexpected space");
        }
    }
    if (name && !address) {
        MailResolved entry = resolve(*name);
        if (entry.code != 0 && name->size() >= 2 && is_quote(name->front()) && name->back() == name->front()) {
            entry = resolve(name->substr(1, name->size() - 2));
        }
        if (entry.code == 0) return from_entry(std::move(entry));
        if (entry.code == mail_unknown_recipient || entry.code == mail_ambiguous_recipient) {
            return failure("could not resolve name");
        }
        return {.result = PR_E_NO_WINDOW, .failed_code = entry.code};
    }
    if (!name && !address) return failure("missing address");
    MailAddressResult result;
    if (name) result.address.name = std::string(*name);
    if (address) result.address.address = std::string(*address);
    return result;
}

}  // namespace kov
