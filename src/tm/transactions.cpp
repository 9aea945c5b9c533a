// Transactions and their table-view records: making, finding, releasing; the root; positions and modes.
#include <algorithm>
#include <cctype>

#include <kov/dm.h>

#include "dm/engine.h"
#include "objects/field.h"
#include "objects/groups.h"
#include "runtime/boundary.h"
#include "runtime/file_name.h"
#include "runtime/format.h"
#include "runtime/messages.h"
#include "runtime/text.h"
#include "tm/errors.h"
#include "tm/events.h"
#include "tm/properties.h"
#include "tm/state.h"
#include "tm/tree.h"

namespace kov {
namespace {

std::vector<std::unique_ptr<tm_context_rec>> transactions;
tm_context_rec* current_transaction = nullptr;

std::string first_word(std::string_view& text) {
    text = trim(text);
    const std::size_t end = std::min(text.find(' '), text.size());
    std::string word(text.substr(0, end));
    text = trim(text.substr(end));
    return word;
}

// Releases a transaction's records. Their screen objects are touched only while the screen is open.
void release_records(tm_context_rec& transaction, bool screen_open) {
    for (const std::unique_ptr<tm_table_view_rec>& record : transaction.table_views) {
        if (!record->select_cursor.empty() && dm_is_cursor(record->select_cursor.c_str())) {
            dm_dbms(format_text("WITH CURSOR %s CLOSE CURSOR", record->select_cursor).c_str());
        }
        if (screen_open && record->object) {
            tm_nav_cache_forget(record->object);
            // Another transaction on the screen may have taken the table view since.
            const tm_view_attr* const attribute = attr_find<tm_view_attr>(*record->object);
            if (attribute && attribute->record == record.get()) attr_remove<tm_view_attr>(*record->object);
        } else {
            tm_nav_cache_forget(nullptr);
        }
        tv_free_lists(*record);
    }
    transaction.table_views.clear();
    transaction.current = nullptr;
    transaction.server_view = nullptr;
}

struct LinkEnds {
    std::string parent;
    std::string child;
};

bool try_place(std::vector<LinkEnds>& ordered, const LinkEnds& link) {
    for (auto at = ordered.begin(); at != ordered.end(); ++at) {
        if (link.child == at->parent || link.parent == at->parent) {
            ordered.insert(at, link);
            return true;
        }
        if (link.parent == at->child) {
            ordered.insert(at + 1, link);
            return true;
        }
    }
    return false;
}

// Links ordered so that each parent comes before its children, as far as the links allow.
std::vector<LinkEnds> ordered_links(const screen_rec& screen) {
    std::vector<LinkEnds> links;
    const std::vector<field_rec*> found = screen_links(screen);
    for (auto link = found.rbegin(); link != found.rend(); ++link) {
        const std::optional<std::string> parent = link_prop_text(**link, DM_PTABLE);
        const std::optional<std::string> child = link_prop_text(**link, DM_CHTABLE);
        links.push_back(parent && child ? LinkEnds{*parent, *child} : LinkEnds{"", " "});
    }
    std::vector<LinkEnds> ordered;
    if (links.empty()) return ordered;
    ordered.push_back(links.front());
    std::vector<LinkEnds> waiting;
    for (std::size_t index = 1; index < links.size(); ++index) {
        if (!try_place(ordered, links[index])) waiting.push_back(links[index]);
    }
    bool placed_some = true;
    while (!waiting.empty()) {
        if (!placed_some) {
            ordered.insert(ordered.begin(), waiting.front());
            waiting.erase(waiting.begin());
        }
        placed_some = false;
        std::vector<LinkEnds> still_waiting;
        for (auto link = waiting.rbegin(); link != waiting.rend(); ++link) {
            if (try_place(ordered, *link)) {
                placed_some = true;
            } else {
                still_waiting.insert(still_waiting.begin(), *link);
            }
        }
        waiting = std::move(still_waiting);
    }
    return ordered;
}

}  // namespace

std::vector<std::unique_ptr<tm_context_rec>>& tm_transactions() { return transactions; }

tm_context_rec* tm_current() {
    if (current_transaction) tm_screen_of(*current_transaction);
    return current_transaction;
}

void tm_set_current(tm_context_rec* transaction) { current_transaction = transaction; }

screen_rec* tm_screen_of(tm_context_rec& transaction) {
    screen_rec* const screen = find_screen(transaction.screen);
    if (screen) return screen;
    if (!transaction.table_views.empty()) release_records(transaction, false);
    // The cursor that its saves kept for the application's commit, once no command can be using it: the transaction
    // can never run again.
    if (!transaction.save_cursor.empty() && !tm_command.in_progress) {
        const std::string cursor = std::exchange(transaction.save_cursor, {});
        if (dm_is_cursor(cursor.c_str())) dm_dbms(format_text("WITH CURSOR %s CLOSE CURSOR", cursor).c_str());
    }
    return nullptr;
}

void tm_release_closed_screens() {
    for (const std::unique_ptr<tm_context_rec>& transaction : transactions) tm_screen_of(*transaction);
}

tm_context_rec* sm_tm_get_transaction(std::string_view text) {
    constexpr const char* caller = "tmsubs: sm_tm_get_transaction";
    std::string name = first_word(text);
    if (name.empty()) {
        sm_tm_msg_emsg(caller, DM_TM_NO_TRANSACTION);
        return nullptr;
    }
    if (name.size() > tm_name_limit) name.resize(tm_name_limit);
    std::optional<std::string> root;
    if (!text.empty()) root = std::string(text);
    if (root && root->size() > tm_name_limit) {
        sm_tm_msg_emsg(caller, DM_TM_FLD_NAM_LEN);
        return nullptr;
    }
    if (!root) root = find_root_tv();
    if (!root || !current_screen || !tv_object_find(*root)) {
        sm_tm_msg_emsg(caller, DM_TM_NO_ROOT);
        return nullptr;
    }
    if (tm_context_rec* const existing = sm_tm_find_transaction(name)) {
        if (existing->screen == current_screen->handle) {
            existing->root_name = *root;
            return existing;
        }
        // Another open screen's transaction is not taken over: it would lose its mode, and its changes the question
        // that a close asks.
        if (tm_screen_of(*existing)) {
            sm_tm_msg_emsg(caller, DM_TM_WRONG_FORM);
            return nullptr;
        }
        // One whose screen has closed can never run again (its records and save cursor went as that was seen): its
        // name starts a transaction anew.
        if (current_transaction == existing) current_transaction = nullptr;
        std::erase_if(transactions, [&](const auto& entry) { return entry.get() == existing; });
    }
    auto made = std::make_unique<tm_context_rec>();
    made->name = std::move(name);
    made->root_name = *root;
    made->screen = current_screen->handle;
    tm_context_rec* const transaction = made.get();
    transactions.insert(transactions.begin(), std::move(made));
    return transaction;
}

tm_context_rec* sm_tm_find_transaction(std::string_view name) {
    if (name.empty()) {
        sm_tm_msg_error("tmsubs: sm_tm_find_transaction", DM_NO_NAME);
        return nullptr;
    }
    for (const std::unique_ptr<tm_context_rec>& transaction : transactions) {
        if (transaction->name == name) return transaction.get();
    }
    return nullptr;
}

bool screen_has_transaction(const screen_rec& screen) {
    return std::any_of(transactions.begin(), transactions.end(),
                       [&](const auto& transaction) { return transaction->screen == screen.handle; });
}

TransactionOutcome end_transaction() {
    tm_context_rec* const transaction = current_transaction;
    if (!transaction) return {};
    TransactionOutcome outcome{transaction->status, transaction->message, transaction->message_text};
    sm_tm_rm_tvlist();
    current_transaction = nullptr;
    std::erase_if(transactions, [&](const auto& entry) { return entry.get() == transaction; });
    return outcome;
}

std::optional<std::string> find_root_tv() {
    if (!current_screen) return std::nullopt;
    const screen_rec& screen = *current_screen;
    if (const std::optional<std::string> root = screen_prop_text(screen, DM_ROOT)) {
        if (*root == "-none-") return std::nullopt;
        return root;
    }
    if (screen.table_views.size() == 1) return std::string(screen.table_views.front()->object_name());

    std::vector<std::string> seen;
    const auto was_seen = [&](const std::string& name) {
        return std::find(seen.begin(), seen.end(), name) != seen.end();
    };
    std::optional<std::string> candidate;
    for (const LinkEnds& link : ordered_links(screen)) {
        if (!tv_object_find(link.parent, screen) || !tv_object_find(link.child, screen)) continue;
        if (!was_seen(link.parent)) {
            if (candidate) return std::nullopt;
            candidate = link.parent;
            seen.push_back(link.parent);
        }
        if (!was_seen(link.child)) seen.push_back(link.child);
    }
    return candidate;
}

std::string tm_default_transaction_name(const screen_rec& screen) {
    // The plain file name: a screen opened from a folder is named without it.
    std::string name = format_text("%ld_", static_cast<long>(screen.handle)) + std::string(base_name(screen.name));
    if (name.size() > tm_name_limit) name.resize(tm_name_limit);
    std::replace_if(
        name.begin(), name.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }, '_');
    return name;
}

