// Starting and stopping the program's DDE instance, and the callback through which the management library reaches it.
#include <memory>

#include <kov/dde.h>

#include "com/dde/dde_client.h"
#include "com/dde/dde_state.h"
#include "com/dde/install.h"
#include "fields/globals.h"
#include "kpl/functions/rows.h"
#include "mswin/boundary.h"
#include "mswin/context.h"
#include "mswin/ini.h"
#include "mswin/shell_hooks.h"
#include "objects/names.h"
#include "objects/screen.h"
#include "px/fields/field.h"
#include "px/fields/field_changes.h"
#include "runtime/boundary.h"
#include "runtime/file_name.h"
#include "runtime/format.h"
#include "runtime/memory.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "screen/messages/message_display.h"
#include "screen/windows/window_stack.h"
#include "widgets/fields/widget_hooks.h"

namespace kov {
namespace {

constexpr const char* ini_dde = "Corvane Dde";
constexpr const char* server_switch = "DdeServer";
constexpr const char* client_switch = "DdeClient";

// Shut-down runs from atexit, after static destruction.
std::unique_ptr<DdeState>& running_state() { return immortal<std::unique_ptr<DdeState>>(); }

int callbacks_running = 0;

ScreenHandle top_screen() { return stack_top ? stack_top->handle : no_screen_handle; }

// A partner's conversation brings a screen up or opens one from inside a message that it sends, and the wait for
// input does not return for a sent message: woken, it brings the windows in line with the screens, or the window of
// the screen that the user now addresses would stay where it was, under the others.
class WakeWaitOnNewTop {
public:
    WakeWaitOnNewTop() = default;
    WakeWaitOnNewTop(const WakeWaitOnNewTop&) = delete;
    WakeWaitOnNewTop& operator=(const WakeWaitOnNewTop&) = delete;
    ~WakeWaitOnNewTop() {
        if (top_screen() != top_) PostMessageA(nullptr, WM_NULL, 0, 0);
    }

private:
    ScreenHandle top_ = top_screen();
};

HDDEDATA CALLBACK dde_callback(UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                               ULONG_PTR data1, ULONG_PTR data2) try {
    const ScopedValue running(callbacks_running, callbacks_running + 1);
    const WakeWaitOnNewTop wake;
    return mw_within_boundary([&]() -> HDDEDATA {
        switch (type) {
            case XTYP_ADVDATA: return dde_client_data(conversation, hsz2, data);
            case XTYP_XACT_COMPLETE:
                dde_client_transaction_done(conversation, static_cast<DWORD>(data1), hsz2, data);
                return nullptr;
            case XTYP_DISCONNECT: {
                DdeState* state = dde_state();
                if (state) {
                    std::erase_if(state->server_conversations,
                                  [&](const auto& c) { return c.conversation == conversation; });
                    std::erase(state->held_commands, conversation);
                }
                dde_client_conversation_ended(conversation);
                return nullptr;
            }
            default: return dde_server_transaction(type, format, conversation, hsz1, hsz2, data, data1, data2);
        }
    });
}
KOV_BOUNDARY(nullptr)

bool is_off(const char* key) { return equals_caseless(mw_ini_get(ini_dde, key, "On"), "Off"); }

// "screen!field" = "service|topic!item"
void load_links(DdeState& state) {
    for (const std::string& key : mw_ini_keys(ini_dde)) {
        if (equals_caseless(key, server_switch) || equals_caseless(key, client_switch)) continue;
        const std::string value = mw_ini_get(ini_dde, key.c_str());
        const std::size_t bar = value.find('|');
        const std::size_t bang = value.find('!', bar == std::string::npos ? 0 : bar);
        if (bar == std::string::npos || bang == std::string::npos) continue;
        state.ini_links[key] = {value.substr(0, bar), value.substr(bar + 1, bang - bar - 1), value.substr(bang + 1)};
    }
}

void dde_init() {
    auto state = std::make_unique<DdeState>();
    if (DdeInitializeA(&state->instance, dde_callback, APPCMD_FILTERINITS, 0) != DMLERR_NO_ERROR) return;
    state->service_name = mw_ini_base_name();
    state->service = DdeString(state->instance, state->service_name);
    DdeNameService(state->instance, state->service.get(), nullptr, DNS_REGISTER);
    state->xltable_format = RegisterClipboardFormatA("XLTABLE");
    RegisterClipboardFormatA("Link");
    state->server_off = is_off(server_switch);
    state->client_off = is_off(client_switch);
    load_links(*state);
    dde_client_start(*state);
    running_state() = std::move(state);
}

void dde_shutdown() {
    std::unique_ptr<DdeState> state = std::move(running_state());
    if (!state) return;
    dde_client_shutdown(*state);
    DdeNameService(state->instance, state->service.get(), nullptr, DNS_UNREGISTER);
    const DWORD instance = state->instance;
    state->service = DdeString();
    state->posted_names.clear();
    DdeUninitialize(instance);
}

// The field of a window record, when it is a field of a screen.
struct WindowField {
    screen_rec* screen = nullptr;
    field_rec* field = nullptr;
    bool first = false;  // the window of the field's first element
};

WindowField window_field(mw_window_rec& record) {
    if (!record.field) return {};
    element_rec& element = record.field->element();
    field_rec& field = element.field ? *element.field : record.field->field();
    screen_rec* screen = static_cast<screen_rec*>(field.owner);
    if (!screen) return {};
    return {screen, &field, element.is_first()};
}

void field_window_opened(mw_window_rec& record) {
    const WindowField found = window_field(record);
    if (!found.first) return;
    dde_post_held_change(*found.screen, *found.field);
    if (!found.field->object_name().empty()) dde_client_link_from_ini(*found.screen, *found.field);
}

// A field's link lasts while its screen is open: a window made again for a new style or place goes on showing the
// item. When the screen closes, the links of all its fields end, of deleted ones too.
void field_window_closing(mw_window_rec& record, bool form_closing) {
    const WindowField found = window_field(record);
    if (!found.first || !form_closing) return;
    dde_client_screen_closing(found.screen->handle);
    dde_forget_posted_texts(found.screen->handle);
}

void field_text_changed(mw_window_rec& record, int occurrence) {
    const WindowField found = window_field(record);
    if (found.field) dde_post_window_change(*found.screen, *found.field, occurrence);
}

// The field of that name on the lowest open screen of the current screen's name.
struct LinkedField {
    screen_rec* screen = nullptr;
    field_rec* field = nullptr;
};

LinkedField find_field(std::string_view name) {
    if (editor_test_mode || !current_screen) return {};
    const std::string screen_name = current_screen->name;
    for (screen_rec* screen : win_open_screens()) {
        if (!equals_caseless(screen->name, screen_name)) continue;
        field_rec* field = fld_find_record_by_name(*screen, name);
        if (field && field->object_name() == name) return {screen, field};
        return {};
    }
    return {};
}

int connect(const char* service, const char* topic, const char* item, const char* field_name, DdeLinkType type) {
    const std::string name(text_view(field_name));
    const LinkedField found = find_field(name);
    if (!found.field || !dde_state()) return 0;
    const DdeFieldLink link{
        {std::string(text_view(service)), std::string(text_view(topic)), std::string(text_view(item))}, type};
    return dde_client_link_start(dde_field_key(*found.screen, *found.field), link, false);
}

// The clipboard's link, bound to the field and remembered for the next time its window is made.
bool start_pasted_link(field_rec& field, const DdeLink& link, DdeLinkType type) {
    screen_rec* screen = static_cast<screen_rec*>(field.owner);
    if (!screen) return false;
    return dde_client_link_start(dde_field_key(*screen, field), {link, type}, true);
}

int paste(const char* field_name, DdeLinkType type) {
    const std::string name(text_view(field_name));
    // Read first: reading the clipboard may take in other programs' messages, and a DDE conversation taken in there may
    // replace the current screen.
    const std::optional<DdeLink> link = mw_clip_get_link();
    const LinkedField found = find_field(name);
    if (!link || !found.field || !dde_state()) return 0;
    const std::string key = format_text("%s!%s", base_name(found.screen->name), name);
    if (mw_dde_paste_link(*found.field, name, *link, type) < 0) return 0;
    if (DdeState* state = dde_state()) state->ini_links[key] = *link;
    return 1;
}

}  // namespace

DdeState* dde_state() { return running_state().get(); }

DdeState* dde_state_of_timer(UINT_PTR DdeState::*timer, UINT_PTR id) {
    DdeState* state = dde_state();
    if (state && state->*timer == id) return state;
    KillTimer(nullptr, id);
    return nullptr;
}

void dde_run_soon(DdeState& state, UINT_PTR DdeState::*timer, TIMERPROC run) {
    if (!(state.*timer)) state.*timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, run);
}

