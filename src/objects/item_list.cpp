#include "objects/item_list.h"

#include <algorithm>

#include "objects/object.h"

namespace kov {
namespace {

bool append_item(std::string& run, ItemCode code, std::string_view data) {
    if (data.size() > max_item_data) return false;
    run += static_cast<char>(data.size() + item_header_size);
    run += static_cast<char>(code);
    run += data;
    return true;
}

std::string terminated(std::string_view text) { return std::string(text) + '\0'; }

bool matches(const item_rec& item, ItemCode code, std::optional<std::uint8_t> sub_code) {
    return item.code == code && (!sub_code || (!item.data.empty() && item.byte(0) == *sub_code));
}

}  // namespace

std::string_view item_rec::text(std::size_t offset) const {
    const std::string_view rest = data.substr(std::min(offset, data.size()));
    return rest.substr(0, rest.find('\0'));
}

bool ItemList::has(ItemCode code) const { return scr_item_scan(*this, code).has_value(); }

ItemList& ItemList::operator=(const ItemList& other) {
    if (has(ItemCode::name) || other.has(ItemCode::name)) ++ItemList::names_changed_;
    bytes_ = other.bytes_;
    return *this;
}

ItemList::~ItemList() {
    if (has(ItemCode::name)) ++ItemList::names_changed_;
}

std::optional<std::size_t> scr_item_list_set(ItemList& items, std::string_view bytes) {
    std::size_t end = 0;
    while (end < bytes.size() && bytes[end] != '\0') {
        const std::size_t length = static_cast<unsigned char>(bytes[end]);
        if (length < item_header_size || length > bytes.size() - end) return std::nullopt;
        end += length;
    }
    const std::size_t used = std::min(end + 1, bytes.size());
    items.bytes_ = std::string(bytes.substr(0, end));
    ++ItemList::names_changed_;
    return used;
}

std::string_view scr_item_list(const ItemList& items) { return {items.bytes_.c_str(), items.bytes_.size() + 1}; }

std::size_t scr_item_list_length(const ItemList& items) { return scr_item_list(items).size(); }

std::optional<item_rec> scr_item_scan(const ItemList& items, ItemCode code) {
    for (const item_rec item : items) {
        if (item.code == code) return item;
    }
    return std::nullopt;
}

std::string_view ItemList::text(ItemCode code) const {
    const auto item = scr_item_scan(*this, code);
    return item ? item->text() : std::string_view();
}

std::vector<std::string_view> ItemList::texts(ItemCode code) const {
    std::vector<std::string_view> found;
    for (const item_rec item : *this) {
        if (item.code == code) found.push_back(item.text());
    }
    return found;
}

// The run takes the place of the first item it replaces. Answers whether there was one.
bool ItemList::replace(ItemCode code, std::optional<std::uint8_t> sub_code, std::string_view run) {
    std::string result;
    bool replaced = false;
    for (const item_rec item : *this) {
        if (!matches(item, code, sub_code)) {
            append_item(result, item.code, item.data);
        } else if (!replaced) {
            result += run;
            replaced = true;
        }
    }
    if (!replaced) result += run;
    if (replaced || !run.empty()) bytes_ = std::move(result);
    if (code == ItemCode::name) ++ItemList::names_changed_;
    return replaced;
}

bool scr_item_set(ItemList& items, ItemCode code, std::optional<std::string_view> data) {
    std::string run;
    if (data && !append_item(run, code, *data)) return false;
    items.replace(code, std::nullopt, run);
    return true;
}

bool scr_item_set_text(ItemList& items, ItemCode code, std::string_view text) {
    return scr_item_set(items, code, terminated(text));
}

bool ItemList::set_texts(ItemCode code, const std::vector<std::string>& texts) {
    std::string run;
    for (const std::string& text : texts) {
        if (!append_item(run, code, terminated(text))) return false;
    }
    replace(code, std::nullopt, run);
    return true;
}

bool scr_item_set_nth(ItemList& items, ItemCode code, int n, std::string_view text) {
    if (n < 1) return false;
    const std::vector<std::string_view> old = items.texts(code);
    std::vector<std::string> all(old.begin(), old.end());
    all.resize(std::max(all.size(), static_cast<std::size_t>(n)));
    all[n - 1] = text;
    return items.set_texts(code, all);
}

int scr_item_put(ItemList& items, ItemCode code, std::uint8_t sub_code, int position, std::string_view text) {
    if (position < 1) return -1;
    std::string item;
    if (!append_item(item, code, static_cast<char>(sub_code) + terminated(text))) return item_put_too_long;
    std::string result;
    std::size_t after_last = std::string::npos;
    int seen = 0;
    for (const item_rec old : items) {
        if (matches(old, code, sub_code) && ++seen == position) {
            result += item;
            continue;
        }
        append_item(result, old.code, old.data);
        if (matches(old, code, sub_code)) after_last = result.size();
    }
    if (seen < position) result.insert(after_last == std::string::npos ? result.size() : after_last, item);
    items.bytes_ = std::move(result);
    if (code == ItemCode::name) ++ItemList::names_changed_;
    return 0;
}

bool scr_item_list_rebuild(ItemList& items, std::span<const item_group_rec> groups) {
    if (groups.size() > max_rebuild_groups) return false;
    const auto taken_out = [&](ItemCode code) {
        return std::any_of(groups.begin(), groups.end(),
                           [&](const item_group_rec& group) { return group.code == code; });
    };
    std::string result;
    for (const item_rec item : items) {
        if (!taken_out(item.code)) append_item(result, item.code, item.data);
    }
    for (const item_group_rec& group : groups) {
        if (group.run) result += group.run->bytes_;
    }
    items.bytes_ = std::move(result);
    ++ItemList::names_changed_;  // a name item may have come or gone
    return true;
}

bool ItemList::append(ItemCode code, std::string_view data) {
    std::string run;
    if (!append_item(run, code, data)) return false;
    bytes_ += run;
    if (code == ItemCode::name) ++ItemList::names_changed_;
    return true;
}

bool ItemList::append_text(ItemCode code, std::string_view text) { return append(code, terminated(text)); }

void ItemList::recode(ItemCode from, ItemCode to) {
    for (const item_rec item : *this) {
        if (item.code == from) bytes_[item.data.data() - bytes_.data() - 1] = static_cast<char>(to);
    }
    if (from == ItemCode::name || to == ItemCode::name) ++ItemList::names_changed_;
}

std::optional<std::span<char>> scr_item_get(object_rec& object, ItemCode code) {
    const auto item = scr_item_scan(object.items, code);
    if (!item) return std::nullopt;
    if (code == ItemCode::name) ++ItemList::names_changed_;  // the name may change through the data handed out
    std::string& bytes = object.items.bytes_;
    return std::span<char>(bytes).subspan(item->data.data() - bytes.data(), item->data.size());
}

std::optional<item_rec> scr_item_get_sub(const ItemList& items, ItemCode code, std::uint8_t sub_code) {
    for (const item_rec item : items) {
        if (matches(item, code, sub_code)) return item_rec{code, item.data.substr(1)};
    }
    return std::nullopt;
}

bool scr_item_set_sub(ItemList& items, ItemCode code, std::uint8_t sub_code, std::optional<std::string_view> data) {
    std::string run;
    if (data && !append_item(run, code, static_cast<char>(sub_code) + std::string(*data))) return false;
    items.replace(code, sub_code, run);
    return true;
}

bool ItemList::set_sub_text(ItemCode code, std::uint8_t sub_code, std::string_view text) {
    return scr_item_set_sub(*this, code, sub_code, terminated(text));
}

}  // namespace kov