int sm_tm_get_model() {
    tm_context_rec* const transaction = tm_current();
    if (!transaction) return -1;
    std::optional<std::string> model;
    if (current_screen) model = screen_prop_text(*current_screen, DM_TRAN_MODEL);
    if (!model) model = dm_engine_model_name("");
    if (model->size() > tm_name_limit) {
        sm_tm_command_errset("tmsubs: sm_tm_get_model", DM_TM_ERR_GENERAL);
        return -1;
    }
    transaction->model_name = *model;
    return 0;
}

tm_table_view_rec* find_tv(std::string_view name) {
    tm_context_rec* const transaction = tm_current();
    if (!transaction || name.empty()) return nullptr;
    for (const std::unique_ptr<tm_table_view_rec>& record : transaction->table_views) {
        if (record->name == name) return record.get();
    }
    return nullptr;
}

tm_table_view_rec* get_tv(std::string_view name) {
    if (tm_table_view_rec* const found = find_tv(name)) return found;
    tm_context_rec* const transaction = tm_current();
    if (!transaction || name.empty()) return nullptr;
    screen_rec* const screen = tm_screen_of(*transaction);
    auto made = std::make_unique<tm_table_view_rec>();
    tm_table_view_rec& record = *made;
    record.name = std::string(name.substr(0, tm_name_limit));
    record.transaction = transaction;
    record.object = screen ? tv_object_find(record.name, *screen) : nullptr;
    record.model_name = transaction->model_name;
    if (record.object) {
        record.hook_name = tv_prop_text(*record.object, DM_HOOK_FN).value_or("");
        if (std::optional<std::string> model = tv_prop_text(*record.object, DM_TRAN_MODEL)) record.model_name = *model;
    }
    if (!transaction->server_view) transaction->server_view = &record;
    record.server_view = transaction->server_view;
    if (record.object) {
        auto attribute = std::make_unique<tm_view_attr>();
        attribute->record = &record;
        attribute->server_view = transaction->server_view;
        attr_remove<tm_view_attr>(*record.object);
        attr_insert(*record.object, std::move(attribute));
    }
    record.model_function = tm_resolve_handler(record.model_name);
    record.hook_function = tm_resolve_handler(record.hook_name);
    transaction->table_views.push_back(std::move(made));
    return &record;
}

