#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include <kov/dialogs.h>
#include <kov/scroll.h>

#include "menus/arrays/scroll_methods.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"

namespace kov {
namespace {

// Items in slots of one size, end to end, so that finding one costs the same at any count.
class MemoryItems {
public:
    explicit MemoryItems(int item_length) : text_length_(static_cast<size_t>(item_length)) {}

    int fetch(scroll_method_call_rec& call) {
        if (!holds(call.occurrence)) return -1;
        const char* item = slot(call.occurrence);
        Header header;
        std::memcpy(&header, item, sizeof header);
        call.item_value = header.value;
        call.item_attributes = header.attributes;
        std::fill_n(call.item_text, call.item_length, ' ');
        std::copy_n(item + sizeof header, common_length(call), call.item_text);
        return 0;
    }

    int store(const scroll_method_call_rec& call) {
        if (!holds(call.occurrence)) return -1;
        fill(call.occurrence, call.occurrence, call);
        return 0;
    }

    int insert(const scroll_method_call_rec& call) {
        const int opened = insertable_count(call);
        if (opened == 0) return 0;
        if (call.item_count > count()) return -1;
        move(call.occurrence, call.used_count, call.occurrence + opened);
        fill(call.occurrence, call.occurrence - 1 + std::min(opened, count() - call.occurrence + 1), call);
        return opened;
    }

    int remove(const scroll_method_call_rec& call) {
        const int removed = deletable_count(call);
        if (removed == 0) return 0;
        if (std::max(call.item_count, call.used_count) > count()) return -1;
        move(call.occurrence + removed, call.used_count, call.occurrence);
        fill(std::max(call.occurrence, call.used_count - removed + 1), call.used_count, call);
        return removed;
    }

    int set_count(const scroll_method_call_rec& call) {
        const int old_count = count();
        const int new_count = std::max(call.count, 0);
        if (!resize(new_count)) {
            sm_qui_msg(("There is no more memory for new occurrence # " + std::to_string(new_count)).c_str());
            return old_count;
        }
        fill(old_count + 1, new_count, call);
        return new_count;
    }

private:
    struct Header {
        uint16_t value;
        uint16_t attributes;
    };

    size_t slot_size() const { return sizeof(Header) + text_length_; }
    int count() const { return static_cast<int>(slots_.size() / slot_size()); }
    bool holds(int occurrence) const { return occurrence >= 1 && occurrence <= count(); }
    char* slot(int occurrence) { return slots_.data() + static_cast<size_t>(occurrence - 1) * slot_size(); }
    size_t common_length(const scroll_method_call_rec& call) const {
        return std::min(text_length_, static_cast<size_t>(call.item_length));
    }

    bool resize(int new_count) {
        const auto wanted = static_cast<size_t>(new_count);
        if (wanted > slots_.max_size() / slot_size()) return false;
        try {
            slots_.resize(wanted * slot_size());
        } catch (const std::exception&) {
            return false;
        }
        if (slots_.size() < slots_.capacity() / 4) slots_.shrink_to_fit();
        return true;
    }

    void fill(int first, int last, const scroll_method_call_rec& call) {
        const Header header{static_cast<uint16_t>(call.item_value), static_cast<uint8_t>(call.item_attributes)};
        for (int occurrence = last; occurrence >= first; --occurrence) {
            char* item = slot(occurrence);
            std::memcpy(item, &header, sizeof header);
            std::fill_n(item + sizeof header, text_length_, ' ');
            std::copy_n(call.item_text, common_length(call), item + sizeof header);
        }
    }

    void move(int first, int last, int destination) {
        if (first > last) return;
        mem_move(slot(destination), slot(first), static_cast<size_t>(last - first + 1) * slot_size());
    }

    size_t text_length_;
    std::vector<char> slots_;
};

int initialise(scroll_method_call_rec& call) {
    call.state = call.item_length > 0 ? new (std::nothrow) MemoryItems(call.item_length) : nullptr;
    if (call.state) return 0;
    sm_qui_msg("Memory based scrolling method cannot be initialized");
    return -1;
}

}  // namespace
}  // namespace kov

int sm_mbscroll(scroll_method_call_rec* call, int operation) try {
    if (!call) return kov::scroll_not_handled;
    auto* items = static_cast<kov::MemoryItems*>(call->state);
    switch (operation) {
        case SCROLL_OP_INITIALISE: return kov::initialise(*call);
        case SCROLL_OP_FETCH: return items ? items->fetch(*call) : -1;
        case SCROLL_OP_STORE: return items ? items->store(*call) : -1;
        case SCROLL_OP_INSERT: return items ? items->insert(*call) : -1;
        case SCROLL_OP_DELETE: return items ? items->remove(*call) : -1;
        case SCROLL_OP_SET_COUNT: return items ? items->set_count(*call) : -1;
        case SCROLL_OP_FREE: delete items; return 0;
        default: return kov::scroll_not_handled;
    }
}
KOV_BOUNDARY(-1)
