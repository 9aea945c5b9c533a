// The server: other programs read, watch and write the fields of our open screens and send us commands.
#include <algorithm>
#include <ranges>
#include <utility>

#include <kov/dialogue.h>
#include <kov/messages.h>
#include <kov/screens.h>

#include "com/dde/dde_state.h"
#include "com/dde_data.h"
#include "fields/globals.h"
#include "fields/reference.h"
#include "kpl/run/application_code.h"
#include "menus/arrays/scroll_rec.h"
#include "mswin/boundary.h"
#include "mswin/context.h"
#include "objects/field.h"
#include "px/fields/field.h"
#include "px/input/queue.h"
#include "runtime/boundary.h"
#include "runtime/file_name.h"
#include "runtime/messages.h"
#include "runtime/qz/search.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "screen/keys/key_reader.h"
#include "screen/messages/message_display.h"
#include "screen/windows/screen_hold.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

const HDDEDATA acknowledged = reinterpret_cast<HDDEDATA>(DDE_FACK);

// A change being posted. The management library asks for its data within the call, naming its own handles, whose
// texts need no round trip to the system to be read.
struct Posting {
    HSZ topic = nullptr;
    HSZ item = nullptr;
    std::string topic_name;
    std::string item_name;
};
const Posting* posting = nullptr;

HSZ posted_name(DdeState& state, std::string_view name) {
    DdeString& handle = state.posted_names[std::string(name)];
    if (!handle.get()) handle = DdeString(state.instance, name);
    return handle.get();
}

// A topic that begins with "&" names a window to open; a second "&" opens it as a sibling.
std::string_view topic_name_of(std::string_view topic) {
    for (int skipped = 0; skipped < 2 && topic.starts_with('&'); ++skipped) topic.remove_prefix(1);
    return topic;
}

bool names_screen(const screen_rec& screen, std::string_view name) {
    return equals_caseless(base_name(screen.name), name);
}

// The topmost open screen of that name, its window selected; while something holds the screens, as they stand.
screen_rec* select_topic(std::string_view name) {
    std::vector<screen_rec*> screens = win_open_screens();
    for (screen_rec* screen : std::views::reverse(screens)) {
        if (!names_screen(*screen, name)) continue;
        if (ScreenHold::any()) return screen;
        const ScreenHandle handle = screen->handle;
        win_select_screen(*screen);
        return find_screen(handle);
    }
    return nullptr;
}

DdeServerConversation* find_conversation(DdeState& state, HCONV conversation) {
    for (DdeServerConversation& served : state.server_conversations) {
        if (served.conversation == conversation) return &served;
    }
    return nullptr;
}

// Whether a screen of that name can be read. A topic that names none is refused without the message that opening it
// would show while the client waits.
bool screen_exists(std::string_view name) {
    const std::string_view file = name.substr(0, name.find_first_of(" ("));
    return !file.empty() && static_cast<bool>(qz_find_open(file, FileKind::screen));
}

bool accept_connect(DdeState& state, HSZ topic, HSZ service, bool same_instance) {
    if (same_instance || state.server_off || !topic || editor_test_mode ||
        DdeCmpStringHandles(service, state.service.get()) != 0) {
        return false;
    }
    const std::string text = dde_string_text(state.instance, topic);
    const std::string_view name = topic_name_of(text);
    const screen_rec* found = select_topic(name);
    // No screen is brought up or opened while a dialog is up or another program is called, our own connects
    // included: the code that waits there goes on with its screens once it is answered, and a screen over them or in
    // their place would take that work. A conversation on a screen that is open is taken all the same.
    const bool held = ScreenHold::any();
    const auto may_open = [&] { return !held && screen_exists(name); };
    if (text.starts_with('&')) return may_open() && sm_jwindow(text.c_str()) == 0;
    if (found && (held || current_screen == found)) return true;
    return may_open() && sm_r_form(text.c_str()) == 0;
}

