#include "kpl/object_modules.h"

#include <string>

#include <kov/events.h>

#include "kpl/modules/loader.h"
#include "kpl/run/error_report.h"
#include "kpl/run/procedure_call.h"
#include "kpl/trace/kpl_events.h"
#include "objects/screen.h"

namespace kov {
namespace {

bool has_module(const object_rec& object) { return object.items.has(ItemCode::kpl_source); }

// Showing an error runs application code, so the object may be gone when the result is null.
std::shared_ptr<kpl_module_rec> load_module_of(const object_rec& object, std::string_view name) {
    LoadResult result = kpl_load_items(name, object.items);
    if (!result.module) report_call_error(result.error, result.culprit, ErrorAudience::user);
    return std::move(result.module);
}

int run_module_of(const object_rec& object, std::span<const std::string> arguments, CallContext context) {
    const bool named = !object.object_name().empty() || !object.owner;
    const std::shared_ptr<kpl_module_rec> module =
        load_module_of(object, named ? object.object_name() : object.owner->name);
    return module ? run_entry_code(module, arguments, context) : -1;
}

}  // namespace

void kpl_run_screen_module(screen_rec& screen) {
    kpl_detach_screen_module(screen);
    if (!has_module(screen)) return;
    trace(KplTrace::screen_info, &screen);
    trace(KplTrace::screen_module, &screen);

    const std::shared_ptr<kpl_module_rec> module = load_module_of(screen, screen.name);
    if (!module) return;
    screen.kpl_module = module;
    ++kpl_modules_changed;
    const std::string arguments[] = {screen.name, std::to_string(K_ENTRY)};
    run_entry_code(module, arguments);
}

void kpl_detach_screen_module(screen_rec& screen) {
    screen.kpl_module.reset();
    ++kpl_modules_changed;
}

int kpl_run_item_module(const field_rec& owner, int field, std::string_view contents, int occurrence, int event_flags) {
    if (!has_module(owner)) return 0;
    trace(KplTrace::field_info, nullptr, field);
    trace(KplTrace::field_module);
    const std::string arguments[] = {std::to_string(field), std::string(contents), std::to_string(occurrence),
                                     std::to_string(event_flags)};
    return run_module_of(owner, arguments, {{field, occurrence}, event_flags});
}

int kpl_run_item_module(const box_rec& grid, int field, int occurrence, int event_flags) {
    if (!has_module(grid)) return 0;
    trace(KplTrace::grid_info);
    trace(KplTrace::grid_module, &grid);
    const std::string arguments[] = {std::to_string(field), std::to_string(occurrence), std::to_string(event_flags)};
    return run_module_of(grid, arguments, {{field, occurrence}, event_flags});
}

}  // namespace kov
