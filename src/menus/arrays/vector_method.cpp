#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <kov/dialogs.h>

#include "fields/text_edits.h"
#include "menus/arrays/scroll_methods.h"

namespace kov {
namespace {

struct Item {
    std::string text;
    uint16_t value;
    uint8_t attributes;
};

// One slot for each occurrence; a blank item is a null slot.
using Items = std::vector<std::unique_ptr<Item>>;

std::unique_ptr<Item> make_item(const scroll_method_call_rec& call) {
    std::string_view text(call.item_text, call.item_text ? static_cast<size_t>(call.item_length) : 0);
    text = val_unjustify(text, false);
    Item item{std::string(text), static_cast<uint16_t>(call.item_value), static_cast<uint8_t>(call.item_attributes)};
    if (item.text.empty() && item.value == 0 && item.attributes == 0) return nullptr;
    return std::make_unique<Item>(std::move(item));
}

void grow_to(Items& items, int count) { items.resize(std::max(items.size(), static_cast<size_t>(count))); }

int fetch(const Items& items, scroll_method_call_rec& call) {
    if (call.occurrence < 1) return -1;
    const auto index = static_cast<size_t>(call.occurrence - 1);
    const Item* item = index < items.size() ? items[index].get() : nullptr;
    call.item_value = item ? item->value : 0;
    call.item_attributes = item ? item->attributes : 0;
    std::fill_n(call.item_text, call.item_length, ' ');
    if (item) item->text.copy(call.item_text, static_cast<size_t>(call.item_length));
    return 0;
}

int store(Items& items, const scroll_method_call_rec& call) {
    if (call.occurrence < 1) return -1;
    grow_to(items, call.occurrence);
    items[static_cast<size_t>(call.occurrence - 1)] = make_item(call);
    return 0;
}

int insert(Items& items, const scroll_method_call_rec& call) {
    const int opened = insertable_count(call);
    if (opened == 0) return 0;
    grow_to(items, call.item_count);
    const auto first = items.begin() + (call.occurrence - 1);
    const auto kept = first + std::min<ptrdiff_t>(opened, items.end() - first);
    std::move_backward(first, items.end() - (kept - first), items.end());
    std::generate(first, kept, [&] { return make_item(call); });
    return opened;
}

int remove(Items& items, const scroll_method_call_rec& call) {
    const int removed = deletable_count(call);
    if (removed == 0) return 0;
    grow_to(items, call.item_count);
    const auto first = items.begin() + (call.occurrence - 1);
    items.erase(first, first + removed);
    items.resize(items.size() + static_cast<size_t>(removed));
    return removed;
}

int set_count(Items& items, const scroll_method_call_rec& call) {
    const int count = std::max(call.count, 0);
    items.resize(static_cast<size_t>(count));
    std::generate(items.begin() + std::clamp(call.item_count, 0, count), items.end(), [&] { return make_item(call); });
    return count;
}

int dispatch(scroll_method_call_rec& call, int operation) {
    auto* items = static_cast<Items*>(call.state);
    switch (operation) {
        case SCROLL_OP_INITIALISE: call.state = new Items; return 0;
        case SCROLL_OP_FETCH: return items ? fetch(*items, call) : -1;
        case SCROLL_OP_STORE: return items ? store(*items, call) : -1;
        case SCROLL_OP_INSERT: return items ? insert(*items, call) : -1;
        case SCROLL_OP_DELETE: return items ? remove(*items, call) : -1;
        case SCROLL_OP_SET_COUNT: return items ? set_count(*items, call) : -1;
        case SCROLL_OP_FREE: delete items; return 0;
        default: return scroll_not_handled;
    }
}

}  // namespace

int scrl_vector_method(scroll_method_call_rec* call, int operation) {
    if (!call) return scroll_not_handled;
    try {
        return dispatch(*call, operation);
    } catch (const std::exception&) {
        if (operation == SCROLL_OP_INITIALISE) sm_qui_msg("Vector based scrolling method cannot be initialized");
        return -1;
    }
}

}  // namespace kov
