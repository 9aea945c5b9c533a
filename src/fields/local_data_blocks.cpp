#include "fields/local_data_blocks.h"

#include <algorithm>
#include <utility>

#include <kov/ldb.h>
#include <kov/screens.h>

#include "fields/reference.h"
#include "kpl/trace/trace_hook.h"
#include "objects/names.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/memory.h"
#include "runtime/qz/libraries.h"
#include "runtime/run_mode.h"
#include "runtime/scope_guard.h"
#include "runtime/setup/setup.h"
#include "runtime/text.h"
#include "screen/windows/open_options.h"
#include "screen/windows/window_close.h"
#include "screen/windows/window_open.h"
#include "screen/windows/window_stack.h"

namespace kov {

bool ldb_link_switch = false;

namespace {

using Blocks = std::vector<screen_rec*>;  // owned, the most recently loaded first

struct BlockStore {
    Blocks loaded;
    std::vector<Blocks> set_aside;
    bool enabled = true;
    std::int32_t change_count = 1;  // a field that was never linked has 0
};

BlockStore& store() { return immortal<BlockStore>(); }

// A block is read as a window that nothing is told of, and taken off the stack at once.
template <typename Open>
int load_block(Open open) {
    const ScopedValue internal(scr_internal_open, true);
    const ScopedValue quiet(rt_quiet_mode, true);
    const ScopedValue unseen(display_hook, nullptr);
    const ScopedValue requests(win_open_options, {.defer_entry = true});
    const ScopedValue same_screen(current_screen, stack_top);
    if (open() != 0) return -1;

    screen_rec& block = *stack_top;
    win_unlink(block);
    block.flags = (block.flags & ScreenFlag::ldb_read_only) | ScreenFlag::local_data_block;
    store().loaded.insert(store().loaded.begin(), &block);
    return block.handle;
}

// Memory that runs out before the block goes leaves it loaded where it was, whole.
void unload_block(screen_rec& block) {
    Blocks& loaded = store().loaded;
    const auto place = std::ranges::find(loaded, &block);
    const auto index = place - loaded.begin();
    const bool was_loaded = place != loaded.end();
    if (was_loaded) loaded.erase(place);
    ldb_entries_changed();
    const ScopedValue unseen(display_hook, nullptr);
    try {
        scr_destroy_screen(block);
    } catch (const std::exception&) {
        // Within the room that the block took, so this needs no memory.
        if (was_loaded) loaded.insert(loaded.begin() + index, &block);
        ldb_entries_changed();
        throw;
    }
}

void unload_present_blocks() {
    while (!store().loaded.empty()) unload_block(*store().loaded.front());
}

int activate(int handle) { return sm_ldb_h_state_set(handle, LDB_ACTIVE, 1) < 0 ? -1 : 0; }

int load_library(std::string_view name) {
    const int number = sm_l_open(std::string(name).c_str());
    const Library* library = lib_find_by_number(number);
    if (!library) return -1;

    int result = 0;
    for (const std::string& member : lib_member_names(*library, FileKind::screen)) {
        if (activate(load_block([&] { return sm_l_window(number, member.c_str(), 0, 0); })) != 0) result = -1;
    }
    return result;
}

// The first block that qualifies, counted from the start or from the one after `previous`.
template <typename Predicate>
int next_handle(const screen_rec* previous, Predicate qualifies) {
    const Blocks& blocks = store().loaded;
    const auto start = previous ? std::find(blocks.begin(), blocks.end(), previous) + 1 : blocks.begin();
    const auto found = std::find_if(start, blocks.end(), [&](const screen_rec* block) { return qualifies(*block); });
    return found == blocks.end() ? -1 : (*found)->handle;
}

bool is_active(const screen_rec& block) { return block.has(ScreenFlag::ldb_active); }
bool is_inactive(const screen_rec& block) { return !is_active(block); }

int next_handle_after(int handle, bool (*qualifies)(const screen_rec&)) {
    const screen_rec* previous = ldb_find_block(handle);
    return previous ? next_handle(previous, qualifies) : -1;
}

std::optional<ScreenFlag> flag_of_state(int state) {
    if (state == LDB_ACTIVE) return ScreenFlag::ldb_active;
    if (state == LDB_READ_ONLY) return ScreenFlag::ldb_read_only;
    return std::nullopt;
}

bool is_linkable(const screen_rec* screen) {
    return screen && !screen->has({ScreenFlag::local_data_block, ScreenFlag::internal}) && !ldb_link_switch &&
           store().enabled && rt_busy_flags.empty();
}

}  // namespace

field_rec* ldb_find_entry(std::string_view name) {
    if (!store().enabled || name.empty()) return nullptr;
    for (const screen_rec* block : store().loaded) {
        if (field_rec* entry = is_active(*block) ? fld_find_record_by_name(*block, name) : nullptr) return entry;
    }
    return nullptr;
}

field_rec* ldb_field_entry(field_rec& field) {
    if (store().loaded.empty() || !is_linkable(field.owner)) return nullptr;
    if (field.ldb_change_count != store().change_count) {
        field.ldb_entry = ldb_find_entry(field.object_name());
        field.ldb_change_count = store().change_count;
    }
    return field.ldb_entry;
}

field_rec* ldb_pending_entry(field_rec& field) {
    const screen_rec* screen = field.owner;
    if (!screen || !screen->flags.has_all({ScreenFlag::entry_pending, ScreenFlag::entered})) return nullptr;
    field_rec* entry = ldb_field_entry(field);
    const bool keeps_initial_data =
        entry && screen->has(ScreenFlag::newly_read) && ref_num_occurrences(*ref_from_field(*entry)) == 0;
    return keeps_initial_data ? nullptr : entry;
}

field_rec* ldb_writable_entry(field_rec& field) {
    // The initial data of a screen that is being read is not a new value.
    const screen_rec* screen = field.owner;
    if (!screen || (screen->has(ScreenFlag::newly_read) && !screen->has(ScreenFlag::entered))) return nullptr;
    field_rec* entry = ldb_field_entry(field);
    return entry && !entry->owner->has(ScreenFlag::ldb_read_only) ? entry : nullptr;
}

void ldb_reset_field_link(field_rec& field) {
    field.ldb_entry = nullptr;
    field.ldb_change_count = 0;
    if (field.owner && field.owner->has(ScreenFlag::local_data_block)) ldb_entries_changed();
}

void ldb_entries_changed() {
    ++store().change_count;
    ++name_meanings_changed;
}

std::vector<screen_rec*> ldb_loaded_blocks() { return store().loaded; }

screen_rec* ldb_find_block(std::string_view name) {
    return ldb_find_block(
        next_handle(nullptr, [&](const screen_rec& block) { return ref_screen_is_named(block, name); }));
}

screen_rec* ldb_find_block(int handle) {
    const Blocks& blocks = store().loaded;
    const auto found =
        std::find_if(blocks.begin(), blocks.end(), [&](const screen_rec* block) { return block->handle == handle; });
    return found == blocks.end() ? nullptr : *found;
}

void ldb_unload_all() {
    while (sm_ldb_pop() >= 0) {
    }
    unload_present_blocks();
}

}  // namespace kov

