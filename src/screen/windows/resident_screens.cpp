#include "screen/windows/resident_screens.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include <kov/fields.h>
#include <kov/screens.h>
#include <kov/status_line.h>

#include "fields/arrays.h"
#include "fields/bit_operations.h"
#include "menus/arrays/scrolling.h"
#include "objects/screen.h"
#include "objects/walks.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/file_name.h"
#include "runtime/memory.h"
#include "runtime/scope_guard.h"
#include "runtime/setup/setup.h"
#include "runtime/text.h"
#include "screen/file/screen_reader.h"
#include "screen/file/screen_setup.h"
#include "screen/windows/open_options.h"
#include "screen/windows/screen_entry.h"
#include "screen/windows/window_close.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

struct memory_resident_rec {
    std::string name;            // with the default extension
    screen_rec* kept = nullptr;  // owned; null while the screen is open or has not been read
};

using ResidentList = std::vector<memory_resident_rec>;

ResidentList& residents() { return immortal<ResidentList>(); }

std::string normal_name(std::string_view name) { return with_default_extension(name, string_option(SO_FEXTENSION)); }

bool same_screen_name(std::string_view one, std::string_view other) {
    return rt_name_compare(normal_name(one), normal_name(other)) == 0;
}

// Valid until the list changes.
memory_resident_rec* find_normal_entry(std::string_view normal) {
    for (memory_resident_rec& entry : residents()) {
        if (rt_name_compare(entry.name, normal) == 0) return &entry;
    }
    return nullptr;
}

memory_resident_rec* find_entry(std::string_view name) {
    if (residents().empty() || name.empty()) return nullptr;
    return find_normal_entry(normal_name(name));
}

bool is_open(std::string_view name) {
    const std::vector<screen_rec*> open = win_open_screens();
    return std::any_of(open.begin(), open.end(), [&](screen_rec* s) { return same_screen_name(s->name, name); });
}

void drop(std::string_view name) {
    memory_resident_rec* const entry = find_entry(name);
    if (!entry) return;

    screen_rec* const kept = entry->kept;
    residents().erase(residents().begin() + (entry - residents().data()));
    ++scr_resident_names_changed;
    if (kept) scr_free_when_possible(*kept);
}

void reset_fields(screen_rec& screen) {
    for (field_rec* field : obj_fields_in_order(screen)) {
        const int shift_offset = field->first().bits.has(ElementBit::right_justified) ? field->data_length() : 0;
        scrl_set_top_occurrence_in(screen, field->number(), 1, shift_offset);
        if (field->items.has(ItemCode::system_date_format)) {
            fld_clear_ref(ref_from_element(field->first()), ClearScope::this_array);
        }
        fld_bitop_target(*field, BIT_CLR, N_MDT);
        fld_bitop_target(*field, BIT_CLR, N_VALIDED);
    }
}

// A kept record whose open ran out of memory goes back to its entry under `key` with all it held, off the stack, and
// the open fails as one that read the screen would.
void keep_again(screen_rec& screen, std::string_view key) noexcept {
    if (win_stack_number(screen) >= 0) {
        // Its module has run for this opening; the next try goes on with it.
        screen.module_ran_for_next_try = screen.kpl_module != nullptr;
        current_screen = &screen;
        win_put_back_screen(key);
        return;
    }
    screen_rec* replaced = nullptr;
    if (!scr_resident_keep(screen, key, replaced)) replaced = &screen;
    if (replaced) scr_free_when_possible(*replaced);
}

}  // namespace

