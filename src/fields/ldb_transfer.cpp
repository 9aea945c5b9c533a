// Moving values between the current screen and the local data blocks.
#include <algorithm>
#include <exception>

#include <kov/fields.h>
#include <kov/ldb.h>

#include "fields/arrays.h"
#include "fields/bit_operations.h"
#include "fields/local_data_blocks.h"
#include "fields/put.h"
#include "kpl/trace/trace_hook.h"
#include "objects/names.h"
#include "objects/screen.h"
#include "objects/walks.h"
#include "runtime/boundary.h"
#include "runtime/run_mode.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"

namespace kov {
namespace {

using MaybeReference = std::optional<reference_rec>;

// Whether the entry holds all that it can of the target's data. Copying would then gain nothing, and copying back from
// a smaller entry would lose the rest.
bool is_in_step(const reference_rec& target, const reference_rec& entry) {
    if (target.is_word_wrapped() && entry.is_word_wrapped())
        return ref_get_whole_text(target) == ref_get_whole_text(entry);

    std::vector<std::string> texts = ref_get_all_texts(target);
    texts.resize(std::min(texts.size(), static_cast<std::size_t>(ref_max_occurrences(entry))));
    const std::vector<std::string> kept = ref_get_all_texts(entry);
    return std::equal(texts.begin(), texts.end(), kept.begin(), kept.end(),
                      [&](std::string_view text, std::string_view held) {
                          return trim(text.substr(0, static_cast<std::size_t>(entry.length))) == trim(held);
                      });
}

int fill_from_entry(const reference_rec& target, const reference_rec& entry, bool keep_initial) {
    const ScopedValue unlinked(ldb_link_switch, true);
    if (keep_initial && target.screen()->has(ScreenFlag::newly_read) && ref_num_occurrences(entry) == 0) return 0;
    if (is_in_step(target, entry)) return 0;

    const int result = fld_copy_array(target, entry);
    if (target.is_field()) fld_bitop_target(*target.field, BIT_CLR, N_MDT);
    return result;
}

int store_in_entry(const reference_rec& target, const reference_rec& entry) {
    const ScopedValue unlinked(ldb_link_switch, true);
    if (entry.screen()->has(ScreenFlag::ldb_read_only)) return -1;
    return is_in_step(target, entry) ? 0 : fld_copy_array(entry, target);
}

// Calls `transfer` for each field and group of the current screen that has an entry.
template <typename Transfer>
int transfer_all(Transfer transfer) {
    if (!current_screen) return -1;
    for (field_rec* field : obj_fields_in_order(*current_screen)) {
        if (const field_rec* entry = ldb_field_entry(*field))
            transfer(*ref_from_field(*field), *ref_from_field(*entry));
    }
    if (ldb_link_switch || !rt_busy_flags.empty() || current_screen->has(ScreenFlag::internal)) return 0;
    for (const auto& group : current_screen->groups) {
        if (const field_rec* entry = ldb_find_entry(group->object_name())) {
            transfer(*ref_from_object(group.get()), *ref_from_field(*entry));
        }
    }
    return 0;
}

template <typename Designator>
MaybeReference on_screen(screen_rec* screen, Designator designator, int occurrence = 0) {
    return screen ? ref_resolve_on_screen(*screen, designator, 0, occurrence) : std::nullopt;
}

MaybeReference entry_for(const MaybeReference& target, int handle) {
    if (!target) return std::nullopt;
    return on_screen(ldb_find_block(handle),
                     target->field ? target->field->object_name() : target->group->object_name());
}

int get_one(bool keep_initial, int handle, const MaybeReference& target) {
    const MaybeReference entry = entry_for(target, handle);
    return entry ? fill_from_entry(*target, *entry, keep_initial) : -1;
}

int store_one(int handle, const MaybeReference& target) {
    const MaybeReference entry = entry_for(target, handle);
    return entry ? store_in_entry(*target, *entry) : -1;
}

template <typename Designator>
int put_entry(Designator designator, int occurrence, int handle, const char* text) {
    const MaybeReference entry = on_screen(ldb_find_block(handle), designator, occurrence);
    return entry ? fld_put_ref(*entry, text_view(text)) : -1;
}

}  // namespace

int ldb_get_all(bool keep_initial) {
    trace(LdbTrace::allget);
    if (!current_screen) return -1;
    // While the fields are filled they read and write their own values, not their entries'.
    screen_rec& screen = *current_screen;
    const bool was_pending = screen.has(ScreenFlag::entry_pending);
    screen.flags.clear(ScreenFlag::entry_pending);
    try {
        return transfer_all([&](const reference_rec& target, const reference_rec& entry) {
            fill_from_entry(target, entry, keep_initial);
        });
    } catch (const std::exception&) {
        // Half filled, the screen is still due for its refill.
        screen.flags.set(ScreenFlag::entry_pending, was_pending);
        throw;
    }
}

int ldb_store_all() {
    trace(LdbTrace::lstore);
    return transfer_all([](const reference_rec& target, const reference_rec& entry) {
        if (!target.is_field() || !ldb_pending_entry(*target.field)) store_in_entry(target, entry);
    });
}

}  // namespace kov