void sm_tm_set_cur_link(field_rec* link) {
    tm_context_rec* const transaction = tm_current();
    tm_table_view_rec* const record = transaction ? transaction->current : nullptr;
    if (!record) return;
    record->link = link;
    record->parent = nullptr;
    record->server_link = 0;
    if (!link) return;
    if (const std::optional<std::string> parent = link_prop_text(*link, DM_PTABLE)) {
        tm_table_view_rec* const current = record;
        record->parent = get_tv(*parent);
        transaction->current = current;
    }
    const std::optional<std::string> type = link_prop_text(*link, DM_LTYPE);
    if (!type) {
        sm_tm_msg_error("tmsubs: sm_tm_set_cur_link", DM_TM_BAD_LINK);
        record->server_link = 1;
        return;
    }
    record->server_link = rt_compare_caseless(*type, "srv");
}

TmPosition save_position() {
    const tm_context_rec* const transaction = tm_current();
    const tm_table_view_rec* const record = transaction ? transaction->current : nullptr;
    if (!transaction) return {};
    TmPosition position;
    position.scope = transaction->scope;
    if (record) {
        position.table_view = record->name;
        position.occurrence = record->occurrence;
        if (record->link) position.link = std::string(record->link->object_name());
    }
    return position;
}

void restore_position(const TmPosition& position) {
    tm_context_rec* const transaction = tm_current();
    if (!transaction) return;
    transaction->current = find_tv(position.table_view);
    if (transaction->current) {
        transaction->current->occurrence = position.occurrence;
        sm_tm_set_cur_link(position.link.empty() ? nullptr : link_find(position.link));
    }
    transaction->scope = position.scope;
}

void reset_to_root() {
    tm_context_rec* const transaction = tm_current();
    if (!transaction) return;
    transaction->current = get_tv(transaction->root_name);
    transaction->scope = TM_TV_AND_BELOW;
    sm_tm_set_cur_link(nullptr);
}

int sm_tm_set_mode_defer(int mode) {
    tm_context_rec* const transaction = tm_current();
    if (!transaction) {
        sm_tm_command_errset("tmsubs: sm_tm_set_mode_defer", DM_TM_ERR_NO_TRANSACTION);
        return DM_TM_ERR_NO_TRANSACTION;
    }
    transaction->mode = mode;
    return 0;
}