bool scr_resident_reopen(std::string_view name, OpenPlace place) {
    if (find_entry(name) && place.line < 0 && is_open(name)) {
        // Closing keeps the open screen, which then serves as the new base form.
        const ScopedValue saved_options(win_open_options, {});
        win_close_all();
    }
    memory_resident_rec* const entry = find_entry(name);
    if (!entry || !entry->kept) return false;

    // Taken while memory running out leaves the record where it is: putting it back then needs none.
    const std::string key = entry->name;
    screen_rec& screen = *std::exchange(entry->kept, nullptr);
    try {
        win_open_screen(screen, place, true);
        // Memory that runs out from here on fails the open as a whole, also where a boundary within answered for it.
        const CaughtFailures since_linked;
        const ScreenHandle handle = screen.handle;
        scr_start_widget_timeouts(screen);
        scr_install_screen_menu(screen);
        if (is_current_screen(handle)) scr_screen_entry();
        // Application code that closed it has kept or freed it.
        if (!find_screen(handle)) return true;
        // Only now, so that what the entry function writes does not count as modified.
        reset_fields(screen);
        since_linked.throw_if_any();
    } catch (const std::exception&) {
        const FailureOnItsWay told_by_the_caller;
        const bool made_a_window = win_stack_number(screen) >= 0 && !screen.has(ScreenFlag::base_form);
        scr_open_ran_out_answer = made_a_window ? screen_window_closed : screen_no_memory;
        keep_again(screen, key);
        throw;
    }
    return true;
}

std::optional<std::string> scr_resident_key(const screen_rec& screen) {
    const memory_resident_rec* const entry = find_entry(screen.name);
    return entry ? std::optional(entry->name) : std::nullopt;
}

screen_rec* scr_resident_kept(std::string_view key) {
    const memory_resident_rec* const entry = find_normal_entry(key);
    return entry ? entry->kept : nullptr;
}

bool scr_resident_keep(screen_rec& screen, std::string_view key, screen_rec*& replaced) {
    memory_resident_rec* const entry = find_normal_entry(key);
    if (!entry) return false;
    replaced = std::exchange(entry->kept, &screen);
    return true;
}

void scr_resident_clear() {
    ++scr_resident_names_changed;
    for (const memory_resident_rec& entry : std::exchange(residents(), {})) {
        if (entry.kept) scr_free_when_possible(*entry.kept);
    }
}

}  // namespace kov

using namespace kov;

// A name that memory does not let it register is told, once for all, and the others are registered all the same.
int sm_svscreen(const char* const* names, int count) try {
    const OneReport told_once;
    int result = 0;
    for (int index = 0; names && index < count; ++index) {
        const std::string_view name = text_view(names[index]);
        const bool registered = rt_boundary(false, [name] {
            if (!name.empty() && !find_entry(name)) {
                residents().push_back({normal_name(name)});
                ++scr_resident_names_changed;
            }
            return true;
        });
        if (!registered) result = 1;
    }
    return result;
}
KOV_BOUNDARY(-1)

void sm_unsvscreen(const char* const* names, int count) try {
    for (int index = 0; names && index < count; ++index) drop(text_view(names[index]));
}
KOV_BOUNDARY_VOID

int sm_issv(const char* name) try { return find_entry(text_view(name)) != nullptr; }
KOV_BOUNDARY(-1)

int sm_load_screen(const char* name) try {
    if (find_entry(text_view(name))) return 0;

    if (sm_svscreen(&name, 1) != 0) return -3;
    if (!display_hook || (current_screen && same_screen_name(current_screen->name, text_view(name)))) return 0;

    const std::string wanted(text_view(name));
    const int result = sm_r_at_cur(wanted.c_str());
    if (result != 0 || !current_screen || !same_screen_name(current_screen->name, wanted)) return result;

    const ScreenHandle handle = current_screen->handle;
    if (send_notice(PX_EV_FORM_LOADING, 1, current_screen) == 0) sm_flush();
    // A close that fails (memory ran out) leaves the screen open as any other, drawn again, and the load failed.
    const bool stays_open = is_current_screen(handle) && sm_close_screen() != 0 && find_screen(handle);

    const memory_resident_rec* const entry = find_entry(wanted);
    screen_rec* const loaded = entry && entry->kept ? entry->kept : find_screen(handle);
    if (loaded) send_notice(PX_EV_FORM_LOADING, 0, loaded);
    return stays_open ? -1 : 0;
}
KOV_BOUNDARY(-1)

int sm_unload_screen(const char* name) try {
    drop(text_view(name));
    return 0;
}
KOV_BOUNDARY(-1)
