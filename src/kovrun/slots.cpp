#include "kovrun/slots.h"

#include <algorithm>

#include "com/activex/properties.h"
#include "com/engine/automation.h"
#include "com/engine/records_win32.h"
#include "com/interface.h"
#include "com/mail/mail_functions.h"
#include "com/mail/mail_settings.h"
#include "dm/data/binding.h"
#include "dm/data/targets.h"
#include "dm/libraries/services.h"
#include "dm/statements/runner.h"
#include "fields/colon_expansion.h"
#include "kpl/statement_hooks.h"
#include "kpl/trace/messenger.h"
#include "menus/splitters/splitter_hook.h"
#include "mswin/clipboard/clipboard.h"
#include "mswin/menus/service_table.h"
#include "mswin/shell_hooks.h"
#include "objects/chart_hook.h"
#include "objects/com_hook.h"
#include "objects/java_hook.h"
#include "objects/properties.h"
#include "objects/report_hook.h"
#include "px/fields/field_changes.h"
#include "px/widgets/chart.h"
#include "runtime/display_hook.h"
#include "runtime/messages.h"
#include "runtime/os_win32_calls.h"
#include "runtime/platform_hook.h"
#include "runtime/qz/libraries.h"
#include "runtime/run_mode.h"
#include "rw/gui_hooks.h"
#include "rw/pictures/pictures.h"
#include "rw/viewer/graphic_presenter.h"
#include "rw/viewer/viewer_seam.h"
#include "rw_windows/printer_calls.h"
#include "screen/mouse/mouse_hook.h"
#include "screen/windows/extension_hooks.h"
#include "tm/events.h"
#include "tm/notifications.h"
#include "tm/state.h"
#include "widgets/fields/widget_hooks.h"

namespace kov {
namespace {

template <typename Slots>
bool all_filled(const Slots& slots) {
    return std::ranges::all_of(slots, [](const auto& slot) { return static_cast<bool>(slot); });
}

#define KOV_SLOT(slot) ProgramSlot{#slot, [] { return static_cast<bool>(slot); }},
#define KOV_SLOTS(slots) ProgramSlot{#slots, [] { return all_filled(slots); }},
constexpr ProgramSlot program_slots[] = {
#include "kovrun/slots.inc"
};
#undef KOV_SLOTS
#undef KOV_SLOT

}  // namespace

std::span<const ProgramSlot> app_program_slots() { return program_slots; }

}  // namespace kov
