// Building a chain of toolbars tool by tool, and changing its tools.
#include <algorithm>
#include <new>

#include "kovmfc/library.h"
#include "mswin/boundary.h"

namespace kov {

using namespace mfc;

namespace {

SMPxMwToolBar& toolbar_named(ToolbarChain& chain, std::string_view name) {
    if (SMPxMwToolBar* known = chain.find(name)) return *known;
    auto toolbar = std::make_unique<SMPxMwToolBar>(chain.library, name);
    const auto next = std::find_if(chain.toolbars.begin() + 1, chain.toolbars.end(), [&](const auto& other) {
        return comes_before(toolbar->placement(), other->placement());
    });
    return **chain.toolbars.insert(next, std::move(toolbar));
}

// A chain is headed by its unnamed toolbar; a tool given no chain starts one of its own, headed by the toolbar it
// names, which nothing else can reach.
ToolbarChain& start_chain(toolbar_state_rec& library, std::string_view toolbar) {
    ToolbarChain chain(library);
    chain.toolbars.push_back(std::make_unique<SMPxMwToolBar>(library, toolbar));
    return library.chains.emplace_front(std::move(chain));
}

void add_tool(ToolbarChain* chain, const char* toolbar, int position, DWORD command, SMPxMwToolInfo tool,
              const runtime_service_table& table) {
    if (!chain) chain = &start_chain(*table.library, text_of(toolbar));
    tool.item_id = HIWORD(command);
    tool.command = LOWORD(command) ? LOWORD(command) : tool.item_id;
    const auto place = std::clamp<std::ptrdiff_t>(position, 0, std::ssize(chain->tools));
    SMPxMwToolInfo& added =
        **chain->tools.insert(chain->tools.begin() + place, std::make_unique<SMPxMwToolInfo>(std::move(tool)));
    toolbar_named(*chain, text_of(toolbar)).add_tool(added, static_cast<std::size_t>(place));
}

SMPxMwToolInfo* tool_at(const ToolbarChain* chain, int position) {
    const bool exists = chain && position >= 0 && position < std::ssize(chain->tools);
    return exists ? chain->tools[static_cast<std::size_t>(position)].get() : nullptr;
}

std::string for_display(const runtime_service_table& table, const char* text) {
    if (!text) return "";
    const char* shown = table.output_text(KOVMFC_TEXT_FOR_DISPLAY, text);
    if (!shown) throw std::bad_alloc();
    return shown;
}

void set_state(ToolbarChain* chain, int position, bool SMPxMwToolInfo::*state, int on) {
    SMPxMwToolInfo* tool = tool_at(chain, position);
    if (!tool) return;
    tool->*state = on != 0;
    tool->toolbar->show_state(*tool);
}

}  // namespace

ToolbarChain* sm_PxMfcCreateToolBar(runtime_service_table* table) try {
    return mw_within_boundary([&] { return &start_chain(*table->library, ""); }, static_cast<ToolbarChain*>(nullptr));
} catch (...) {
    return {};
}

void sm_PxMfcDestroyToolBar(ToolbarChain* chain) try {
    if (!chain) return;
    toolbar_state_rec& library = chain->library;
    if (library.current == chain) library.current = nullptr;
    library.chains.remove_if([&](const ToolbarChain& other) { return &other == chain; });
} catch (...) {
}

void sm_PxMfcUpdateTooltips(runtime_service_table* table) try {
    if (!table->library) return;
    for (const ToolbarChain& chain : table->library->chains) {
        for (const auto& toolbar : chain.toolbars) toolbar->apply_tooltip_settings();
    }
} catch (...) {
}

void sm_PxMfcCreateTBSeparator(ToolbarChain* chain, const char* toolbar, int position, DWORD command,
                               runtime_service_table* table) try {
    mw_within_boundary([&] { add_tool(chain, toolbar, position, command, {.is_separator = true}, *table); });
} catch (...) {
}

// The control has no picture for a pressed button, so the armed one goes unused.
void sm_PxMfcCreateTBbutton(ToolbarChain* chain, const char* toolbar, int position, int active, int indicator,
                            DWORD command, const char* picture, const char* /*armed_picture*/, const char* hot_picture,
                            const char* inactive_picture, const char* tooltip, const char* label,
                            runtime_service_table* table) try {
    mw_within_boundary([&] {
        add_tool(chain, toolbar, position, command,
                 {.active = active != 0,
                  .checked = indicator != 0,
                  .picture = std::string(text_of(picture)),
                  .hot_picture = std::string(text_of(hot_picture)),
                  .inactive_picture = std::string(text_of(inactive_picture)),
                  .label = for_display(*table, label),
                  .tooltip = for_display(*table, tooltip)},
                 *table);
    });
} catch (...) {
}

// Only its indicator makes a toggle look pressed; a click does not.
void sm_PxMfcCreateTBToggle(ToolbarChain* chain, const char* toolbar, int position, int active, int indicator,
                            DWORD command, const char* picture, const char* armed_picture, const char* hot_picture,
                            const char* inactive_picture, const char* tooltip, const char* label,
                            runtime_service_table* table) try {
    sm_PxMfcCreateTBbutton(chain, toolbar, position, active, indicator, command, picture, armed_picture, hot_picture,
                           inactive_picture, tooltip, label, table);
} catch (...) {
}

void sm_PxMfcDeleteTool(ToolbarChain* chain, int position) try {
    const SMPxMwToolInfo* tool = tool_at(chain, position);
    if (!tool) return;
    tool->toolbar->remove_tool(*tool);
    chain->tools.erase(chain->tools.begin() + position);
} catch (...) {
}

void sm_PxMfcChangeButtonImage(ToolbarChain* chain, int position, const char* picture, const char* /*armed_picture*/,
                               const char* hot_picture, const char* inactive_picture) try {
    mw_within_boundary([&] {
        SMPxMwToolInfo* tool = tool_at(chain, position);
        if (!tool) return;
        if (picture) tool->picture = picture;
        if (hot_picture) tool->hot_picture = hot_picture;
        if (inactive_picture) tool->inactive_picture = inactive_picture;
        if (picture || hot_picture || inactive_picture) tool->toolbar->discard_buttons();
    });
} catch (...) {
}

void sm_PxMfcChangeButtonLabel(ToolbarChain* chain, int position, const char* label) try {
    mw_within_boundary([&] {
        SMPxMwToolInfo* tool = tool_at(chain, position);
        if (!tool || text_of(label).empty()) return;
        tool->label = for_display(chain->library.table, label);
        tool->toolbar->discard_buttons();
    });
} catch (...) {
}

void sm_PxMfcChangeButtonTips(ToolbarChain* chain, int position, const char* tooltip) try {
    mw_within_boundary([&] {
        SMPxMwToolInfo* tool = tool_at(chain, position);
        if (tool && tooltip) tool->tooltip = for_display(chain->library.table, tooltip);
    });
} catch (...) {
}

void sm_PxMfcSetButtonActive(ToolbarChain* chain, int position, int active) try {
    set_state(chain, position, &SMPxMwToolInfo::active, active);
} catch (...) {
}

void sm_PxMfcSetButtonChecked(ToolbarChain* chain, int position, int checked) try {
    set_state(chain, position, &SMPxMwToolInfo::checked, checked);
} catch (...) {
}

}  // namespace kov
