#include "kpl/functions/registry.h"

#include <algorithm>
#include <array>
#include <exception>
#include <iterator>
#include <optional>
#include <vector>

#include <kov/keys.h>

#include "kpl/functions/argument_mask.h"
#include "runtime/memory.h"
#include "runtime/messages.h"
#include "runtime/text.h"
#include "screen/keys/timers.h"
#include "screen/messages/message_display.h"
#include "screen/mouse/mouse_hook.h"

namespace kov {
namespace {

static_assert(sizeof(void*) != 4 || sizeof(installed_function_rec) == 12);

constexpr int last_kind = KOV_HOOK_WORD_WRAP;

struct FunctionList {
    std::vector<installed_function_rec> rows;
    std::vector<std::string_view> sorted_names;  // of the rows; empty until a lookup has sorted them
};

struct Registry {
    std::array<FunctionList, last_kind + 1> lists;
    std::array<std::optional<installed_function_rec>, last_kind + 1> hooks;
};

FunctionList& list_of(HookKind kind) { return immortal<Registry>().lists.at(static_cast<std::size_t>(kind)); }
std::optional<installed_function_rec>& slot_of(HookKind kind) {
    return immortal<Registry>().hooks.at(static_cast<std::size_t>(kind));
}

bool is_list_kind(int kind) { return kind >= KOV_HOOK_FIRST_LIST && kind <= KOV_HOOK_LAST_LIST; }
bool is_single_kind(int kind) {
    const bool unused = kind > KOV_HOOK_KEY_FILTER && kind < KOV_HOOK_MESSAGE;
    return kind >= KOV_HOOK_STARTUP && kind <= last_kind && !is_list_kind(kind) && !unused;
}
bool is_timer_kind(HookKind kind) { return kind == HookKind::idle_timer || kind == HookKind::periodic_timer; }
bool falls_back_on_prototyped(HookKind kind) {
    return (kind >= HookKind::field && kind <= HookKind::group) || kind == HookKind::grid || kind == HookKind::tab_card;
}

std::string_view name_part(std::string_view text) {
    return {text.begin(), std::ranges::find_if(text, [](char c) { return c == '(' || is_space(c); })};
}
std::string_view name_of(const installed_function_rec& row) { return name_part(text_view(row.name)); }

const installed_function_rec* find_in_list(HookKind kind, std::string_view name) {
    auto& [rows, names] = list_of(kind);
    if (names.size() != rows.size()) {
        std::ranges::stable_sort(rows, {}, name_of);
        for (const installed_function_rec& row : rows) names.push_back(name_of(row));
    }
    // Of rows with one name the latest wins, so that an application can replace a function of ours.
    const auto after = std::ranges::upper_bound(names, name);
    if (after == names.begin() || after[-1] != name) return nullptr;
    return &rows[static_cast<std::size_t>(after - names.begin()) - 1];
}

// A scroll method must answer a test call; one that does not is disabled.
bool scroll_method_works(const installed_function_rec& row) {
    return !row.function || function_as<int(void*, int)>(row.function)(nullptr, 0) != 0;
}

void check_scroll_methods() {
    std::vector<installed_function_rec>& rows = list_of(HookKind::scroll_method).rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (scroll_method_works(rows[i]) || i >= rows.size()) continue;
        rows[i].function = nullptr;
        msg_show_error(msg_format(SM_INSTSCROLL, rows[i].name));
    }
}

void list_changed(HookKind kind) {
    ++installed_functions_changes;
    list_of(kind).sorted_names.clear();
    if (kind == HookKind::scroll_method) check_scroll_methods();
    if (kind == HookKind::idle_timer) key_timers_install(list_of(kind).rows, TimerKind::idle);
    if (kind == HookKind::periodic_timer) key_timers_install(list_of(kind).rows, TimerKind::periodic);
    if (kind == HookKind::mouse_driver && mouse_hook) mouse_hook(MouseRequest::start, nullptr);
}

void hook_changed(HookKind kind) {
    ++installed_functions_changes;
    constexpr int reevaluate = -1;
    if (kind >= HookKind::key_playback && kind <= HookKind::key_filter) sm_keyfilter(reevaluate);

    std::optional<installed_function_rec>& slot = slot_of(kind);
    const bool scrolls = kind == HookKind::default_scroll || kind == HookKind::second_scroll;
    if (scrolls && slot && !scroll_method_works(*slot) && slot) {
        slot->function = nullptr;
        msg_show_error(msg_format(SM_INSTDEFSCRL, slot->name));
    }
}

// `kept` are the rows that stay in front. Either may be a view of the list itself.
void set_list(HookKind kind, std::span<const installed_function_rec> kept,
              std::span<const installed_function_rec> added) {
    std::vector<installed_function_rec> rows(kept.begin(), kept.end());
    for (installed_function_rec row : added) {
        if (!is_timer_kind(kind)) row.argument_mask = kpl_compile_prototype(text_view(row.name));
        if (kind == HookKind::prototyped && row.argument_mask == no_prototype) row.argument_mask = raw_text_prototype;
        rows.push_back(row);
    }
    list_of(kind).rows = std::move(rows);
    list_changed(kind);
}

installed_function_rec* install_list(HookKind kind, const installed_function_rec* rows, int* count) {
    std::vector<installed_function_rec>& list = list_of(kind).rows;
    const int added = count ? *count : 0;
    if (added > 0 && rows) {
        install_functions(kind, {rows, static_cast<std::size_t>(added)});
    } else if (added == 0) {
        std::erase_if(list, [](const installed_function_rec& row) { return row.flags == 0; });
        list_changed(kind);
    }
    if (count) *count = static_cast<int>(list.size());
    return list.empty() ? nullptr : list.data();
}

installed_function_rec* install_single(HookKind kind, const installed_function_rec* row, int* count) {
    static installed_function_rec previous_copy;
    const std::optional<installed_function_rec> previous = slot_of(kind);
    const int given = count ? *count : 1;
    if (given != KOV_INSTALL_QUERY) {
        if (given != 0 && row && (row->name || row->function)) {
            install_single_hook(kind, *row);
        } else {
            remove_single_hook(kind);
        }
    }
    if (count) *count = previous ? 1 : 0;
    return previous ? &(previous_copy = *previous) : nullptr;
}

}  // namespace