using namespace kov;

int sm_allget(int keep_initial) try { return ldb_get_all(keep_initial != 0); }
KOV_BOUNDARY(-1)

int sm_lstore(void) try { return ldb_store_all(); }
KOV_BOUNDARY(-1)

int sm_h_ldb_fld_get(int keep_initial, int handle, int field) try {
    return get_one(keep_initial, handle, ref_resolve(field));
}
KOV_BOUNDARY(-1)
int sm_n_ldb_fld_get(int keep_initial, const char* block, int field) try {
    return sm_h_ldb_fld_get(keep_initial, sm_ldb_handle(block), field);
}
KOV_BOUNDARY(-1)
int sm_h_ldb_n_fld_get(int keep_initial, int handle, const char* field) try {
    return get_one(keep_initial, handle, on_screen(current_screen, text_view(field)));
}
KOV_BOUNDARY(-1)
int sm_n_ldb_n_fld_get(int keep_initial, const char* block, const char* field) try {
    return sm_h_ldb_n_fld_get(keep_initial, sm_ldb_handle(block), field);
}
KOV_BOUNDARY(-1)

int sm_h_ldb_fld_store(int handle, int field) try { return store_one(handle, ref_resolve(field)); }
KOV_BOUNDARY(-1)
int sm_n_ldb_fld_store(const char* block, int field) try { return sm_h_ldb_fld_store(sm_ldb_handle(block), field); }
KOV_BOUNDARY(-1)
int sm_h_ldb_n_fld_store(int handle, const char* field) try {
    return store_one(handle, on_screen(current_screen, text_view(field)));
}
KOV_BOUNDARY(-1)
int sm_n_ldb_n_fld_store(const char* block, const char* field) try {
    return sm_h_ldb_n_fld_store(sm_ldb_handle(block), field);
}
KOV_BOUNDARY(-1)

int sm_ldb_h_putfield(int entry, int handle, const char* text) try { return put_entry(entry, 0, handle, text); }
KOV_BOUNDARY(-1)
int sm_o_ldb_h_putfield(int entry, int occurrence, int handle, const char* text) try {
    return put_entry(entry, occurrence, handle, text);
}
KOV_BOUNDARY(-1)
int sm_n_ldb_h_putfield(const char* entry, int handle, const char* text) try {
    return put_entry(text_view(entry), 0, handle, text);
}
KOV_BOUNDARY(-1)
int sm_i_ldb_h_putfield(const char* entry, int occurrence, int handle, const char* text) try {
    return put_entry(text_view(entry), occurrence, handle, text);
}
KOV_BOUNDARY(-1)
int sm_ldb_putfield(int entry, const char* block, const char* text) try {
    return put_entry(entry, 0, sm_ldb_handle(block), text);
}
KOV_BOUNDARY(-1)
int sm_o_ldb_putfield(int entry, int occurrence, const char* block, const char* text) try {
    return put_entry(entry, occurrence, sm_ldb_handle(block), text);
}
KOV_BOUNDARY(-1)
int sm_n_ldb_putfield(const char* entry, const char* block, const char* text) try {
    return put_entry(text_view(entry), 0, sm_ldb_handle(block), text);
}
KOV_BOUNDARY(-1)
int sm_i_ldb_putfield(const char* entry, int occurrence, const char* block, const char* text) try {
    return put_entry(text_view(entry), occurrence, sm_ldb_handle(block), text);
}
KOV_BOUNDARY(-1)

int sm_n_ldb_h_fldno(const char* entry, int handle) try {
    const screen_rec* block = ldb_find_block(handle);
    const field_rec* found = block ? fld_find_record_by_name(*block, text_view(entry)) : nullptr;
    return found ? found->number() : 0;
}
KOV_BOUNDARY(-1)

int sm_n_ldb_fldno(const char* entry, const char* block) try {
    if (!text_view(block).empty()) return sm_n_ldb_h_fldno(entry, sm_ldb_handle(block));
    const field_rec* found = ldb_find_entry(text_view(entry));
    return found ? found->number() : 0;
}
KOV_BOUNDARY(-1)
