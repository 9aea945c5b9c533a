#include "dm/libraries/services.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

#include <kov/characters.h>
#include <kov/fields.h>
#include <kov/inquire.h>

#include "dm/cursor.h"
#include "dm/data/blobs.h"
#include "dm/data/literals.h"
#include "dm/date_record.h"
#include "dm/driver_calls.h"
#include "dm/libraries/shared_library.h"
#include "dm/status/diagnostics.h"
#include "dm/tokens.h"
#include "fields/field_info.h"
#include "fields/numbers.h"
#include "fields/scanning.h"
#include "kpl/functions/registry.h"
#include "objects/application.h"
#include "objects/code_pages.h"
#include "objects/options.h"
#include "runtime/boundary.h"
#include "runtime/messages.h"
#include "runtime/platform_hook.h"
#include "runtime/run_mode.h"
#include "runtime/text.h"

namespace kov {
namespace {

static_assert(sizeof(void*) != 4 || (sizeof(driver_services_vector) == 276 && sizeof(model_services_vector) == 268));
static_assert(sizeof(dm_date_rec) == 36);

constexpr int scratch_half = dm_scratch_size / 2;

// What a service answers when memory runs out inside it: null, nothing or 0 where it has no code for it, else the
// database manager's no-memory code.
template <typename Result>
constexpr auto no_memory_answer() {
    if constexpr (std::is_pointer_v<Result>) {
        return nullptr;
    } else if constexpr (std::is_void_v<Result> || std::is_floating_point_v<Result>) {
        return 0;
    } else {
        return SM_MALLOC;
    }
}

// A library calls the services from its own code, which no exception may run through: a service that runs out of
// memory shows the message and answers `failure` instead.
template <typename Function>
struct ResultOf;
template <typename Result, typename... Parameters>
struct ResultOf<Result (*)(Parameters...)> {
    using type = Result;
};
template <auto service, auto failure = no_memory_answer<typename ResultOf<decltype(service)>::type>()>
constexpr auto guarded = rt_guarded<service, failure>;

char* scratch_start() { return dm_scratch_buffer().data(); }
int scratch_half_size() { return scratch_half; }
void do_nothing() {}

const char* both_cases(char letter) { return scratch_text(std::string{letter, to_upper(letter)}); }

// Runs one of our scanners on a C cursor.
template <typename Scan>
auto scan_at(const char** cursor, Scan scan) {
    std::string_view rest = *cursor;
    const char* const end = *cursor + rest.size();
    const auto result = scan(rest);
    *cursor = end - rest.size();
    return result;
}

int token_keyword(const char** cursor, const dm_keyword* table, int rows) {
    const std::span keywords(table, static_cast<std::size_t>(std::max(rows, 0)));
    return scan_at(cursor, [&](std::string_view& rest) { return dm_token_keyword(rest, keywords).value_or(-1); });
}

const char* token_ident(const char** cursor, int* length) {
    const std::string word = scan_at(cursor, dm_token_ident);
    if (length) *length = static_cast<int>(word.size());
    return scratch_text(word);
}

int scan_word(const char** cursor, char* buffer, int size) {
    const std::span room(buffer, static_cast<std::size_t>(std::max(size, 0)));
    return static_cast<int>(copy_text(room, scan_at(cursor, ref_scan_word)));
}

int text_to_int(const char** cursor, int base) {
    return scan_at(cursor, [base](std::string_view& rest) { return val_text_to_int(rest, base); });
}

char* text_to_lower(char* text) {
    for (char* c = text; c && *c != '\0'; ++c) *c = to_lower(*c);
    return text;
}

int reference_type(const void* reference, int* precision, const char** format) {
    const FieldType type =
        reference ? fld_ftype_ref(*static_cast<const reference_rec*>(reference)) : FieldType{FT_CHAR};
    if (precision) *precision = type.precision;
    if (format) *format = lent_text(type.format);
    return type.code | (type.has_null_text ? FT_HAS_NULL : 0) | (type.word_wrapped ? FT_WORD_WRAP : 0);
}

int bind_values(const char* values) {
    Cursor* const cursor = dm_current_cursor();
    return cursor ? dm_bind_values(*cursor, text_view(values)) : DM_NO_CURSOR;
}

void*& handle_or_own(void** handle) {
    static void* own = nullptr;
    return handle ? *handle : own;
}

void** library_load(const char* path, void** handle) {
    void*& module = handle_or_own(handle) = dm_library_load(text_view(path)).release();
    return module ? &module : nullptr;
}

kov_function library_entry(void** handle, const char* name, const char* path) {
    void* const module = handle_or_own(handle);
    return module ? dm_library_entry(module, text_view(name), text_view(path)) : nullptr;
}

void library_free(void** handle) { LoadedLibrary(std::exchange(handle_or_own(handle), nullptr)).reset(); }

driver_services_vector driver_services = {
    .header = {sizeof(driver_services_vector), DM_SERVICES_VERSION, DM_SERVICES_REVISION},
    .cap_set = guarded<dm_cap_set, 0>,
    .expand_value = guarded<dm_expand_value>,
    .scratch_buffer = guarded<scratch_start>,
    .closing_failed_connection = guarded<+[]() -> int { return dm_closing_failed_connection(); }>,
    .scratch_second_half = guarded<+[] { return scratch_start() + scratch_half; }>,
    .scratch_second_size = guarded<scratch_half_size>,
    .scratch_first_half = guarded<scratch_start>,
    .scratch_first_size = guarded<scratch_half_size>,
    .engine_find = guarded<+[](const char* name) -> engine_rec* { return dm_engine_find(text_view(name)); }>,
    .no_letters = guarded<+[] { return both_cases(msg_cached_letters().no); }>,
    .options = guarded<+[] { return options.data(); }>,
    .yes_letters = guarded<+[] { return both_cases(msg_cached_letters().yes); }>,
    .level_enabled = guarded<+[](int) { return 1; }>,
    .number_text = guarded<dm_number_text>,
    .unused_14 = nullptr,
    .alias_target = guarded<+[](const char* name, int number) -> const char* {
        return lent_text(dm_alias_target(text_view(name), number));
    }>,
    .pinquire = sm_pinquire,
    .engine_note = guarded<dm_engine_note, 0>,
    .to_lower = sm_tolower,
    .text_to_lower = guarded<text_to_lower>,
    .skip_blanks = guarded<+[](const char* text) { return rt_skip_blanks(text); }>,
    .unused_21 = nullptr,
    .ffree = sm_ffree,
    .reference_type = guarded<reference_type, -1>,
    .unused_24 = nullptr,
    .fmalloc = sm_fmalloc,
    .alloc_zeroed = guarded<mem_alloc_zeroed>,
    .cursor_find = guarded<+[](const char* name) -> cursor_rec* { return dm_cursor_find(text_view(name)); }>,
    .n_ww_length = sm_n_ww_length,
    .text_to_utf8 =
        guarded<+[](const char* text) { return allocate_text(xml_to_utf8(text_view(text), prop_app_code_page())); }>,
    .text_from_utf8 =
        guarded<+[](const char* text) { return allocate_text(xml_from_utf8(text_view(text), prop_app_code_page())); }>,
    .main_window_ref = guarded<+[] { return cfg_main_window_ref; }>,
    .cursor_new_named = guarded<+[](const char* name) { return dm_cursor_new_named(text_view(name)); }>,
    .scan_double = guarded<+[](const char** cursor) { return scan_at(cursor, val_scan_double); }>,
    .token_keyword = guarded<token_keyword, -1>,
    .token_ident = guarded<token_ident>,
    .install = sm_install,
    .find_installed = guarded<+[](int kind, const char* name) {
        return find_installed_row(static_cast<HookKind>(kind), text_view(name));
    }>,
    .is_alpha = sm_isalpha,
    .day_number_to_date =
        guarded<+[](int day, dm_date_rec* date) { *date = dm_date_record(val_day_number_to_date(day)); }>,
    .n_ww_read = sm_n_ww_read,
    .compare_caseless = guarded<+[](const char* one, const char* other, int limit) {
        return rt_compare_caseless(text_view(one), text_view(other), limit);
    }>,
    .date_format = guarded<+[](const char* format, const dm_date_rec* date) -> const char* {
        return lent_text(val_date_format(text_view(format), dm_date_time(*date)));
    }>,
    .tp_monitor_text = nullptr,
    .scan_word = guarded<scan_word>,
    .text_to_int = guarded<text_to_int>,
    .copy_text = sm_strdup,
    .connection_find =
        guarded<+[](const char* name) -> connection_rec* { return dm_connection_find(text_view(name)); }>,
    .blob_call_filter = guarded<dm_blob_call_filter>,
    .blob_create_occurrence = guarded<dm_blob_create_occurrence>,
    .blob_buffer = guarded<dm_blob_buffer>,
    .blob_length = guarded<dm_blob_length>,
    .blob_current_rec = guarded<dm_blob_current_rec>,
    .blob_current_occurrence_rec = guarded<dm_blob_current_occurrence_rec>,
    .blob_select = guarded<dm_blob_select>,
    .blob_occurrence = guarded<dm_blob_occurrence>,
    .xa_in_tran = nullptr,
    .bind_values = guarded<bind_values>,
    .idle_58 = guarded<do_nothing>,
    .idle_59 = guarded<do_nothing>,
    .sleep = guarded<rt_sleep>,
    .always_zero = guarded<+[] { return 0; }>,
    .text_to_double = guarded<+[](const char* text) { return text ? std::strtod(text, nullptr) : 0.0; }>,
    .library_load = guarded<library_load>,
    .library_entry = guarded<library_entry>,
    .library_free = guarded<library_free, 0>,
};

model_services_vector model_services = {{sizeof(model_services_vector), DM_SERVICES_VERSION, DM_SERVICES_REVISION}, {}};

}  // namespace

driver_services_vector& dm_driver_services() { return driver_services; }
model_services_vector& dm_model_services() { return model_services; }

}  // namespace kov