void confirm(DdeState& state, HCONV conversation, HSZ topic) {
    std::string text = dde_string_text(state.instance, topic);
    std::string name(topic_name_of(text));
    state.server_conversations.push_front({conversation, std::move(text), std::move(name), {}});
}

std::vector<DdeAdviseLoop>::iterator find_loop(DdeServerConversation& served, std::string_view item, UINT format) {
    return std::ranges::find_if(served.advise_loops, [&](const DdeAdviseLoop& loop) {
        return loop.format == format && equals_caseless(loop.item, item);
    });
}

bool start_advise(DdeState& state, HCONV conversation, HSZ item, UINT format) {
    if (format != CF_TEXT && format != state.xltable_format) return false;
    // An unknown conversation is answered as a known one would be.
    DdeServerConversation* served = find_conversation(state, conversation);
    if (!served) return true;
    std::string text = dde_string_text(state.instance, item);
    if (find_loop(*served, text, format) == served->advise_loops.end())
        served->advise_loops.insert(served->advise_loops.begin(), {std::move(text), format});
    return true;
}

void stop_advise(DdeState& state, HCONV conversation, HSZ item, UINT format) {
    DdeServerConversation* served = find_conversation(state, conversation);
    if (!served) return;
    const auto found = find_loop(*served, dde_string_text(state.instance, item), format);
    if (found != served->advise_loops.end()) served->advise_loops.erase(found);
}

// Whether a client keeps an advise loop on the field of a screen of that name.
bool is_watched(const DdeState& state, std::string_view topic_name, std::string_view item) {
    return std::ranges::any_of(state.server_conversations, [&](const DdeServerConversation& served) {
        return equals_caseless(served.topic_name, topic_name) &&
               std::ranges::any_of(served.advise_loops,
                                   [&](const DdeAdviseLoop& loop) { return equals_caseless(loop.item, item); });
    });
}

// The occurrences that a partner is given: every one, but of a field without a limit only those up to the last that
// holds data, since such a field has room for more than could ever be sent.
int served_occurrences(const reference_rec& field) {
    const int maximum = ref_max_occurrences(field);
    return maximum == unlimited_occurrences ? ref_num_occurrences(field) : maximum;
}

// The texts of every occurrence of the item on the topic's screen; nothing, after a message, when either is not found.
std::optional<std::vector<std::string>> occurrence_texts(std::string_view topic_name, const std::string& item) {
    screen_rec* screen =
        current_screen && names_screen(*current_screen, topic_name) ? current_screen : select_topic(topic_name);
    if (!screen) {
        msg_show_quietly("Can not find the requested topic on the form stack!");
        return std::nullopt;
    }
    const CurrentScreenScope scope(*screen);
    std::optional<reference_rec> field = ref_resolve_on_screen(*screen, item);
    if (!field || !field->field) return std::nullopt;
    const int count = served_occurrences(*field);
    // A field without a limit that holds nothing gives no occurrence, which is an answer all the same.
    if (count < 1 && ref_max_occurrences(*field) != unlimited_occurrences) return std::nullopt;
    if (field->field->data_length() <= 0) {
        msg_show_quietly("Invalid field information for this item!");
        return std::nullopt;
    }
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(count));
    for (int occurrence = 1; occurrence <= count; ++occurrence) {
        if (!ref_seek_occurrence(*field, occurrence)) {
            msg_show_quietly(sm_msg_get(SM_FNUM));
            return std::nullopt;
        }
        texts.push_back(ref_get_text(*field));
    }
    return texts;
}

