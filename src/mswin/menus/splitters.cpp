// Describes the interface's splitters to the splitter library.
#include "px/forms/splitters.h"

#include <vector>

#include "menus/splitters/splitter.h"
#include "mswin/context.h"
#include "mswin/menus/install.h"
#include "mswin/menus/service_table.h"
#include "mswin/screens/screen_window.h"
#include "mswin/shell_hooks.h"
#include "px/forms/form.h"
#include "px/opcodes.h"

namespace kov {
namespace {

constexpr runtime_service_table* services = &mw_service_table;

// The `extension` of a px_splitter_rec, which owns it.
struct Description : SplitterWidget {
    std::vector<PaneElement> elements;
};

Description* description_of(const px_splitter_rec* record) {
    return record ? static_cast<Description*>(record->extension) : nullptr;
}

Description* description_of(const splitter_rec& splitter) {
    return description_of(attr_find<px_splitter_rec>(splitter));
}

PaneElement* element_of(const pane_rec* pane) {
    Description* owner = pane ? description_of(*pane->splitter) : nullptr;
    return owner ? &owner->panes[pane->row * owner->columns + pane->column] : nullptr;
}

int create_extension(px_splitter_rec& record) {
    splitter_rec& splitter = *record.splitter;
    auto* description = new Description{{.object = &splitter,
                                         .screen = record.form->screen,
                                         .form = record.form,
                                         .form_window = mw_object_window(*record.form->screen),
                                         .rows = splitter.rows,
                                         .columns = splitter.columns,
                                         .outer_pane = element_of(splitter.parent_pane)},
                                        {}};
    description->elements.assign(splitter.panes.size(), {description});
    description->panes = description->elements.data();
    record.extension = description;
    return sm_PxMwSplitterCreateExt(description, services);
}

void destroy_extension(px_splitter_rec& record) {
    const std::unique_ptr<Description> description(description_of(&record));
    record.extension = nullptr;
    if (description) sm_PxMwSplitterDestroyExt(description.get());
}

void destroy_window(int form_closing, px_splitter_rec& record) {
    if (record.extension) sm_PxMwSplitterDestroy(form_closing, description_of(&record));
    if (form_closing) destroy_extension(record);
}

int locate_object(object_rec& object) {
    PaneRequest request{.object = &object, .screen = object.owner};
    request.splitter = static_cast<SplitterWidget*>(mw_splitter_attribute(object.owner, KOVMFC_ATTRIBUTE_SPLITTER));
    return sm_PxMwSplitterGetPane(&request, services);
}

void register_classes() {
    mw_service_table_update_context();
    sm_PxMwRegisterSplitter(mw_context().instance, services);
}

}  // namespace

// The run-time edits no screens, so it has neither of the editor's attributes.
void* mw_splitter_attribute(void* owner, int attribute) {
    if (attribute != KOVMFC_ATTRIBUTE_PANE && attribute != KOVMFC_ATTRIBUTE_SPLITTER) return nullptr;
    const auto* screen = static_cast<const screen_rec*>(owner);
    if (!screen) return nullptr;
    if (attribute == KOVMFC_ATTRIBUTE_PANE) {
        const pane_link_rec* link = attr_find<pane_link_rec>(*screen);
        return link ? element_of(link->pane) : nullptr;
    }
    const std::vector<splitter_rec*> splitters = splitters_of(*screen);
    return splitters.empty() ? nullptr : static_cast<SplitterWidget*>(description_of(*splitters.front()));
}

void mw_install_splitters() {
    HandlerTable& table = mw_handlers();
    table.on<create_extension>(PX_OP_SPLITTER_CREATE_EXT);
    table.on<destroy_extension>(PX_OP_SPLITTER_DESTROY_EXT);
    table.on<[](px_splitter_rec& r) { return sm_PxMwSplitterCreate(description_of(&r)); }>(PX_OP_SPLITTER_CREATE);
    table.on<destroy_window>(PX_OP_SPLITTER_DESTROY);
    table.on<locate_object>(PX_OP_SPLITTER_GET_PANE);
    table.on<[](px_form_rec& form) { return sm_PxMwSplitterRecalcLayout(form.screen, services); }>(
        PX_OP_SPLITTER_RECALC);
    table.on<[](px_splitter_rec& r) { return sm_PxMwSplitterGetSizes(description_of(&r)); }>(PX_OP_SPLITTER_GET_SIZES);
    table.on<[](px_splitter_rec& r) { return sm_PxMwSplitterSetSizes(description_of(&r)); }>(PX_OP_SPLITTER_SET_SIZES);
    mw_hooks.pane_window_create = [](mw_screen_window_rec& record, HWND& outer) {
        return sm_PxMwSplitterCreateFIP(record.form->screen, &outer, services);
    };
    mw_hooks.pane_window_destroy = [](mw_screen_window_rec& record) {
        return sm_PxMwSplitterDestroyFIP(record.window) != 0;
    };
    mw_at_stage(ShellStage::register_classes, register_classes);
}

}  // namespace kov
