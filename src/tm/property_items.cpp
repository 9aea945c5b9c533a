// Transaction properties as items of code 60: {length, 60, number, text, NUL}, one per occurrence, the occurrences of
// one number in order.
#include <cctype>

#include "fields/reference.h"
#include "objects/field.h"
#include "objects/groups.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/scope_guard.h"
#include "tm/properties.h"

namespace kov {
namespace {

constexpr std::size_t entry_overhead = item_header_size + 2;  // the number and the terminator

bool is_tm_item(const item_rec& item) { return item.code == ItemCode::transaction && !item.data.empty(); }
int number_of(const item_rec& item) { return item.byte(0); }

void append_entry(std::string& bytes, ItemCode code, std::string_view data) {
    bytes += static_cast<char>(data.size() + item_header_size);
    bytes += static_cast<char>(code);
    bytes += data;
}

std::string tm_entry_data(int number, std::string_view text) {
    std::string data(1, static_cast<char>(number));
    data += text;
    data += '\0';
    return data;
}

// Replaces the whole list by `bytes`, which are well formed.
void store_list(object_rec& object, const std::string& bytes) {
    std::string terminated = bytes;
    terminated += '\0';
    scr_item_list_set(object.items, terminated);
}

std::optional<std::string> copy(std::optional<std::string_view> text) {
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

object_rec* holder_of(const std::optional<reference_rec>& reference) {
    if (!reference) return nullptr;
    if (reference->field) return reference->field;
    return reference->group;
}

}  // namespace

object_rec* tm_field_holder(int field_number) {
    const ScopedValue entext(options[ENTEXT_OPTION], 1);
    return holder_of(ref_resolve(field_number));
}

object_rec* tm_field_holder(std::string_view name) {
    const ScopedValue entext(options[ENTEXT_OPTION], 1);
    return holder_of(ref_resolve(name));
}

std::optional<std::string_view> tm_item_text(const object_rec& object, int number, int n) {
    int seen = 0;
    for (const item_rec item : object.items) {
        if (is_tm_item(item) && number_of(item) == number && seen++ == n) return item.text(1);
    }
    return std::nullopt;
}

int tm_item_count(const object_rec& object, int number) {
    int count = 0;
    for (const item_rec item : object.items) count += is_tm_item(item) && number_of(item) == number;
    return count;
}

int tm_item_set(object_rec& object, int number, std::string_view text, int n) {
    if (n < 0 || number < 0 || number > 255) return -1;
    if (!text.empty() && text.size() + entry_overhead > max_item_data + item_header_size) return -1;
    const int count = tm_item_count(object, number);
    if (n > count || (n == count && text.empty())) return n == count ? 0 : -1;
    if (n < count && tm_item_text(object, number, n) == text) return 0;

    const std::string data = tm_entry_data(number, text);
    std::string bytes;
    std::size_t after_same = std::string::npos;
    std::size_t after_tm = std::string::npos;
    int seen = 0;
    for (const item_rec item : object.items) {
        const bool same = is_tm_item(item) && number_of(item) == number;
        if (same && seen++ == n) {
            if (!text.empty()) append_entry(bytes, ItemCode::transaction, data);
        } else {
            append_entry(bytes, item.code, item.data);
        }
        if (same) after_same = bytes.size();
        if (item.code == ItemCode::transaction) after_tm = bytes.size();
    }
    if (n == count) {
        std::string entry;
        append_entry(entry, ItemCode::transaction, data);
        const std::size_t at = after_same != std::string::npos ? after_same
                               : after_tm != std::string::npos ? after_tm
                                                               : bytes.size();
        bytes.insert(at, entry);
    }
    store_list(object, bytes);
    return 0;
}

std::optional<std::string> tv_prop_text(const table_view_rec& view, int number, int n) {
    if (number == tm_prop_unreadable) return std::nullopt;
    return copy(tm_item_text(view, number, n));
}

int tv_prop_count(const table_view_rec& view, int number) { return tm_item_count(view, number); }

std::optional<std::string> link_prop_text(const field_rec& link, int number, int n) {
    return copy(tm_item_text(link, number, n));
}

std::optional<std::string> screen_prop_text(const screen_rec& screen, int number, int n) {
    return copy(tm_item_text(screen, number, n));
}

std::optional<std::string> tm_field_prop_text(int field_number, int number, int n) {
    const object_rec* holder = tm_field_holder(field_number);
    return holder ? copy(tm_item_text(*holder, number, n)) : std::nullopt;
}

std::optional<std::string> tm_field_prop_text(std::string_view name, int number, int n) {
    const object_rec* holder = tm_field_holder(name);
    return holder ? copy(tm_item_text(*holder, number, n)) : std::nullopt;
}

bool tm_is_yes(const std::optional<std::string>& text) {
    return text && !text->empty() && std::toupper(static_cast<unsigned char>((*text)[0])) == 'Y';
}

}  // namespace kov