void install_functions(HookKind kind, std::span<const installed_function_rec> rows) {
    set_list(kind, list_of(kind).rows, rows);
}

std::span<const installed_function_rec> installed_functions(HookKind kind) { return list_of(kind).rows; }

void replace_functions(HookKind kind, std::span<const installed_function_rec> rows) { set_list(kind, {}, rows); }

FunctionsSetAside::FunctionsSetAside(HookKind kind, const installed_function_rec& own)
    : kind_(kind), saved_(installed_functions(kind).begin(), installed_functions(kind).end()) {
    std::vector<installed_function_rec> kept;
    std::ranges::copy_if(saved_, std::back_inserter(kept),
                         [](const installed_function_rec& row) { return row.flags != 0; });
    kept.push_back(own);
    replace_functions(kind, kept);
}

FunctionsSetAside::~FunctionsSetAside() { replace_functions(kind_, saved_); }

const installed_function_rec* single_hook(HookKind kind) {
    const std::optional<installed_function_rec>& slot = slot_of(kind);
    return slot ? &*slot : nullptr;
}

void install_single_hook(HookKind kind, const installed_function_rec& row) {
    slot_of(kind) = row;
    hook_changed(kind);
}

void remove_single_hook(HookKind kind) {
    slot_of(kind).reset();
    hook_changed(kind);
}

const installed_function_rec* find_installed_row(HookKind kind, std::string_view text) {
    const std::string_view name = name_part(rt_skip_blanks(text));
    if (name.empty() || kind < HookKind::field || kind > HookKind::tab_card) return nullptr;
    const installed_function_rec* row = find_in_list(kind, name);
    return row || !falls_back_on_prototyped(kind) ? row : find_in_list(HookKind::prototyped, name);
}

HookFunction::HookFunction(const installed_function_rec& row)
    : text(text_view(row.name)),
      function(row.function),
      language(row.language),
      flags(Flags<FunctionFlag>::from_bits(row.flags)),
      argument_mask(row.argument_mask) {}

HookFunction kpl_find_installed(HookKind kind, std::string_view text) {
    const installed_function_rec* row = find_installed_row(kind, text);
    HookFunction found = row ? HookFunction(*row) : HookFunction();
    found.text = rt_skip_blanks(text);
    return found;
}

IntFunction* kpl_find_int_function(std::string_view name) {
    const installed_function_rec* row = find_installed_row(HookKind::prototyped, name);
    const bool fits = row && row->language == KOV_LANGUAGE_NATIVE && row->argument_mask == one_integer_prototype &&
                      (row->flags & (KOV_FUNC_TEXT_RESULT | KOV_FUNC_DOUBLE_RESULT)) == 0;
    return fits ? function_as<IntFunction>(row->function) : nullptr;
}

}  // namespace kov

installed_function_rec* sm_install(int kind, const installed_function_rec* rows, int* count) try {
    if (kov::is_list_kind(kind)) return kov::install_list(static_cast<kov::HookKind>(kind), rows, count);
    if (kov::is_single_kind(kind)) return kov::install_single(static_cast<kov::HookKind>(kind), rows, count);
    return nullptr;
} catch (const std::exception&) {
    if (count) *count = -1;
    return nullptr;
}
