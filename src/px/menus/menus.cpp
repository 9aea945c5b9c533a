#include "px/menus/menus.h"

#include <map>

#include <kov/keys.h>

#include "fields/text_edits.h"
#include "objects/display_attribute.h"
#include "px/input/queue.h"
#include "px/menus/bars.h"
#include "px/menus/records.h"
#include "px/setup.h"
#include "runtime/memory.h"
#include "runtime/scope_guard.h"
#include "screen/help/help.h"
#include "screen/messages/status_line.h"

namespace kov {
namespace {

struct MenuTables {
    std::vector<const menu_item_rec*> items;  // null where an index is free
    std::vector<int> free_indexes;
    // Of items gone since the bars were last brought up to date: a bar still on show may send them until then.
    std::vector<int> released_indexes;
    std::map<const px_menu_rec*, const menu_node_rec*> nodes;
    std::optional<MenuHelp> help;
};

MenuTables& tables() { return immortal<MenuTables>(); }

bool building_popup = false;

// Holds an item's index for as long as the item lives.
class px_item_rec : public attr_rec {
public:
    explicit px_item_rec(const menu_item_rec& item) : index_(static_cast<int>(tables().items.size())) {
        if (tables().free_indexes.empty()) {
            tables().items.push_back(&item);
            return;
        }
        index_ = tables().free_indexes.back();
        tables().free_indexes.pop_back();
        tables().items[static_cast<std::size_t>(index_)] = &item;
    }
    px_item_rec(const px_item_rec&) = delete;
    px_item_rec& operator=(const px_item_rec&) = delete;
    ~px_item_rec() override {
        tables().items[static_cast<std::size_t>(index_)] = nullptr;
        tables().released_indexes.push_back(index_);
    }

    int index() const { return index_; }

private:
    int index_;
};

void queue_control_string(const MenuText& text) {
    if (text && !text->empty()) px_pkt_ctrl_string(*text);
}

}  // namespace

px_menu_rec::~px_menu_rec() { tables().nodes.erase(this); }

bool px_menu_item_visible(const menu_item_rec& item) {
    return !item.flags.has(MenuFlag::hidden_in_menus) || item.type == MT_WINDOWS_OPT || item.type == MT_WINDOWS_LIST;
}

int px_menu_build(menu_instance_rec& instance, void* native_menu) {
    menu_node_rec* node = instance.node.get();
    if (!node) return px_no_object;
    if (!node->px) node->px = std::make_unique<px_menu_rec>();
    px_menu_rec& record = *px_menu_of(*node);
    tables().nodes[&record] = node;
    (building_popup ? record.popup_handle : record.bar_handle) = native_menu;

    int index = 0;
    for (const auto& item : node->menu->items) {
        if (!px_menu_item_visible(*item)) continue;
        const px_menu_request_rec request{item.get(), node->instance_of(*item), index++, 0, native_menu};
        if (const int failure = px_send(PX_OP_MENU_CREATE, 0, request)) return failure;
    }
    return px_ok;
}

int px_menu_popup_fill(void* native_menu) {
    if (!px_current_popup) return px_no_object;
    const ScopedValue building(building_popup, true);
    return px_menu_build(*px_current_popup, native_menu);
}

int px_menu_send(Opcode<const px_menu_request_rec> opcode, const px_menu_request_rec& request, bool in_popup) {
    const ScopedValue building(building_popup, in_popup);
    return px_send(opcode, 0, request);
}

int px_menu_toolbar_fill(const px_menu_request_rec& request, void* toolbar) {
    px_bar_rec* bar = request.instance ? px_bar_of(*request.instance) : nullptr;
    if (!bar) return px_no_object;
    bar->toolbar = toolbar;
    for (const menu_toolbar_entry& entry : request.instance->toolbar) {
        const int number = static_cast<int>(bar->tools.size());
        bar->tools.push_back(entry.item);
        if (const int failure =
                px_send(PX_OP_TOOL_CREATE, 0, {.item = entry.item, .index = number, .handle = toolbar})) {
            return failure;
        }
    }
    return px_ok;
}

int px_menu_item_index(const menu_item_rec& item) {
    // The attachment is the interface's own, whoever may change the item.
    MenuAttachment& attachment = const_cast<menu_item_rec&>(item).px;
    if (!attachment) attachment = std::make_unique<px_item_rec>(item);
    return static_cast<px_item_rec&>(*attachment).index();
}

void px_menu_indexes_release() {
    std::vector<int>& released = tables().released_indexes;
    tables().free_indexes.insert(tables().free_indexes.end(), released.begin(), released.end());
    released.clear();
}

const menu_item_rec* px_menu_table_get(int index) {
    const auto& items = tables().items;
    return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)] : nullptr;
}

const menu_node_rec* px_menu_node_of_handle(const void* native_menu) {
    for (const auto& [record, node] : tables().nodes) {
        if (native_menu && (record->bar_handle == native_menu || record->popup_handle == native_menu)) return node;
    }
    return nullptr;
}

std::string px_menu_item_label(const menu_item_rec& item) { return fld_translate_chars(item.label.value_or("")); }

void px_menu_item_chosen(const menu_item_rec& item) { queue_control_string(item.control); }
void px_menu_entry_function(const menu_node_rec& node) { queue_control_string(node.menu->entry_function); }
void px_menu_exit_function(const menu_node_rec& node) { queue_control_string(node.menu->exit_function); }

void px_menu_status_text(const menu_item_rec* item) {
    if (item && item->status_text && !item->status_text->empty()) return scr_status_set_text(*item->status_text, WHITE);
    scr_status_clear();
}

void px_menu_help(const menu_item_rec& item) {
    tables().help = MenuHelp{item.help_tag.value_or(""), item.extended_help_tag.value_or("")};
    for (const int key : {int{PX_KEY_MENU_HELP_START}, int{HELP}, int{PX_KEY_MENU_HELP_END}}) px_inq_put(key);
}

void px_menu_help_item_take() { help_set_pending_menu(std::exchange(tables().help, std::nullopt)); }
void px_menu_help_item_clear() { help_set_pending_menu(std::nullopt); }

}  // namespace kov