HDDEDATA item_data(DdeState& state, HSZ topic, HSZ item, UINT format) {
    if (format != CF_TEXT && format != state.xltable_format) return nullptr;
    const bool posted = posting && topic == posting->topic && item == posting->item;
    const std::string topic_text = posted ? posting->topic_name : dde_string_text(state.instance, topic);
    const std::string item_text = posted ? posting->item_name : dde_string_text(state.instance, item);
    const std::optional<std::vector<std::string>> texts = occurrence_texts(topic_name_of(topic_text), item_text);
    if (!texts) return nullptr;
    std::string bytes = format == CF_TEXT ? dde_text_of(*texts) : dde_xltable_of(*texts);
    HDDEDATA data = DdeCreateDataHandle(state.instance, reinterpret_cast<BYTE*>(bytes.data()),
                                        static_cast<DWORD>(bytes.size()), 0, item, format, 0);
    if (!data) msg_show_quietly(sm_msg_get(SM_MALLOC));
    return data;
}

constexpr UINT held_commands_period = 50;  // milliseconds

// A command is taken only to be read next, by a loop that waits for input and runs it. A dialog that waits for its
// answer reads the keys, and would take a command's packet for one of them; so would one that the application's code
// opens, or its own loop that reads keys, while that code runs (a command before, or a function that an event ran) and
// is not waiting in a dialogue loop. Input that waits to be read first may end the loop (a key that the
// user typed at a report's viewer) or open such a dialog.
bool command_must_wait() {
    return ScreenHold::any() || !px_inq_empty() || key_next_waiting() != 0 || ApplicationCodeRuns::now();
}

HDDEDATA take_command(HDDEDATA data) {
    const std::string bytes = dde_data_bytes(data);
    px_pkt_ctrl_string(std::string_view(bytes).substr(0, bytes.find('\0')));
    return acknowledged;
}

// Lets the oldest held conversation hand its next transaction again, once commands may run; a conversation that has
// none left waiting is let go for good.
void CALLBACK let_held_command_go(HWND, UINT, UINT_PTR id, DWORD) try {
    mw_within_boundary([id] {
        DdeState* state = dde_state_of_timer(&DdeState::held_commands_timer, id);
        if (!state || command_must_wait()) return;
        if (!state->held_commands.empty()) {
            HCONV conversation = state->held_commands.front();
            if (DdeEnableCallback(state->instance, conversation, EC_QUERYWAITING)) {
                const ScopedValue letting_go(state->letting_go, conversation);
                DdeEnableCallback(state->instance, conversation, EC_ENABLEONE);
                return;
            }
            state->held_commands.pop_front();
            DdeEnableCallback(state->instance, conversation, EC_ENABLEALL);
        }
        // Enabling runs the callback, which may have ended DDE.
        DdeState* now = dde_state();
        if (now && now->held_commands.empty()) KillTimer(nullptr, std::exchange(now->held_commands_timer, 0));
    });
}
KOV_BOUNDARY_VOID

// A command that must wait is not answered until it is taken: its conversation is held back, and the management
// library hands the command again once it is let go. So the partner waits, as for any slow server, and is never told
// that a command was taken that then never runs, as when the program ends first. Held commands are taken in the
// order they came on their conversation, a conversation's all before the next one's, each of them: a partner whose
// time-out passed is told by its own library, and nothing that reaches us tells the same command sent again as a retry
// apart from one sent again on purpose.
HDDEDATA execute(DdeState& state, HCONV conversation, HDDEDATA data) {
    if (!data || DdeGetData(data, nullptr, 0, 0) == 0) return DDE_FNOTPROCESSED;
    if (state.letting_go == conversation) return take_command(data);
    if (!command_must_wait() && state.held_commands.empty()) return take_command(data);
    if (std::ranges::find(state.held_commands, conversation) == state.held_commands.end())
        state.held_commands.push_back(conversation);
    if (!state.held_commands_timer)
        state.held_commands_timer = SetTimer(nullptr, 0, held_commands_period, let_held_command_go);
    return CBR_BLOCK;
}