int sm_tm_set_mode(int mode) {
    if (mode < TM_INITIAL_MODE || mode > TM_MAXIMUM_MODE) {
        sm_tm_command_errset("tmsubs: sm_tm_set_mode", DM_TM_ERR_MODE);
        return DM_TM_ERR_MODE;
    }
    const tm_context_rec* const transaction = tm_current();
    if (transaction && transaction->mode == mode) return 0;
    if (const int deferred = sm_tm_set_mode_defer(mode)) return deferred;
    return sm_tm_modalities_check(tm_apply_mode_styles_hook ? tm_apply_mode_styles_hook(mode) : 0);
}

int current_mode() {
    const tm_context_rec* const transaction = tm_current();
    return transaction ? transaction->mode : 0;
}

int tv_mode_save(int op) {
    const tm_context_rec* const transaction = tm_current();
    tm_table_view_rec* const record = transaction ? transaction->current : nullptr;
    if (!record) return 0;
    switch (op) {
        case -1:
            if (record->saved_select_mode != SelectMode::saved_none) return -1;
            record->saved_select_mode = record->select_mode;
            record->select_mode = SelectMode::view;
            return 0;
        case -2:
            if (record->saved_select_mode == SelectMode::saved_none) return -1;
            record->select_mode = record->saved_select_mode;
            record->saved_select_mode = SelectMode::saved_none;
            return 0;
        case 0:
        case 1:
        case 2:
            record->select_mode = static_cast<SelectMode>(op);
            if (record->saved_select_mode != SelectMode::saved_none) record->saved_select_mode = record->select_mode;
            return 0;
        default: return -1;
    }
}

int column_usage(const field_rec& member, bool updatable) {
    const auto first_letter = [&](int number) {
        const std::optional<std::string_view> text = tm_item_text(member, number);
        return text && !text->empty() ? (*text)[0] : '\0';
    };
    const char synchronization = first_letter(DM_SYNC);
    if (synchronization == 'N') return 4;
    if (synchronization == 'Y') return 5;
    if (updatable && first_letter(DM_INUPDATE) == 'Y') return 3;
    if (updatable && first_letter(DM_ININSERT) == 'Y') return 2;
    return first_letter(DM_INSELECT) == 'Y' ? 1 : 0;
}

int continuation_setting() {
    const tm_context_rec* const transaction = tm_current();
    const tm_table_view_rec* const record = transaction ? transaction->current : nullptr;
    const int own = record && record->object ? tm_prop_int(*record->object, DM_FETCH_DIRECTIONS) : PV_CONT_DEFAULT;
    if (own != PV_CONT_DEFAULT || !current_screen) return own;
    return tm_prop_int(*current_screen, DM_FETCH_DIRECTIONS);
}

}  // namespace kov

using namespace kov;

int sm_tm_synchronization(int flag) try {
    if (flag == 0 || flag == 1) tm_settings.synchronization = flag == 1;
    return tm_settings.synchronization ? 1 : 0;
}
KOV_BOUNDARY(-1)

int sm_tm_update_pkey() try { return tm_settings.primary_key_update ? 1 : 0; }
KOV_BOUNDARY(-1)

int sm_tm_continuation_validity(int report) try {
    tm_context_rec* const transaction = tm_current();
    const tm_table_view_rec* const record = transaction ? transaction->current : nullptr;
    // A lookup's SELECT through a link of a type other than sequential reads one row into one occurrence, which
    // leaves nothing to continue.
    if (tm_validation_select_running && record && record->link) {
        const std::optional<std::string> type = link_prop_text(*record->link, DM_LTYPE);
        if (type && rt_compare_caseless(*type, "seq") != 0) return -1;
    }
    const int setting = continuation_setting();
    if (setting == PV_CONT_ALWAYS) return 0;
    if (setting == PV_CONT_VIEW_ONLY && record && record->select_request == TM_VIEW) return 0;
    if (report != 0 && transaction) {
        if (transaction->message_text.empty()) {
            transaction->message_text = format_text("%s %s", sm_msg_get(DM_TM_BAD_CONTINUE), transaction->command_text);
        }
        if (transaction->status == 0) transaction->status = -1;
    }
    return -1;
}
KOV_BOUNDARY(-1)

int sm_tm_rm_tvlist() try {
    tm_context_rec* const transaction = tm_current();
    if (!transaction) return 0;
    release_records(*transaction, tm_screen_of(*transaction) != nullptr);
    return 0;
}
KOV_BOUNDARY(-1)
