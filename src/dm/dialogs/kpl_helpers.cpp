#include "dm/dialogs/kpl_helpers.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include <kov/dialogs.h>
#include <kov/fio.h>

#include "dm/dialogs/common.h"
#include "dm/dialogs/database_menu.h"
#include "dm/status/outcome.h"
#include "kpl/editor.h"
#include "kpl/functions/rows.h"
#include "runtime/files.h"
#include "runtime/memory.h"
#include "runtime/os.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr int slot_count = 10;
constexpr int line_size = 254;

enum OpenFailure { cannot_open = -1, no_free_slot = -2 };
enum SlotFailure { no_such_slot = -1, slot_is_free = -2, stream_failed = -3 };

std::array<File, slot_count> slots;

int sm_tm_trace(int on) {
    dm_set_transaction_trace(on != 0);
    dm_update_trace_menu(on != 0);
    return 0;
}

int dm_trace(const char* event, const char*, int) {
    if (text_view(event) == "ONENTRY") return 0;
    sm_message_box(std::string(dm_getdbitext()).c_str(), "Transaction Trace", SM_MB_OK, nullptr);
    return 0;
}

const char* dm_filebox(const char* directory, const char* filter, const char* title, int flags) {
    const char* const start = text_view(directory).empty() ? nullptr : directory;
    return lent_text(dm_choose_file(start, filter, title, flags).value_or(""));
}

const char* dm_editor(const char* name) {
    if (edit_file(text_view(name)) != 0) sm_qui_msg("no SMEDITOR env var defined.");
    return "";
}

bool is_open_mode(std::string_view mode) {
    constexpr std::string_view variants[] = {"", "b", "t", "+", "+b", "b+", "+t", "t+"};
    return mode.find_first_of("rwa") == 0 && std::ranges::count(variants, mode.substr(1)) > 0;
}

int dm_kpl_fopen(const char* name, const char* mode) {
    const auto slot = std::ranges::find(slots, File());
    if (slot == slots.end()) return no_free_slot;
    if (is_open_mode(text_view(mode))) *slot = os::open_file(expand_path(text_view(name)), mode);
    return *slot ? static_cast<int>(slot - slots.begin()) : cannot_open;
}

// `action` answers whether it succeeded.
template <typename Action>
int with_file(int slot, Action action) {
    if (slot < 0 || slot >= slot_count) return no_such_slot;
    File& file = slots[static_cast<std::size_t>(slot)];
    if (!file) return slot_is_free;
    return action(file) ? 0 : stream_failed;
}

// A stream is gone even when closing it fails.
int dm_kpl_fclose(int slot) {
    return with_file(slot, [](File& file) { return rt_fclose(std::move(file)) == 0; });
}

int dm_kpl_fputs(int slot, const char* text) {
    const std::string line = std::string(text_view(text)) + '\n';
    return with_file(slot, [&](File& file) { return std::fputs(line.c_str(), file.get()) >= 0; });
}

const char* dm_kpl_fgetline(int slot) {
    char line[line_size];
    const int failure = with_file(slot, [&](File& file) { return std::fgets(line, line_size, file.get()) != nullptr; });
    return failure == 0 ? scratch_text(line) : "";
}

}  // namespace

void dm_install_kpl_helpers() {
    install_kpl_functions({
        KPL_FUNCTION(dm_editor, "(s)"),
        KPL_FUNCTION(dm_filebox, "(s,s,s,i)"),
        KPL_FUNCTION(dm_kpl_fclose, "(i)"),
        KPL_FUNCTION(dm_kpl_fgetline, "(i)"),
        KPL_FUNCTION(dm_kpl_fopen, "(s,s)"),
        KPL_FUNCTION(dm_kpl_fputs, "(i,s)"),
        KPL_FUNCTION_NO_RESULT(dm_trace, "(s,s,i)"),
        KPL_FUNCTION_NO_RESULT(sm_tm_trace, "(i)"),
    });
}

}  // namespace kov