DdeState* dde_state_of_run(UINT_PTR DdeState::*timer, UINT_PTR id) {
    DdeState* state = dde_state_of_timer(timer, id);
    if (state) KillTimer(nullptr, std::exchange(state->*timer, 0));
    return state;
}

bool dde_callback_running() { return callbacks_running > 0; }

void dde_install() {
    mw_at_stage(ShellStage::register_classes, dde_init);
    mw_at_stage(ShellStage::closed, dde_shutdown);
    wc_hooks.field_window_opened = field_window_opened;
    wc_hooks.field_window_closing = field_window_closing;
    wc_hooks.field_text_changed = field_text_changed;
    px_unshown_text_hook = dde_note_unshown_change;
    mw_hooks.screen_window_destroyed = [](const std::string& name) { dde_topic_closed(name); };
    dde_link_start_hook = start_pasted_link;
    install_kpl_functions({
        KPL_FUNCTION(sm_dde_client_connect_cold, "(s,s,s,s)"),
        KPL_FUNCTION(sm_dde_client_connect_hot, "(s,s,s,s)"),
        KPL_FUNCTION(sm_dde_client_connect_warm, "(s,s,s,s)"),
        KPL_FUNCTION(sm_dde_client_disconnect, "(s,s,s,s)"),
        KPL_FUNCTION(sm_dde_client_off, "()"),
        KPL_FUNCTION(sm_dde_client_on, "()"),
        KPL_FUNCTION(sm_dde_client_paste_link_cold, "(s)"),
        KPL_FUNCTION(sm_dde_client_paste_link_hot, "(s)"),
        KPL_FUNCTION(sm_dde_client_paste_link_warm, "(s)"),
        KPL_FUNCTION(sm_dde_client_request, "(s,s,s,s)"),
        KPL_FUNCTION(sm_dde_execute, "(s,s,s)"),
        KPL_FUNCTION(sm_dde_poke, "(s,s,s,s)"),
        KPL_FUNCTION(sm_dde_server_off, "()"),
        KPL_FUNCTION(sm_dde_server_on, "()"),
    });
}

}  // namespace kov