// A poke names its screen in full, as it was opened. It is acknowledged only when the field took the data.
HDDEDATA poke(DdeState& state, HSZ topic, HSZ item, HDDEDATA data) {
    const std::string topic_text = dde_string_text(state.instance, topic);
    const std::string item_text = dde_string_text(state.instance, item);
    for (screen_rec* screen : win_open_screens()) {
        if (!equals_caseless(screen->name, topic_text)) continue;
        const std::optional<reference_rec> field = ref_resolve_on_screen(*screen, item_text);
        if (!field || !field->field) return DDE_FNOTPROCESSED;
        return dde_put_field_data(dde_data_bytes(data), item_text, screen->handle) ? acknowledged : DDE_FNOTPROCESSED;
    }
    return DDE_FNOTPROCESSED;
}

}  // namespace

HDDEDATA dde_server_transaction(UINT type, UINT format, HCONV conversation, HSZ topic, HSZ item, HDDEDATA data,
                                ULONG_PTR /*data1*/, ULONG_PTR data2) {
    DdeState* state = dde_state();
    if (!state) return nullptr;
    switch (type) {
        case XTYP_CONNECT: return reinterpret_cast<HDDEDATA>(accept_connect(*state, topic, item, data2 != 0));
        case XTYP_CONNECT_CONFIRM: confirm(*state, conversation, topic); return nullptr;
        case XTYP_ADVSTART: return reinterpret_cast<HDDEDATA>(start_advise(*state, conversation, item, format));
        case XTYP_ADVSTOP: stop_advise(*state, conversation, item, format); return nullptr;
        case XTYP_REQUEST:
        case XTYP_ADVREQ: return item_data(*state, topic, item, format);
        case XTYP_EXECUTE: return execute(*state, conversation, data);
        case XTYP_POKE: return poke(*state, topic, item, data);
        default: return nullptr;
    }
}

bool dde_post_advise(std::string_view screen_name, std::string_view field_name) {
    DdeState* state = dde_state();
    if (!state || screen_name.empty() || field_name.empty()) return false;
    // Only loops that a client started can be served; most changes are to fields that no client watches.
    const std::string_view topic_name = base_name(screen_name);
    if (!is_watched(*state, topic_name, field_name)) return false;
    const Posting change{posted_name(*state, topic_name), posted_name(*state, field_name), std::string(topic_name),
                         std::string(field_name)};
    const ScopedValue posting_now(posting, &change);
    return DdePostAdvise(state->instance, change.topic, change.item) != 0;
}

void dde_post_window_change(screen_rec& screen, field_rec& field, int shown_occurrence) {
    DdeState* state = dde_state();
    const std::string_view name = field.object_name();
    if (!state || name.empty()) return;
    if (!is_watched(*state, base_name(screen.name), name)) {
        // A change that no loop watches is not among what was posted: the next watcher must get the field anew.
        if (!state->posted_texts.empty()) state->posted_texts.erase(dde_field_key(screen, field));
        return;
    }
    // What a loop was sent is unknown until the field is first posted: a field that empties must be posted too.
    const auto [posted, first] = state->posted_texts.try_emplace(dde_field_key(screen, field));
    std::vector<std::string> texts;
    {
        const CurrentScreenScope scope(screen);
        std::optional<reference_rec> reference = ref_from_field(field);
        const int count = reference ? served_occurrences(*reference) : 0;
        // A window that shows one occurrence as the loops were last sent it, of a field that has as many as then,
        // brings nothing new: every other occurrence that changes is posted by its own window or, when none shows it,
        // by the timer of unshown changes. So scrolling a long list, or showing rows of a list just posted, costs
        // nothing like reading all of it again.
        const std::vector<std::string>& sent = posted->second;
        const auto sent_as_is = [&] {
            if (shown_occurrence > count) return true;
            return ref_seek_occurrence(*reference, shown_occurrence) &&
                   ref_get_text(*reference) == sent[static_cast<std::size_t>(shown_occurrence - 1)];
        };
        if (!first && shown_occurrence > 0 && std::cmp_equal(sent.size(), count) && sent_as_is()) return;
        for (int occurrence = 1; occurrence <= count && ref_seek_occurrence(*reference, occurrence); ++occurrence)
            texts.push_back(ref_get_text(*reference));
    }
    if (!first && texts == posted->second) return;
    posted->second = std::move(texts);
    dde_post_advise(screen.name, name);
}