using namespace kov;

int sm_ldb_init(void) try {
    trace(LdbTrace::init);
    ldb_unload_all();
    const std::string libraries = string_option(SO_LDBLIBNAME);
    const std::string names = string_option(SO_LDBNAME);
    const int from_libraries = rt_for_each_list_item(libraries, load_library);
    const int by_name = rt_for_each_list_item(
        names, [](std::string_view name) { return activate(sm_ldb_load(std::string(name).c_str())); });
    return std::min(from_libraries, by_name);
}
KOV_BOUNDARY(-1)

int sm_ldb_load(const char* name) try {
    if (trim(text_view(name)).empty()) return -1;
    return load_block([&] { return win_open_by_name(name, {0, 0}); });
}
KOV_BOUNDARY(-1)

int sm_ldb_unload(const char* name) try {
    if (!sm_ldb_is_loaded(name)) return -1;
    while (screen_rec* block = ldb_find_block(text_view(name))) unload_block(*block);
    return 0;
}
KOV_BOUNDARY(-1)

int sm_ldb_h_unload(int handle) try {
    screen_rec* block = ldb_find_block(handle);
    if (block) unload_block(*block);
    return block ? 0 : -1;
}
KOV_BOUNDARY(-1)

int sm_ldb_is_loaded(const char* name) try { return ldb_find_block(text_view(name)) != nullptr; }
KOV_BOUNDARY(-1)

int sm_ldb_push(void) try {
    store().set_aside.push_back(std::exchange(store().loaded, {}));
    ldb_entries_changed();
    return static_cast<int>(store().set_aside.size());
}
KOV_BOUNDARY(-1)

int sm_ldb_pop(void) try {
    if (store().set_aside.empty()) return -1;
    unload_present_blocks();
    store().loaded = std::move(store().set_aside.back());
    store().set_aside.pop_back();
    ldb_entries_changed();
    return static_cast<int>(store().set_aside.size());
}
KOV_BOUNDARY(-1)

int sm_ldb_handle(const char* name) try {
    const screen_rec* block = ldb_find_block(text_view(name));
    return block ? block->handle : -1;
}
KOV_BOUNDARY(-1)

int sm_ldb_next_handle(int handle) try {
    const screen_rec* previous = ldb_find_block(handle);
    if (!previous) return -1;
    return next_handle(previous, [&](const screen_rec& block) { return ref_screen_is_named(block, previous->name); });
}
KOV_BOUNDARY(-1)

int sm_ldb_get_active(void) try { return next_handle(nullptr, is_active); }
KOV_BOUNDARY(-1)
int sm_ldb_get_next_active(int handle) try { return next_handle_after(handle, is_active); }
KOV_BOUNDARY(-1)
int sm_ldb_get_inactive(void) try { return next_handle(nullptr, is_inactive); }
KOV_BOUNDARY(-1)
int sm_ldb_get_next_inactive(int handle) try { return next_handle_after(handle, is_inactive); }
KOV_BOUNDARY(-1)

char* sm_ldb_name(int handle) try {
    const screen_rec* block = ldb_find_block(handle);
    return block ? lent_text(block->name) : nullptr;
}
KOV_BOUNDARY({})

int sm_ldb_state_get(const char* name, int state) try { return sm_ldb_h_state_get(sm_ldb_handle(name), state); }
KOV_BOUNDARY(-1)

int sm_ldb_h_state_get(int handle, int state) try {
    const screen_rec* block = ldb_find_block(handle);
    const auto flag = flag_of_state(state);
    return block && flag ? block->has(*flag) : -1;
}
KOV_BOUNDARY(-1)

int sm_ldb_state_set(const char* name, int state, int value) try {
    return sm_ldb_h_state_set(sm_ldb_handle(name), state, value);
}
KOV_BOUNDARY(-1)

int sm_ldb_h_state_set(int handle, int state, int value) try {
    const int old = sm_ldb_h_state_get(handle, state);
    if (old < 0) return -1;
    ldb_find_block(handle)->flags.set(*flag_of_state(state), value != 0);
    ldb_entries_changed();
    return old == (value != 0);
}
KOV_BOUNDARY(-1)

int sm_dd_able(int on) try {
    ++name_meanings_changed;
    return std::exchange(store().enabled, on != 0);
}
KOV_BOUNDARY(-1)