using namespace kov;

int sm_dde_client_connect_hot(const char* service, const char* topic, const char* item, const char* field) try {
    return connect(service, topic, item, field, DdeLinkType::hot);
}
KOV_BOUNDARY(0)

int sm_dde_client_connect_warm(const char* service, const char* topic, const char* item, const char* field) try {
    return connect(service, topic, item, field, DdeLinkType::warm);
}
KOV_BOUNDARY(0)

int sm_dde_client_connect_cold(const char* service, const char* topic, const char* item, const char* field) try {
    return connect(service, topic, item, field, DdeLinkType::cold);
}
KOV_BOUNDARY(0)

int sm_dde_client_disconnect(const char*, const char*, const char*, const char* field) try {
    const LinkedField found = find_field(text_view(field));
    DdeState* state = dde_state();
    if (!found.field) return 0;
    if (state) state->notify = nullptr;
    dde_client_link_end(dde_field_key(*found.screen, *found.field));
    return 1;
}
KOV_BOUNDARY(0)

int sm_dde_client_request(const char* service, const char* topic, const char* item, const char* field) try {
    const std::string name(text_view(field));
    const LinkedField found = find_field(name);
    DdeState* state = dde_state();
    const bool linked = found.field && state && state->field_links.contains(dde_field_key(*found.screen, *found.field));
    if (!linked) {
        if (found.field) msg_show_error("Unknown transaction type!");
        return 0;
    }
    const DdeLink link{std::string(text_view(service)), std::string(text_view(topic)), std::string(text_view(item))};
    return dde_client_request(link, dde_field_key(*found.screen, *found.field));
}
KOV_BOUNDARY(0)

int sm_dde_client_paste_link_hot(const char* field) try { return paste(field, DdeLinkType::hot); }
KOV_BOUNDARY(0)
int sm_dde_client_paste_link_warm(const char* field) try { return paste(field, DdeLinkType::warm); }
KOV_BOUNDARY(0)
int sm_dde_client_paste_link_cold(const char* field) try { return paste(field, DdeLinkType::cold); }
KOV_BOUNDARY(0)

int sm_dde_execute(const char* service, const char* topic, const char* command) try {
    if (text_view(service).empty() || text_view(command).empty()) return 0;
    return dde_client_execute(text_view(service), text_view(topic), text_view(command));
}
KOV_BOUNDARY(0)

int sm_dde_poke(const char* service, const char* topic, const char* item, const char* value) try {
    if (text_view(service).empty() || !value) return 0;
    return dde_client_poke(text_view(service), text_view(topic), text_view(item), text_view(value));
}
KOV_BOUNDARY(0)

namespace {

int set_switch(bool DdeState::*which, bool off) {
    if (DdeState* state = dde_state()) state->*which = off;
    return 0;
}

}  // namespace

int sm_dde_client_off() try { return set_switch(&DdeState::client_off, true); }
KOV_BOUNDARY(0)
int sm_dde_client_on() try { return set_switch(&DdeState::client_off, false); }
KOV_BOUNDARY(0)
int sm_dde_server_off() try { return set_switch(&DdeState::server_off, true); }
KOV_BOUNDARY(0)
int sm_dde_server_on() try { return set_switch(&DdeState::server_off, false); }
KOV_BOUNDARY(0)