void dde_forget_posted_texts(ScreenHandle screen) {
    if (DdeState* state = dde_state())
        std::erase_if(state->posted_texts, [&](const auto& posted) { return posted.first.screen == screen; });
}

namespace {

void CALLBACK post_unshown_changes(HWND, UINT, UINT_PTR id, DWORD) try {
    mw_within_boundary([id] {
        // Posting runs other programs' requests, which may close screens or bring more changes.
        for (const DdeFieldKey& key : dde_take_work_of_run(&DdeState::unshown_timer, &DdeState::unshown_changes, id)) {
            screen_rec* screen = find_screen(key.screen);
            field_rec* field = object_cast<field_rec>(obj_from_id(key.field));
            if (screen && field && field->owner == screen && dde_state()) dde_post_window_change(*screen, *field);
        }
    });
}
KOV_BOUNDARY_VOID

}  // namespace

void dde_settle_change(const DdeFieldKey& key) {
    DdeState* state = dde_state();
    if (!state) return;
    if (std::ranges::find(state->unshown_changes, key) == state->unshown_changes.end())
        state->unshown_changes.push_back(key);
    // Timer messages come once the messages that wait are taken, after the screen has shown what it changed.
    dde_run_soon(*state, &DdeState::unshown_timer, post_unshown_changes);
}

bool dde_field_has_window(const field_rec& field) {
    const px_field_rec* record = px_field_rec_of_field(&field.first());
    return record && record->wdata;
}

void dde_hold_change(const DdeFieldKey& key) {
    DdeState* state = dde_state();
    if (state && std::ranges::find(state->held_changes, key) == state->held_changes.end())
        state->held_changes.push_back(key);
}

void dde_note_unshown_change(field_rec& field) {
    DdeState* state = dde_state();
    auto* screen = static_cast<screen_rec*>(field.owner);
    const std::string_view name = field.object_name();
    if (!state || !screen || name.empty()) return;
    if (!is_watched(*state, base_name(screen->name), name)) {
        if (!state->posted_texts.empty()) state->posted_texts.erase(dde_field_key(*screen, field));
        return;
    }
    // Told before the change is made, and inside the application's own work: posted later, like incoming data.
    const DdeFieldKey key = dde_field_key(*screen, field);
    dde_field_has_window(field) ? dde_settle_change(key) : dde_hold_change(key);
}

void dde_post_held_change(screen_rec& screen, field_rec& field) {
    DdeState* state = dde_state();
    if (!state || state->held_changes.empty()) return;
    // Those of screens that have closed, or of fields deleted, are posted by nothing.
    std::erase_if(state->held_changes,
                  [](const DdeFieldKey& key) { return !find_screen(key.screen) || !obj_from_id(key.field); });
    const auto held = std::ranges::find(state->held_changes, dde_field_key(screen, field));
    if (held == state->held_changes.end()) return;
    state->held_changes.erase(held);
    dde_post_window_change(screen, field);
}

bool dde_topic_closed(std::string_view screen_name) {
    DdeState* state = dde_state();
    if (!state) return false;
    const std::string_view name = base_name(screen_name);
    const bool watched = std::ranges::any_of(state->server_conversations, [&](const DdeServerConversation& served) {
        return !served.advise_loops.empty() && equals_caseless(served.topic_name, name);
    });
    if (!watched || editor_test_mode) return watched;
    // A client that watches the screen keeps the focus from us; take it back so that the user can go on.
    HWND active = GetForegroundWindow();
    if (active && GetWindowThreadProcessId(active, nullptr) != GetCurrentThreadId()) {
        HWND frame = mw_context().frame_wnd;
        SetActiveWindow(frame);
        SetCapture(frame);
        ReleaseCapture();
    }
    return true;
}

}  // namespace kov
