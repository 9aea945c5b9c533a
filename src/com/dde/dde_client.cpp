#include "com/dde/dde_client.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include <kov/fields.h>
#include <kov/group_occurrences.h>
#include <kov/status_line.h>

#include "com/dde_data.h"
#include "fields/globals.h"
#include "fields/put.h"
#include "fields/reference.h"
#include "mswin/boundary.h"
#include "objects/field.h"
#include "runtime/boundary.h"
#include "runtime/file_name.h"
#include "runtime/format.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "screen/messages/message_display.h"
#include "screen/windows/screen_hold.h"

namespace kov {
namespace {

constexpr DWORD transaction_timeout = 5000;  // milliseconds
constexpr DisplayAttribute notice_attribute = 10;

DdeConversationList* find_list(DdeState& state, std::string_view service, std::string_view topic) {
    for (DdeConversationList& list : state.conversation_lists) {
        if (equals_caseless(list.service, service) && equals_caseless(list.topic, topic)) return &list;
    }
    return nullptr;
}

DdeConversationList* find_list(DdeState& state, int id) {
    for (DdeConversationList& list : state.conversation_lists) {
        if (list.id == id) return &list;
    }
    return nullptr;
}

DdeConversationList* list_of_conversation(DdeState& state, HCONV conversation) {
    for (DdeConversationList& list : state.conversation_lists) {
        if (std::ranges::find(list.servers, conversation) != list.servers.end()) return &list;
    }
    return nullptr;
}

// The list of a conversation whose data is still taken: one of its servers', or one that its server has ended, which
// the data sent before the end may still be on its way from. A live conversation is looked for first: the management
// library may give an ended one's handle to a new conversation.
DdeConversationList* list_taking_data_of(DdeState& state, HCONV conversation) {
    if (DdeConversationList* list = list_of_conversation(state, conversation)) return list;
    for (DdeConversationList& list : state.conversation_lists) {
        if (std::ranges::find(list.ended, conversation) != list.ended.end()) return &list;
    }
    return nullptr;
}

bool expired(DWORD sent_at, DWORD now) { return now - sent_at >= transaction_timeout; }

// A server keeps one advise loop for a conversation, item and format, whose last start decides whether it carries
// data. It carries data while any field linked to the item is hot; warm fields are then told of the data.
std::optional<UINT> advise_transaction(const DdeConversationList& list, std::string_view item) {
    bool warm = false;
    for (const DdeClientLink& link : list.links) {
        if (!equals_caseless(link.item, item)) continue;
        if (link.type == DdeLinkType::hot) return XTYP_ADVSTART;
        warm = warm || link.type == DdeLinkType::warm;
    }
    return warm ? std::optional<UINT>(XTYP_ADVSTART | XTYPF_NODATA) : std::nullopt;
}

// The list's string handle of an item, made on first use.
HSZ item_handle(DdeState& state, DdeConversationList& list, const std::string& item) {
    auto found = list.item_handles.find(item);
    if (found == list.item_handles.end())
        found =
            list.item_handles.emplace(item, DdeItemName{DdeString(state.instance, item), DdeGlobalName(item)}).first;
    return found->second.handle.get();
}

// The text of an item that data arrives for: the name of one of the list's own handles, which needs no round trip to
// the system to be read, or else the handle's own text.
std::string item_text_of(const DdeState& state, const DdeConversationList& list, HSZ item) {
    for (const auto& [text, name] : list.item_handles) {
        if (name.handle.get() == item) return text;
    }
    return dde_string_text(state.instance, item);
}

// Whether the server is still one of the list's; a callback during a transaction may end either.
DdeConversationList* still_serving(DdeState& state, int list_id, HCONV server) {
    DdeConversationList* list = find_list(state, list_id);
    return list && std::ranges::find(list->servers, server) != list->servers.end() ? list : nullptr;
}

bool same_field(const DdeClientLink& a, const DdeClientLink& b) {
    return a.screen == b.screen && a.field == b.field && equals_caseless(a.item, b.item);
}

// The link as the list holds it now, when it still does.
std::optional<DdeClientLink> current_link(const DdeConversationList& list, const DdeClientLink& link) {
    const auto found = std::ranges::find_if(list.links, [&](const DdeClientLink& l) { return same_field(l, link); });
    return found != list.links.end() ? std::optional(*found) : std::nullopt;
}

// The name that the link's field has now; none once the field is gone.
std::optional<std::string> linked_field_name(const DdeClientLink& link) {
    const field_rec* field = object_cast<field_rec>(obj_from_id(link.field));
    if (!field || !field->owner || field->owner->handle != link.screen) return std::nullopt;
    return std::string(field->object_name());
}

DdeStamp new_stamp(DdeState& state) { return ++state.last_stamp; }

// Answers that answer nothing (see DdeAnswering). The management library takes any acknowledgement on a conversation
// for the answer to its open transaction, as far as the item allows, and a request's data for the answer to a request
// of its item, so the program takes each one in first, as the library is given it, and hides from the library those
// that answer nothing open.

void schedule_background(DdeState& state);

constexpr UINT_PTR first_string_atom = 0xC000;
constexpr UINT_PTR last_string_atom = 0xFFFF;

bool is_positive(UINT_PTR status) { return (status & DDE_FACK) != 0; }

// The item that an acknowledgement or data names; none when it names the memory of a command.
std::optional<std::string> named_item(UINT_PTR named) {
    if (named < first_string_atom || named > last_string_atom) return std::nullopt;
    std::array<char, dde_longest_string + 1> text{};
    const UINT length = GlobalGetAtomNameA(static_cast<ATOM>(named), text.data(), static_cast<int>(text.size()));
    if (length == 0) return std::nullopt;
    return std::string(text.data(), length);
}

// What the conversation waits to be answered for: a transaction that waits, or its open one in the background.
std::optional<DdeOpenTransaction> open_transaction(const DdeState& state, HCONV conversation,
                                                   const DdeAnswering& answering) {
    if (answering.waiting) return answering.waiting;
    const auto work = state.background.find(conversation);
    if (work == state.background.end() || !work->second.sent) return std::nullopt;
    const DdeSentTransaction& sent = *work->second.sent;
    const DdePendingKind kind = sent.what.kind;
    DdeOpenTransaction open{kind, kind == DdePendingKind::execute ? std::string() : sent.what.link.item};
    if (kind == DdePendingKind::request) open.into = DdeAnswerTarget{sent.what.link, sent.stamp};
    return open;
}

// What a partner's message says to a transaction of ours.
enum class DdeReply : std::uint8_t { acknowledged, refused, data };

bool can_answer(DdeReply reply, DdePendingKind kind) {
    switch (reply) {
        case DdeReply::acknowledged: return kind != DdePendingKind::request;
        case DdeReply::refused: return true;
        case DdeReply::data: return kind == DdePendingKind::request;
    }
    return false;
}

// Whether a late answer to a transaction of one kind could be taken for the answer to one of the other: a request is
// answered by its data, the others by an acknowledgement. Only a refusal answers both (see refuses_open_transaction).
bool answered_alike(DdePendingKind owed, DdePendingKind next) {
    return (owed == DdePendingKind::request) == (next == DdePendingKind::request);
}

// Takes the reply for the oldest answer owed for its item that it can be; that answer, none when it can be none.
std::optional<DdeOwedAnswer> take_owed_answer(DdeAnswering& answering, const std::string& item, DdeReply reply) {
    const auto [first, last] = answering.owed_answers.equal_range(item);
    const auto owed =
        std::find_if(first, last, [&](const auto& given_up) { return can_answer(reply, given_up.second.kind); });
    if (owed == last) return std::nullopt;
    const DdeOwedAnswer taken = owed->second;
    answering.owed_answers.erase(owed);
    // Data that comes late may be acknowledged once more, as data in time may.
    if (reply == DdeReply::data) answering.answered_requests.insert(item);
    return taken;
}

// What an acknowledgement is that answers nothing the conversation waits for.
enum class DdeStrayAcknowledgement : std::uint8_t {
    none,              // it may answer the open transaction, and is the library's
    late_answer,       // to a transaction given up, or of an item that nothing open names
    request_repeated,  // a request's, after its data
};

// Whether a refusal of the open transaction's item, while an answer of the other kind is owed for that item, is taken
// for the open transaction's. It is either, and the other one's answer, if it comes at all, comes after it. A request
// or a link would otherwise wait out its time-out where its partner refused it at once; taken so, it fails at once,
// and its own answer is owed in its place: data that then comes is still written into the request's field, and a
// loop then accepted is followed (see DdeAnswering). A poke's answer is the result of its call, which cannot be taken
// back once returned, so a poke takes only what can be no other's.
bool refuses_open_transaction(const DdeAnswering& answering, const std::string& item, const DdeOpenTransaction& open) {
    if (open.kind == DdePendingKind::poke || open.kind == DdePendingKind::execute || !equals_caseless(item, open.item))
        return false;
    const auto [first, last] = answering.owed_answers.equal_range(item);
    return std::any_of(first, last, [&](const auto& owed) { return !answered_alike(owed.second.kind, open.kind); });
}

// Takes a refusal so: the oldest answer owed of the other kind is answered or lost, and the open one's is owed.
void owe_in_place_of(DdeAnswering& answering, const std::string& item, const DdeOpenTransaction& open) {
    const auto [first, last] = answering.owed_answers.equal_range(item);
    const auto owed = std::find_if(
        first, last, [&](const auto& given_up) { return !answered_alike(given_up.second.kind, open.kind); });
    if (owed != last) answering.owed_answers.erase(owed);
    answering.owed_answers.emplace(item, DdeOwedAnswer{open.kind, GetTickCount(), open.into});
    if (answering.waiting) answering.waiting->answered = true;
}

// What an acknowledgement of that item is. The answer to a transaction given up comes ahead of any other of its item,
// and tells nothing of the partner's habits. A command's names the command, never an item, and one of another item
// than the open transaction's answers nothing. A request is answered by its data or a refusal, never acknowledged, so a
// positive acknowledgement of an item whose request was answered is that request's late one, unless it can be the
// answer to an advise loop's start or stop or a poke of that item: then it is taken for the late one only once the
// partner has shown that it sends them. What the rules cannot tell is left to the library.
DdeStrayAcknowledgement stray_acknowledgement(DdeState& state, HCONV conversation, DdeAnswering& answering,
                                              UINT_PTR status, const std::string& item) {
    const bool positive = is_positive(status);
    const std::optional<DdeOpenTransaction> open = open_transaction(state, conversation, answering);
    if (!positive && open && refuses_open_transaction(answering, item, *open)) {
        owe_in_place_of(answering, item, *open);
        return DdeStrayAcknowledgement::none;
    }
    if (const std::optional<DdeOwedAnswer> owed =
            take_owed_answer(answering, item, positive ? DdeReply::acknowledged : DdeReply::refused)) {
        if (positive && owed->kind == DdePendingKind::advise_start) answering.unknown_loops.insert(item);
        return DdeStrayAcknowledgement::late_answer;
    }
    auto& answered = answering.answered_requests;
    const auto late = is_positive(status) ? answered.find(item) : answered.end();
    const bool may_be_late = late != answered.end();
    const auto may_answer = [&](const DdeOpenTransaction& open) {
        if (open.kind == DdePendingKind::execute || !equals_caseless(item, open.item)) return false;
        return !may_be_late || (open.kind != DdePendingKind::request && !answering.acknowledges_requests);
    };
    const bool stray = open ? !may_answer(*open) : may_be_late;
    if (stray && may_be_late) {
        answered.erase(late);
        answering.acknowledges_requests = true;
        return DdeStrayAcknowledgement::request_repeated;
    }
    if (stray) return DdeStrayAcknowledgement::late_answer;
    if (answering.waiting) answering.waiting->answered = true;
    return DdeStrayAcknowledgement::none;
}

// Takes in, as its receiver must, an acknowledgement that answers nothing. A request's acknowledgement repeated after
// its data may name the item by the very name that the data carried, which the data's receiver has already given back
// (a management library that repeats it does so): giving it back once more would take the reference that the list's
// own name holds, or a message's on its way, and the partner would then read that message's item as a name that no
// longer exists. So that name is kept; where a partner gave the repetition a reference of its own, the system keeps the
// name until the session ends.
bool took_in_acknowledgement(DdeState& state, HCONV conversation, DdeAnswering& answering, const MSG& message) {
    UINT_PTR status = 0, named = 0;
    if (!UnpackDDElParam(WM_DDE_ACK, message.lParam, &status, &named)) return false;
    const std::optional<std::string> item = named_item(named);
    const DdeStrayAcknowledgement stray =
        item ? stray_acknowledgement(state, conversation, answering, status, *item) : DdeStrayAcknowledgement::none;
    if (stray == DdeStrayAcknowledgement::none) return false;
    FreeDDElParam(WM_DDE_ACK, message.lParam);
    if (stray == DdeStrayAcknowledgement::late_answer) GlobalDeleteAtom(static_cast<ATOM>(named));
    return true;
}

// Acknowledges data taken in, where its partner asks for that, with the name that the data carried.
void acknowledge_data(const MSG& message, UINT_PTR named, bool acknowledge) {
    const LPARAM acknowledgement = acknowledge ? PackDDElParam(WM_DDE_ACK, DDE_FACK, named) : 0;
    if (acknowledge && PostMessageA(reinterpret_cast<HWND>(message.wParam), WM_DDE_ACK,
                                    reinterpret_cast<WPARAM>(message.hwnd), acknowledgement)) {
        return;
    }
    if (acknowledge) FreeDDElParam(WM_DDE_ACK, acknowledgement);
    GlobalDeleteAtom(static_cast<ATOM>(named));
}

// What the memory of a data message holds.
struct DdeDataHead {
    bool response = false;            // it answers a request
    bool release = false;             // its receiver frees it
    bool acknowledge = false;         // its sender asks to be acknowledged
    std::optional<std::string> text;  // every byte after the head, of CF_TEXT data
};

// None when the memory cannot be read.
std::optional<DdeDataHead> read_data_head(HGLOBAL data) {
    const auto* head = data ? static_cast<const DDEDATA*>(GlobalLock(data)) : nullptr;
    if (!head) return std::nullopt;
    DdeDataHead read{head->fResponse != 0, head->fRelease != 0, head->fAckReq != 0};
    const std::size_t size = GlobalSize(data), value_at = offsetof(DDEDATA, Value);
    if (head->cfFormat == CF_TEXT)
        read.text = std::string(reinterpret_cast<const char*>(head->Value), size > value_at ? size - value_at : 0);
    GlobalUnlock(data);
    return read;
}

// Takes in a data message, as its receiver must: the acknowledgement that the partner asks for is sent, and the
// memory freed where it is the receiver's to free.
void take_in_data(const MSG& message, HGLOBAL data, UINT_PTR named, const DdeDataHead& head) {
    FreeDDElParam(WM_DDE_DATA, message.lParam);
    if (head.release) GlobalFree(data);
    acknowledge_data(message, named, head.acknowledge);
}

void CALLBACK write_taken_data(HWND, UINT, UINT_PTR, DWORD);

void write_later(DdeState& state, DdeTakenData taken) {
    state.taken_data.push_back(std::move(taken));
    dde_run_soon(state, &DdeState::taken_data_timer, write_taken_data);
}

// Takes in the data that answers a request given up; its text goes into the request's field where the request ended
// on a refusal that was maybe another's. Data that an advise loop sends is no answer.
bool took_in_late_data(DdeState& state, HCONV conversation, DdeAnswering& answering, const MSG& message) {
    if (answering.owed_answers.empty()) return false;
    UINT_PTR memory = 0, named = 0;
    if (!UnpackDDElParam(WM_DDE_DATA, message.lParam, &memory, &named)) return false;
    const std::optional<std::string> item = named_item(named);
    const auto data = reinterpret_cast<HGLOBAL>(memory);
    const std::optional<DdeDataHead> head = read_data_head(data);
    if (!item || !head || !head->response) return false;
    const std::optional<DdeOwedAnswer> owed = take_owed_answer(answering, *item, DdeReply::data);
    if (!owed) return false;
    take_in_data(message, data, named, *head);
    if (owed->into && head->text) write_later(state, {conversation, *item, head->text, owed->into});
    return true;
}

// Takes in what an advise loop unknown to the management library sends (see DdeAnswering), as the library would: the
// text of the data, or none from a loop that only tells of changes.
bool took_in_loop_data(DdeState& state, HCONV conversation, const DdeAnswering& answering, const MSG& message) {
    if (answering.unknown_loops.empty()) return false;
    UINT_PTR memory = 0, named = 0;
    if (!UnpackDDElParam(WM_DDE_DATA, message.lParam, &memory, &named)) return false;
    const std::optional<std::string> item = named_item(named);
    if (!item || !answering.unknown_loops.contains(*item)) return false;
    const auto data = reinterpret_cast<HGLOBAL>(memory);
    const std::optional<DdeDataHead> head = data ? read_data_head(data) : DdeDataHead{};
    if (!head || (data && (head->response || !head->text))) return false;
    take_in_data(message, data, named, *head);
    write_later(state, {.conversation = conversation, .item = *item, .data = head->text, .arrived = new_stamp(state)});
    return true;
}

// The library is given an empty message in place of one taken in. Background work that waited for the answer goes on.
void take_in_if_stray(MSG& message) {
    DdeState* state = dde_state();
    if (!state) return;
    for (auto& [conversation, answering] : state->answering) {
        if (answering.window != message.hwnd) continue;
        const bool taken = message.message == WM_DDE_ACK
                               ? took_in_acknowledgement(*state, conversation, answering, message)
                               : took_in_late_data(*state, conversation, answering, message) ||
                                     took_in_loop_data(*state, conversation, answering, message);
        if (!taken) return;
        message =
            MSG{.hwnd = nullptr, .message = WM_NULL, .wParam = 0, .lParam = 0, .time = message.time, .pt = message.pt};
        if (state->background.contains(conversation)) schedule_background(*state);
        return;
    }
}

void forget_gone_partners(DdeState& state, DdeConversationList& list, bool tell);

void CALLBACK look_for_ended_conversations(HWND, UINT, UINT_PTR id, DWORD) try {
    mw_within_boundary([id] {
        DdeState* state = dde_state_of_run(&DdeState::ended_conversations_timer, id);
        if (!state) return;
        std::vector<int> ids;
        for (const DdeConversationList& list : state->conversation_lists) ids.push_back(list.id);
        for (const int list_id : ids) {
            DdeState* now = dde_state();
            if (DdeConversationList* list = now ? find_list(*now, list_id) : nullptr)
                forget_gone_partners(*now, *list, true);
        }
    });
}
KOV_BOUNDARY_VOID

// A partner's end of a conversation of ours. A management library may take it without telling of it (some do while a
// transaction of ours is open on the conversation), so once it has taken it, the conversations are looked at.
void heard_end(const MSG& message) {
    DdeState* state = dde_state();
    if (!state || state->ended_conversations_timer) return;
    const bool ours = std::ranges::any_of(
        state->answering, [&](const auto& conversation) { return conversation.second.window == message.hwnd; });
    if (ours) dde_run_soon(*state, &DdeState::ended_conversations_timer, look_for_ended_conversations);
}

// Sees every message that the thread takes from its queue, the management library's own waits included.
LRESULT CALLBACK filter_acknowledgements(int code, WPARAM removed, LPARAM message) try {
    auto* taken = reinterpret_cast<MSG*>(message);
    if (code == HC_ACTION && removed == PM_REMOVE && (taken->message == WM_DDE_ACK || taken->message == WM_DDE_DATA))
        take_in_if_stray(*taken);
    if (code == HC_ACTION && removed == PM_REMOVE && taken->message == WM_DDE_TERMINATE) heard_end(*taken);
    return CallNextHookEx(nullptr, code, removed, message);
}
KOV_BOUNDARY(0)

void note_conversation(DdeState& state, HCONV server) {
    CONVINFO info{};
    info.cb = sizeof info;
    // Nothing is kept of an ended conversation that had the handle before.
    state.ended_requests.erase(server);
    if (DdeQueryConvInfo(server, QID_SYNC, &info) && info.hwnd)
        state.answering[server] = DdeAnswering{.window = info.hwnd};
}

DdePendingKind kind_of(UINT type) {
    switch (type & ~static_cast<UINT>(XTYPF_NODATA | XTYPF_ACKREQ)) {
        case XTYP_ADVSTART: return DdePendingKind::advise_start;
        case XTYP_ADVSTOP: return DdePendingKind::advise_stop;
        case XTYP_POKE: return DdePendingKind::poke;
        case XTYP_EXECUTE: return DdePendingKind::execute;
        default: return DdePendingKind::request;
    }
}

DdeAnswering* answering_of(HCONV server) {
    DdeState* state = dde_state();
    if (!state) return nullptr;
    const auto found = state->answering.find(server);
    return found != state->answering.end() ? &found->second : nullptr;
}

// Whether a transaction of ours waits for its answer on the conversation, or for the answers owed ahead of it.
bool waits_for_answer(HCONV server) {
    const DdeAnswering* answering = answering_of(server);
    return answering && (answering->waiting || answering->readying);
}

// A transaction of that item given up before its answer came: its answer may still come.
void note_owed_answer(HCONV server, DdePendingKind kind, const std::string& item) {
    if (kind == DdePendingKind::execute) return;
    if (DdeAnswering* answering = answering_of(server))
        answering->owed_answers.emplace(item, DdeOwedAnswer{kind, GetTickCount()});
}

// How long a transaction of the kind and item is still to wait for the answers owed ahead of it that could be taken
// for its own; none when it need not.
std::optional<DWORD> owed_wait(HCONV server, const std::string& item, DdePendingKind kind) {
    const DdeAnswering* answering = answering_of(server);
    if (!answering) return std::nullopt;
    const DWORD now = GetTickCount();
    std::optional<DWORD> wait;
    const auto [first, last] = answering->owed_answers.equal_range(item);
    for (auto owed = first; owed != last; ++owed) {
        if (answered_alike(owed->second.kind, kind) && !expired(owed->second.given_up_at, now))
            wait = std::max(wait.value_or(0), transaction_timeout - (now - owed->second.given_up_at));
    }
    return wait;
}

// As a transaction of the kind and item goes: what is still owed for the item that could be taken for its answer is
// lost, and so is what is as late as that of the other kind. What is owed of the other kind within that time is still
// taken in as it comes.
void forget_owed_answers(HCONV server, const std::string& item, DdePendingKind kind) {
    DdeAnswering* answering = answering_of(server);
    if (!answering) return;
    const DWORD now = GetTickCount();
    const auto [first, last] = answering->owed_answers.equal_range(item);
    for (auto owed = first; owed != last;) {
        const bool lost = answered_alike(owed->second.kind, kind) || expired(owed->second.given_up_at, now);
        owed = lost ? answering->owed_answers.erase(owed) : std::next(owed);
    }
}

// Writes an answer into the link's field, unless the field has already taken a newer one.
void put_linked_data(std::string_view data, const DdeClientLink& link, DdeStamp stamp) {
    const std::optional<std::string> name = linked_field_name(link);
    DdeState* state = dde_state();
    if (!name || !state) return;
    const DdeFieldKey key{link.screen, link.field};
    if (const auto taken = state->written.find(key); taken != state->written.end() && taken->second > stamp) return;
    if (!dde_put_field_data(data, *name, link.screen)) return;
    // Writing may run code that wrote a newer answer meanwhile, or ended DDE.
    if (DdeState* now = dde_state()) now->written[key] = std::max(now->written[key], stamp);
}

// Background work: the asynchronous transactions of pasted links (see DdeBackground).

void CALLBACK run_background(HWND, UINT, UINT_PTR, DWORD);

// How long the conversation's background work can wait before it goes on.
DWORD background_wait(HCONV server, const DdeBackground& work, DWORD now) {
    if (work.sent) return transaction_timeout - std::min(now - work.sent->sent_at, transaction_timeout);
    // What waits behind a transaction that waits for its answer is sent as that one ends.
    if (waits_for_answer(server)) return transaction_timeout;
    if (work.finished || work.answer || work.waiting.empty()) return 0;
    const DdeQueuedTransaction& next = work.waiting.front();
    return owed_wait(server, next.link.item, next.kind).value_or(0);
}

// A transaction of ours that waits for its answer takes only the messages of DDE while it waits, as the management
// library's own wait does on some systems: no timer comes then. One conversation's background work that can go on
// meanwhile is woken by a message of that range to a window of ours instead, so that it does not wait for another
// conversation's answer. One wake is on its way at a time.
constexpr UINT background_wake = WM_DDE_INITIATE;
// The conversations on which a transaction of ours waits for its answer, or for the work ahead of it, innermost last.
// The wake leaves their own work alone: what waits behind the work that such a transaction waits for goes after it.
std::vector<HCONV> conversations_awaited;
bool wake_posted = false;

void wake_background(const DdeState& state) {
    if (conversations_awaited.empty() || wake_posted || !state.background_window) return;
    wake_posted = PostMessageA(state.background_window.get(), background_wake, 0, 0) != 0;
}

// Runs the timer while there is background work: soon where it can go on, else when the open transaction is due or
// the next may go.
void schedule_background(DdeState& state) {
    if (state.background.empty()) {
        if (state.background_timer) KillTimer(nullptr, std::exchange(state.background_timer, 0));
        return;
    }
    const DWORD now = GetTickCount();
    DWORD wait = transaction_timeout;
    for (const auto& [server, work] : state.background) wait = std::min(wait, background_wait(server, work, now));
    if (wait == 0) wake_background(state);
    // A thread's timer may come back under a new identifier; the old one must not run on.
    const UINT_PTR timer =
        SetTimer(nullptr, state.background_timer, std::max<DWORD>(wait, USER_TIMER_MINIMUM), run_background);
    if (state.background_timer && timer != state.background_timer) KillTimer(nullptr, state.background_timer);
    state.background_timer = timer;
}

// Gives up the conversation's open transaction, and what the library may still hold of one that has ended. Nothing
// else of ours is open on the conversation then, so abandoning all its asynchronous transactions names just those; a
// library that has forgotten them does nothing. Never from the callback that tells of the transaction's end.
void release(DdeState& state, HCONV server, DdeBackground& work) {
    if (!work.sent && !work.finished) return;
    if (work.sent) note_owed_answer(server, work.sent->what.kind, work.sent->what.link.item);
    work.sent.reset();
    work.finished.reset();
    DdeAbandonTransaction(state.instance, server, 0);
}

// As a stop of an item's advise loop goes, or a start of it is accepted, the management library knows of the loop
// again (see DdeAnswering).
void note_loop_known(HCONV server, const std::string& item) {
    if (DdeAnswering* answering = answering_of(server)) answering->unknown_loops.erase(item);
}

bool serves_a_field(DdePendingKind kind) {
    return kind == DdePendingKind::request || kind == DdePendingKind::advise_start;
}

// The waiting transaction as it is to be sent, with its link as the list holds it now; none when its link has ended.
// An advise loop's stop, a poke and a command need no link.
std::optional<DdeQueuedTransaction> still_needed(const DdeConversationList& list, const DdeQueuedTransaction& waiting) {
    if (!serves_a_field(waiting.kind)) return waiting;
    const std::optional<DdeClientLink> link = current_link(list, waiting.link);
    if (!link) return std::nullopt;
    DdeQueuedTransaction now = waiting;
    now.link = *link;
    return now;
}

// What the links of the list need of the item now; none when the transaction would change nothing.
std::optional<UINT> transaction_type(const DdeConversationList& list, const DdeQueuedTransaction& transaction) {
    switch (transaction.kind) {
        case DdePendingKind::request: return XTYP_REQUEST;
        case DdePendingKind::advise_start: return advise_transaction(list, transaction.link.item);
        case DdePendingKind::advise_stop:
            return advise_transaction(list, transaction.link.item) ? std::nullopt : std::optional<UINT>(XTYP_ADVSTOP);
        case DdePendingKind::poke: return XTYP_POKE;
        case DdePendingKind::execute: return XTYP_EXECUTE;
    }
    return std::nullopt;
}

// Sends the transaction without waiting for its answer; its identifier, none when it could not be sent.
std::optional<DWORD> send_asynchronously(DdeState& state, DdeConversationList& list, HCONV server,
                                         const DdeQueuedTransaction& transaction, UINT type) {
    const HSZ item =
        transaction.kind == DdePendingKind::execute ? nullptr : item_handle(state, list, transaction.link.item);
    std::string data = transaction.data;
    DWORD id = 0;
    if (!DdeClientTransaction(data.empty() ? nullptr : reinterpret_cast<BYTE*>(data.data()),
                              static_cast<DWORD>(data.size()), server, item, CF_TEXT, type, TIMEOUT_ASYNC, &id)) {
        return std::nullopt;
    }
    return id;
}

// Whether the conversation's server has ended it unheard: it is then forgotten here, and its end told of.
bool ended_unheard(DdeState& state, HCONV server);

// Sends the next waiting transaction that its link still needs; forgets the conversation's record once it holds
// nothing more. An answer not yet written goes first: the next one's answer would take its place. Nothing goes while a
// transaction waits for its answer on the conversation, nor ahead of the answers owed for its item.
void send_next(DdeState& state, HCONV server) {
    const auto found = state.background.find(server);
    if (found == state.background.end() || waits_for_answer(server)) return;
    DdeBackground& work = found->second;
    while (!work.sent && !work.finished && !work.answer && !work.waiting.empty()) {
        const DdeQueuedTransaction next = work.waiting.front();
        if (owed_wait(server, next.link.item, next.kind) || ended_unheard(state, server)) return;
        forget_owed_answers(server, next.link.item, next.kind);
        work.waiting.pop_front();
        DdeConversationList* list = list_of_conversation(state, server);
        const std::optional<DdeQueuedTransaction> now = list ? still_needed(*list, next) : std::nullopt;
        const std::optional<UINT> type = now ? transaction_type(*list, *now) : std::nullopt;
        if (!type) continue;
        const DdeStamp stamp = new_stamp(state);
        if (now->kind == DdePendingKind::advise_stop) note_loop_known(server, now->link.item);
        if (const std::optional<DWORD> id = send_asynchronously(state, *list, server, *now, *type))
            work.sent = DdeSentTransaction{*id, *now, GetTickCount(), stamp};
    }
    if (!work.sent && !work.finished && !work.answer && work.waiting.empty()) state.background.erase(found);
}

bool is_poke_or_command(const DdeQueuedTransaction& transaction) {
    return transaction.kind == DdePendingKind::poke || transaction.kind == DdePendingKind::execute;
}

// We end the conversation: a poke or a command that waits has already answered that it is on its way, so it goes
// now, after the open transaction and ahead of the end, without waiting for its acknowledgement. What waits for the
// links is given up with them.
void send_pokes_and_commands_before_the_end(DdeState& state, HCONV server, DdeBackground& work) {
    DdeConversationList* list = list_of_conversation(state, server);
    if (!list || std::ranges::none_of(work.waiting, is_poke_or_command)) return;
    release(state, server, work);
    for (const DdeQueuedTransaction& waiting : std::exchange(work.waiting, {})) {
        if (!is_poke_or_command(waiting)) continue;
        if (const std::optional<UINT> type = transaction_type(*list, waiting))
            send_asynchronously(state, *list, server, waiting, *type);
    }
}

// Moves the conversation's background on: an open transaction that is due is given up; once none is open, the last
// is released, its answer written, and the next one sent.
void advance(DdeState& state, HCONV server) {
    const auto found = state.background.find(server);
    if (found == state.background.end()) return;
    DdeBackground& work = found->second;
    if (work.sent && !expired(work.sent->sent_at, GetTickCount())) return;
    release(state, server, work);
    const std::optional<DdeAnswer> answer = std::exchange(work.answer, std::nullopt);
    if (answer) {
        // Writing the field may run code that changes links, and ends this conversation or starts others.
        const DdeConversationList* list = list_of_conversation(state, server);
        if (list && current_link(*list, answer->link)) put_linked_data(answer->data, answer->link, answer->stamp);
    }
    if (DdeState* now = dde_state()) send_next(*now, server);
}

// Moves the background work of every conversation on, but for the conversations in `left`.
void advance_all(DdeState& state, std::span<const HCONV> left = {}) {
    std::vector<HCONV> servers;
    for (const auto& [server, work] : state.background) {
        if (std::ranges::find(left, server) == left.end()) servers.push_back(server);
    }
    for (HCONV server : servers) {
        if (DdeState* now = dde_state()) advance(*now, server);
    }
    if (DdeState* now = dde_state()) schedule_background(*now);
}

void CALLBACK run_background(HWND, UINT, UINT_PTR id, DWORD) try {
    mw_within_boundary([id] {
        if (DdeState* state = dde_state_of_timer(&DdeState::background_timer, id)) advance_all(*state);
    });
}
KOV_BOUNDARY_VOID

// Inside a callback, which may be the one that told of a transaction's end, the work is left to the timer, which comes
// there. What the work itself makes ready waits for the timer too: a wake it posted would come back at once.
LRESULT CALLBACK take_background_wake(HWND window, UINT message, WPARAM wparam, LPARAM lparam) try {
    if (message != background_wake) return DefWindowProcA(window, message, wparam, lparam);
    wake_posted = false;
    mw_within_boundary([] {
        DdeState* state = dde_state();
        if (!state || dde_callback_running()) return;
        const ScopedValue waking(wake_posted, true);
        advance_all(*state, conversations_awaited);
    });
    return 0;
}
KOV_BOUNDARY(0)

constexpr const char* background_window_class = "KovDdeBackground";

OwnWindow make_background_window() {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = take_background_wake;
    window_class.hInstance = instance;
    window_class.lpszClassName = background_window_class;
    RegisterClassA(&window_class);
    return OwnWindow(
        CreateWindowExA(0, background_window_class, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr));
}

void queue_background(DdeState& state, HCONV server, DdeQueuedTransaction transaction) {
    state.background[server].waiting.push_back(std::move(transaction));
    send_next(state, server);
    schedule_background(state);
}

// Lets the management library take the messages of its conversations, for at most that long.
void take_dde_messages(DWORD timeout) {
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, timeout, QS_POSTMESSAGE | QS_SENDMESSAGE) != WAIT_OBJECT_0) return;
    MSG message;
    while (PeekMessageA(&message, nullptr, WM_DDE_FIRST, WM_DDE_LAST, PM_REMOVE)) DispatchMessageA(&message);
}

// Waits so for a conversation of ours; false when it ended meanwhile. The management library does not always tell of
// a partner's end, so it is looked for here, and told of: a wait for an answer that can no longer come ends at once.
bool take_dde_messages_of(HCONV server, DWORD timeout) {
    take_dde_messages(timeout);
    DdeState* state = dde_state();
    return state && list_of_conversation(*state, server) && !ended_unheard(*state, server);
}

// A transaction that waits for its answer waits for the work ahead of it on its conversation (the background's, and
// the answers owed for its item) for at most one time-out from its call, as long as it waits for its own answer.
class DdeWaitBudget {
public:
    DWORD left() const {
        const DWORD spent = GetTickCount() - started_;
        return spent >= transaction_timeout ? 0 : transaction_timeout - spent;
    }

private:
    DWORD started_ = GetTickCount();
};

// Whether the conversation is free for a transaction that waits for its answer.
enum class DdeReadiness : std::uint8_t { free, ended, busy };

// Waits at most `wait`, and no longer than the budget allows.
DdeReadiness wait_within(HCONV server, DWORD wait, const DdeWaitBudget& budget) {
    const DWORD left = budget.left();
    if (left == 0) return DdeReadiness::busy;
    return take_dde_messages_of(server, std::min(wait, left)) ? DdeReadiness::free : DdeReadiness::ended;
}

bool pokes_or_commands_wait(const DdeBackground& work) { return std::ranges::any_of(work.waiting, is_poke_or_command); }

// Makes the conversation free for a transaction that waits for its answer: its open asynchronous transaction is
// waited for, at most until it is due, and released. A poke or a command asked for before it goes before it, and so
// do the transactions ahead of those: each in its turn, its answer written. Busy when that takes longer than the
// budget: what is left goes on in the background. Never inside a callback (see joined_background).
DdeReadiness settle(HCONV server, const DdeWaitBudget& budget) {
    for (;;) {
        DdeState* state = dde_state();
        if (!state || !list_of_conversation(*state, server)) return DdeReadiness::ended;
        const auto found = state->background.find(server);
        if (found == state->background.end()) return DdeReadiness::free;
        DdeBackground& work = found->second;
        if (work.sent && !expired(work.sent->sent_at, GetTickCount())) {
            const DdeReadiness waited =
                wait_within(server, transaction_timeout - (GetTickCount() - work.sent->sent_at), budget);
            if (waited != DdeReadiness::free) return waited;
            continue;
        }
        if (!pokes_or_commands_wait(work)) {
            // Its answer, and the transactions after it, are the timer's.
            release(*state, server, work);
            schedule_background(*state);
            return DdeReadiness::free;
        }
        if (const std::optional<DWORD> owed =
                work.sent || work.finished || work.answer
                    ? std::nullopt
                    : owed_wait(server, work.waiting.front().link.item, work.waiting.front().kind)) {
            const DdeReadiness waited = wait_within(server, *owed, budget);
            if (waited != DdeReadiness::free) return waited;
            continue;
        }
        // Writing an answer may run code that ends the conversation or asks more of it.
        advance(*state, server);
        if (DdeState* now = dde_state()) schedule_background(*now);
    }
}

// A request's late acknowledgement that has already come is taken in before the next transaction goes, while nothing of
// ours is open on the conversation, so that the partner is known to send them (see stray_acknowledgement).
void take_late_acknowledgements(HCONV server) {
    CONVINFO info{};
    info.cb = sizeof info;
    if (!DdeQueryConvInfo(server, QID_SYNC, &info) || !info.hwnd) return;
    MSG message;
    while (PeekMessageA(&message, info.hwnd, WM_DDE_ACK, WM_DDE_ACK, PM_REMOVE)) DispatchMessageA(&message);
}

// Whether a transaction that failed with that error waited out its time for its answer.
bool waited_out(UINT error) {
    return error == DMLERR_DATAACKTIMEOUT || error == DMLERR_ADVACKTIMEOUT || error == DMLERR_UNADVACKTIMEOUT ||
           error == DMLERR_POKEACKTIMEOUT;
}

// Lets the answers owed for the item that could be taken for the transaction's own come ahead of it, for as long as
// they may and the budget allows.
DdeReadiness await_owed_answers(HCONV server, const DdeOpenTransaction& next, const DdeWaitBudget& budget) {
    while (const std::optional<DWORD> wait = owed_wait(server, next.item, next.kind)) {
        const DdeReadiness waited = wait_within(server, *wait, budget);
        if (waited != DdeReadiness::free) return waited;
    }
    forget_owed_answers(server, next.item, next.kind);
    return DdeReadiness::free;
}

std::string_view transaction_name(DdePendingKind kind) {
    switch (kind) {
        case DdePendingKind::request: return "request";
        case DdePendingKind::advise_start: return "link";
        case DdePendingKind::advise_stop: return "end of a link";
        case DdePendingKind::poke: return "poke";
        case DdePendingKind::execute: return "command";
    }
    return {};
}

// A transaction that the work ahead of it kept from going in time.
void tell_still_busy(HCONV server, DdePendingKind kind) {
    DdeState* state = dde_state();
    const DdeConversationList* list = state ? list_of_conversation(*state, server) : nullptr;
    if (!list) return;
    sm_d_msg_line(format_text("The DDE partner on %s|%s is still busy: the %s did not go", list->service, list->topic,
                              transaction_name(kind))
                      .c_str(),
                  notice_attribute);
}

// A transaction that waits for its answer (null when there is none), with data to send, if any, once the work ahead of
// it is done. `into`: a request's, whose answer is written into that field; its stamp is set as the request goes. Data
// that comes while it waits for an answer owed ahead of it is older than its answer.
HDDEDATA send_and_wait(HCONV server, HSZ item, UINT type, std::string* data = nullptr, DWORD* result = nullptr,
                       DdeAnswerTarget* into = nullptr) {
    const DdeWaitBudget budget;
    conversations_awaited.push_back(server);
    const ScopeExit awaited([] { conversations_awaited.pop_back(); });
    const DdeState* state = dde_state();
    const DdeOpenTransaction open{kind_of(type), state && item ? dde_string_text(state->instance, item) : ""};
    DdeReadiness readiness = settle(server, budget);
    // What a callback asks of the conversation during the waits before the transaction goes after it.
    if (DdeAnswering* readying = answering_of(server); readying && readiness == DdeReadiness::free)
        readying->readying = true;
    if (item && readiness == DdeReadiness::free) readiness = await_owed_answers(server, open, budget);
    if (readiness == DdeReadiness::free) take_late_acknowledgements(server);
    DdeAnswering* waits = answering_of(server);
    if (waits) waits->readying = false;
    if (readiness == DdeReadiness::busy) tell_still_busy(server, open.kind);
    if (readiness != DdeReadiness::free) return nullptr;
    if (DdeState* sending = dde_state(); sending && into) into->stamp = new_stamp(*sending);
    if (waits) waits->waiting = open;
    if (waits && into) waits->waiting->into = *into;
    if (open.kind == DdePendingKind::advise_stop) note_loop_known(server, open.item);
    const HDDEDATA answer = DdeClientTransaction(data ? reinterpret_cast<BYTE*>(data->data()) : nullptr,
                                                 data ? static_cast<DWORD>(data->size()) : 0, server, item, CF_TEXT,
                                                 type, transaction_timeout, result);
    DdeState* now = dde_state();
    const bool timed_out = !answer && now && waited_out(DdeGetLastError(now->instance));
    // A partner that ended the conversation meanwhile has ended the wait too, maybe without a word.
    if (!answer && now && ended_unheard(*now, server)) return nullptr;
    // The wait lets callbacks run, which may end the conversation.
    if (DdeAnswering* waited = answering_of(server); waited && waited->waiting) {
        const DdeOpenTransaction done = *std::exchange(waited->waiting, std::nullopt);
        if (open.kind == DdePendingKind::request && answer) waited->answered_requests.insert(open.item);
        if (timed_out && !done.answered) note_owed_answer(server, open.kind, open.item);
    }
    if (open.kind == DdePendingKind::advise_start && answer) note_loop_known(server, open.item);
    // What callbacks asked of the conversation meanwhile goes now, in its turn.
    if (DdeState* after = dde_state(); after && after->background.contains(server)) {
        send_next(*after, server);
        schedule_background(*after);
    }
    return answer;
}

// A callback waits for nothing: the partner whose transaction it answers waits for it meanwhile, no longer than its own
// time-out, and a wait there would run the callbacks of whatever else comes inside it. A transaction asked for there
// joins the conversation's background work instead, and is sent in its turn, on a conversation where one waits once
// that one has its answer. True when it did.
bool joined_background(HCONV server, DdeQueuedTransaction transaction) {
    DdeState* state = dde_state();
    if (!state || !dde_callback_running()) return false;
    queue_background(*state, server, std::move(transaction));
    return true;
}

// `ending`: whether we end the conversation, else its server has.
void forget_background(DdeState& state, HCONV server, bool ending) {
    const auto found = state.background.find(server);
    if (found == state.background.end()) return;
    if (ending) {
        send_pokes_and_commands_before_the_end(state, server, found->second);
        release(state, server, found->second);
    }
    state.background.erase(found);
    schedule_background(state);
}

void disconnect_all(DdeState& state, DdeConversationList& list) {
    // An abandoned transaction cannot hold up the end of the conversation.
    for (HCONV server : list.servers) forget_background(state, server, true);
    for (HCONV server : list.servers) state.answering.erase(server);
    for (HCONV ended : list.ended) {
        state.answering.erase(ended);
        state.ended_requests.erase(ended);
    }
    if (list.list_handle) {
        DdeDisconnectList(std::exchange(list.list_handle, nullptr));
        list.servers.clear();
    }
    for (HCONV server : std::exchange(list.servers, {})) DdeDisconnect(server);
    for (HCONV ended : std::exchange(list.ended, {})) DdeDisconnect(ended);
}

// Every server that answers for the service and topic. Where the system lists none (some list them only one at a
// time), the first that answers. What is left of conversations that their servers ended goes first.
void connect_servers(DdeState& state, DdeConversationList& list) {
    disconnect_all(state, list);
    const DdeString service_handle(state.instance, list.service);
    const DdeString topic_handle(state.instance, list.topic);
    // A server may open a conversation with us before it answers; the code that connects goes on with its own screens.
    const ScreenHold hold;
    HCONVLIST connected = DdeConnectList(state.instance, service_handle.get(), topic_handle.get(), nullptr, nullptr);
    std::vector<HCONV> servers;
    for (HCONV server = connected ? DdeQueryNextServer(connected, nullptr) : nullptr; server;
         server = DdeQueryNextServer(connected, server)) {
        servers.push_back(server);
    }
    if (servers.empty()) {
        if (connected) DdeDisconnectList(connected);
        connected = nullptr;
        if (HCONV server = DdeConnect(state.instance, service_handle.get(), topic_handle.get(), nullptr))
            servers.push_back(server);
    }
    for (HCONV server : servers) note_conversation(state, server);
    list.list_handle = connected;
    list.servers = std::move(servers);
}

// With its last server gone the list's links are broken: their fields stay linked but take nothing, until one of them
// is linked again, which makes the conversation again for all. `unsent`: the pokes and commands that had answered
// that they were on their way, and went with the conversations that ended.
void tell_broken(const DdeConversationList& list, std::size_t unsent = 0) {
    const bool broken = list.servers.empty() && !list.links.empty();
    if (!broken && unsent == 0) return;
    std::string text = broken ? format_text("The DDE link to %s|%s is broken", list.service, list.topic)
                              : format_text("A partner on %s|%s ended its conversation", list.service, list.topic);
    if (unsent == 1) text += ": 1 poke or command was not sent";
    if (unsent > 1) text += format_text(": %d pokes or commands were not sent", unsent);
    sm_d_msg_line(text.c_str(), notice_attribute);
}

// The conversation's server has ended it; how many pokes and commands that waited their turn on it are not sent.
std::size_t server_ended(DdeState& state, DdeConversationList& list, HCONV server) {
    const auto work = state.background.find(server);
    const std::size_t unsent =
        work == state.background.end() ? 0 : std::ranges::count_if(work->second.waiting, is_poke_or_command);
    if (work != state.background.end() && work->second.sent && work->second.sent->what.kind == DdePendingKind::request)
        state.ended_requests[server] = *work->second.sent;
    // An answer that came in time is written all the same, as taken data is.
    if (work != state.background.end() && work->second.answer) {
        DdeAnswer& answer = *work->second.answer;
        write_later(state, {.conversation = server,
                            .item = answer.link.item,
                            .data = std::move(answer.data),
                            .into = DdeAnswerTarget{answer.link, answer.stamp}});
    }
    forget_background(state, server, false);
    // Nothing more is asked of it; what its advise loops sent before the end is still taken in, also from those that
    // the management library does not know.
    if (const auto answering = state.answering.find(server); answering != state.answering.end()) {
        answering->second = DdeAnswering{.window = answering->second.window,
                                         .unknown_loops = std::move(answering->second.unknown_loops)};
    }
    std::erase(list.servers, server);
    list.ended.push_back(server);
    return unsent;
}

// A server may end a conversation without our hearing of it, or its program may stop: the conversation is then no
// longer connected, or its partner's window is gone.
bool partner_gone(HCONV server) {
    CONVINFO info{};
    info.cb = sizeof info;
    if (!DdeQueryConvInfo(server, QID_SYNC, &info)) return true;
    return (info.wStatus & ST_CONNECTED) == 0 || !IsWindow(info.hwndPartner);
}

// Before the list is used; `tell`: whether to tell of links that are found broken.
void forget_gone_partners(DdeState& state, DdeConversationList& list, bool tell) {
    std::vector<HCONV> gone;
    std::ranges::copy_if(list.servers, std::back_inserter(gone), partner_gone);
    std::size_t unsent = 0;
    for (HCONV server : gone) unsent += server_ended(state, list, server);
    if ((tell && !gone.empty()) || unsent > 0) tell_broken(list, unsent);
}

bool ended_unheard(DdeState& state, HCONV server) {
    DdeConversationList* list = list_of_conversation(state, server);
    if (!list || !partner_gone(server)) return false;
    tell_broken(*list, server_ended(state, *list, server));
    return true;
}

// A synchronous request, its answer written into the link's field. The list may be gone afterwards.
void request_into(HCONV server, HSZ item, const DdeClientLink& link) {
    if (joined_background(server, {link, DdePendingKind::request})) return;
    DdeAnswerTarget into{link};
    HDDEDATA data = send_and_wait(server, item, XTYP_REQUEST, nullptr, nullptr, &into);
    if (!data) return;
    const std::string bytes = dde_data_bytes(data);
    DdeFreeDataHandle(data);
    put_linked_data(bytes, link, into.stamp);
}

// A pasted link asks in the background: first the item, then its advise loop.
void ask_server(DdeState& state, DdeConversationList& list, HCONV server, const DdeClientLink& link,
                bool asynchronous) {
    if (asynchronous) {
        queue_background(state, server, {link, DdePendingKind::request});
        if (link.type != DdeLinkType::cold) queue_background(state, server, {link, DdePendingKind::advise_start});
        return;
    }
    const int list_id = list.id;
    const HSZ item = item_handle(state, list, link.item);
    request_into(server, item, link);
    // A conversation that ended meanwhile is no longer ours to use; the item's handle lives as long as its list.
    DdeState* now = dde_state();
    const DdeConversationList* still =
        link.type == DdeLinkType::cold || !now ? nullptr : still_serving(*now, list_id, server);
    const std::optional<UINT> advise = still ? advise_transaction(*still, link.item) : std::nullopt;
    if (advise && !joined_background(server, {link, DdePendingKind::advise_start}))
        send_and_wait(server, item, *advise);
}

// Once no link of the list needs the item's advise loop, every server is told to stop it, so that it sends no more
// data that nobody takes. `had_loop`: whether the links needed one before they changed.
void stop_unneeded_loop(DdeState& state, DdeConversationList& list, const DdeClientLink& ended, bool had_loop) {
    if (!had_loop || advise_transaction(list, ended.item)) return;
    const int list_id = list.id;
    const HSZ item = item_handle(state, list, ended.item);
    for (HCONV server : std::vector(list.servers)) {
        // A stop lets callbacks run, which may end the list or link the item again.
        DdeState* now = dde_state();
        const DdeConversationList* still = now ? still_serving(*now, list_id, server) : nullptr;
        if (!still || advise_transaction(*still, ended.item)) continue;
        // Not a field's: the stop goes with no link.
        const DdeClientLink stop{ended.item, no_screen_handle, DdeLinkType::cold, 0};
        if (!joined_background(server, {stop, DdePendingKind::advise_stop})) send_and_wait(server, item, XTYP_ADVSTOP);
    }
}

bool same_link(const DdeClientLink& a, const DdeClientLink& b) {
    return equals_caseless(a.item, b.item) && a.field == b.field && a.screen == b.screen;
}

bool same_target(const DdeLink& a, const DdeLink& b) {
    return equals_caseless(a.service, b.service) && equals_caseless(a.topic, b.topic) &&
           equals_caseless(a.item, b.item);
}

void show_notice(const screen_rec& screen, const std::string& field_name) {
    sm_d_msg_line(format_text("New data available for %s on %s", base_name(screen.name), field_name).c_str(),
                  notice_attribute);
    screen_rec& shown = const_cast<screen_rec&>(screen);
    const CurrentScreenScope scope(shown);
    const std::optional<reference_rec> field = ref_resolve_on_screen(shown, field_name);
    if (!field || !field->field) return;
    int occurrence = 0;
    if (const char* group = sm_ftog(field->field->number(), &occurrence)) sm_select(group, occurrence);
}

// Tells a warm link of new data.
void announce(const DdeClientLink& link) {
    DdeState* state = dde_state();
    if (!state) return;
    if (!state->notify) state->notify = show_notice;
    const screen_rec* screen = find_screen(link.screen);
    const std::optional<std::string> name = screen ? linked_field_name(link) : std::nullopt;
    if (name) state->notify(*screen, *name);
}

// A value for each occurrence of the field, and for the local data block's entry of that name when the screen is not
// on top. False when the field takes none.
bool write_values(screen_rec& screen, const std::string& field_name, std::string_view data) {
    {
        const CurrentScreenScope scope(screen);
        std::optional<reference_rec> field = ref_resolve_on_screen(screen, field_name);
        if (!field || !field->field) return false;
        const int count = ref_max_occurrences(*field);
        if (count < 1) return false;
        DdeValueReader values(data, count);
        bool changed = false;
        for (int occurrence = 1; const std::optional<std::string_view> value = values.next(); ++occurrence) {
            if (!ref_seek_occurrence(*field, occurrence)) continue;
            const std::string before = ref_get_text(*field);
            fld_put_ref(*field, *value);
            changed = changed || ref_get_text(*field) != before;
        }
        // Only a field's windows post its changes: a field without one holds the change until its window is made, and
        // a change that no window shows (beyond a scrolling field's shown rows) is posted after the windows' own.
        if (changed) {
            const DdeFieldKey key = dde_field_key(screen, *field->field);
            dde_field_has_window(*field->field) ? dde_settle_change(key) : dde_hold_change(key);
        }
    }
    if (&screen == stack_top || !find_screen(screen.handle)) return true;
    std::optional<reference_rec> entry = ref_resolve(field_name);
    if (!entry || !entry->field || !entry->field->owner ||
        !static_cast<screen_rec*>(entry->field->owner)->has(ScreenFlag::local_data_block)) {
        return true;
    }
    DdeValueReader values(data, ref_max_occurrences(*entry));
    for (int occurrence = 1; const std::optional<std::string_view> value = values.next(); ++occurrence) {
        if (ref_seek_occurrence(*entry, occurrence)) fld_put_ref(*entry, *value);
    }
    return true;
}

}  // namespace

bool CaselessLess::operator()(const std::string& a, const std::string& b) const {
    return rt_compare_caseless(a, b) < 0;
}

bool dde_put_field_data(std::string_view data, const std::string& field_name, ScreenHandle handle) {
    const DdeState* state = dde_state();
    if (editor_test_mode || !state || state->client_off) return false;
    screen_rec* screen = find_screen(handle);
    return screen && write_values(*screen, field_name, data);
}

DdeFieldKey dde_field_key(const screen_rec& screen, field_rec& field) { return {screen.handle, obj_id_of(field)}; }

namespace {

// A field that is deleted takes its link with it; its id then names nothing, and no other field ever has it.
void end_with_field(DdeState& state, const DdeFieldKey& key) {
    object_rec* field = obj_from_id(key.field);
    if (!field || !state.watched_fields.insert(key).second) return;
    obj_add_free_callback(*field, [key](object_rec&) {
        DdeState* now = dde_state();
        if (!now) return;
        now->watched_fields.erase(key);
        dde_client_link_end(key);
    });
}

// The background work of a field's link goes with the link: what waits is not sent, an open transaction is abandoned,
// and an answer not yet written is dropped.
void drop_background_of(DdeState& state, const DdeFieldKey& key) {
    const auto of_field = [&](const DdeClientLink& link) {
        return link.screen == key.screen && link.field == key.field;
    };
    for (auto& [server, work] : state.background) {
        std::erase_if(work.waiting, [&](const DdeQueuedTransaction& waiting) { return of_field(waiting.link); });
        if (work.sent && of_field(work.sent->what.link)) release(state, server, work);
        if (work.answer && of_field(work.answer->link)) work.answer.reset();
    }
    schedule_background(state);
}

// The links of a conversation made again follow again: hot fields read their items anew, and the advise loops start
// again. Cold links need nothing more of it.
void revive_links(DdeState& state, int list_id, const DdeClientLink& linked) {
    const DdeConversationList* list = find_list(state, list_id);
    if (!list) return;
    for (const DdeClientLink& link : std::vector(list->links)) {
        if (same_field(link, linked) || link.type == DdeLinkType::cold) continue;
        for (HCONV server : std::vector(list->servers)) {
            DdeState* now = dde_state();
            DdeConversationList* still = now ? still_serving(*now, list_id, server) : nullptr;
            if (!still || !current_link(*still, link)) continue;
            if (link.type == DdeLinkType::hot)
                ask_server(*now, *still, server, link, false);
            else if (const std::optional<UINT> advise = advise_transaction(*still, link.item);
                     advise && !joined_background(server, {link, DdePendingKind::advise_start}))
                send_and_wait(server, item_handle(*now, *still, link.item), *advise);
        }
    }
}

}  // namespace

bool dde_client_link_start(const DdeFieldKey& key, const DdeFieldLink& field_link, bool asynchronous) {
    DdeState* state = dde_state();
    if (!state) return false;
    const DdeLink& link = field_link.link;
    if (const auto linked = state->field_links.find(key);
        linked != state->field_links.end() && !same_target(linked->second.link, link)) {
        dde_client_link_end(key);
    }
    if (field_link.type != DdeLinkType::cold && field_link.type != DdeLinkType::warm &&
        field_link.type != DdeLinkType::hot) {
        msg_show_error("Unknown type of DDE link");
        return false;
    }
    DdeConversationList* list = find_list(*state, link.service, link.topic);
    if (!list) {
        list = &state->conversation_lists.emplace_front();
        list->id = state->next_list_id++;
        list->service = link.service;
        list->topic = link.topic;
    }
    const int list_id = list->id;
    forget_gone_partners(*state, *list, false);
    const bool broken = list->servers.empty() && !list->links.empty();
    if (list->servers.empty()) connect_servers(*state, *list);
    if (list->servers.empty()) {
        if (list->links.empty()) std::erase_if(state->conversation_lists, [&](auto& l) { return l.id == list_id; });
        return false;
    }

    const DdeClientLink client_link{link.item, key.screen, field_link.type, key.field};
    // Linked again to the same item, the field takes the new type.
    const auto existing =
        std::ranges::find_if(list->links, [&](const DdeClientLink& l) { return same_link(l, client_link); });
    if (existing == list->links.end()) {
        list->links.insert(list->links.begin(), client_link);
    } else {
        const bool had_loop = advise_transaction(*list, link.item).has_value();
        existing->type = field_link.type;
        stop_unneeded_loop(*state, *list, client_link, had_loop);
        // The stop may have let the conversations end.
        list = find_list(*state, list_id);
        if (!list) return false;
    }
    state->field_links[key] = field_link;
    end_with_field(*state, key);

    for (HCONV server : std::vector(list->servers)) {
        if (DdeConversationList* still = still_serving(*state, list_id, server))
            ask_server(*state, *still, server, client_link, asynchronous);
    }
    if (broken) revive_links(*state, list_id, client_link);
    return true;
}

void dde_client_link_end(const DdeFieldKey& key) {
    DdeState* state = dde_state();
    if (!state) return;
    const auto found = state->field_links.find(key);
    if (found == state->field_links.end()) return;
    const DdeLink link = found->second.link;
    const DdeLinkType found_type = found->second.type;
    state->field_links.erase(found);
    state->written.erase(key);
    DdeConversationList* list = find_list(*state, link.service, link.topic);
    if (!list) return;
    const DdeClientLink ended{link.item, key.screen, found_type, key.field};
    const bool had_loop = advise_transaction(*list, link.item).has_value();
    std::erase_if(list->links, [&](const DdeClientLink& l) {
        return equals_caseless(l.item, link.item) && l.screen == key.screen && l.field == key.field;
    });
    drop_background_of(*state, key);
    if (!list->links.empty()) {
        stop_unneeded_loop(*state, *list, ended, had_loop);
        return;
    }
    const int id = list->id;
    // The pokes and commands that wait on a conversation whose partner has already gone cannot go with its end.
    forget_gone_partners(*state, *list, false);
    disconnect_all(*state, *list);
    std::erase_if(state->conversation_lists, [&](const DdeConversationList& l) { return l.id == id; });
}

void dde_client_screen_closing(ScreenHandle screen) {
    DdeState* state = dde_state();
    if (!state) return;
    std::vector<DdeFieldKey> keys;
    for (const auto& [key, link] : state->field_links) {
        if (key.screen == screen) keys.push_back(key);
    }
    for (const DdeFieldKey& key : keys) dde_client_link_end(key);
}

bool dde_client_request(const DdeLink& link, const DdeFieldKey& key) {
    DdeState* state = dde_state();
    DdeConversationList* list = state ? find_list(*state, link.service, link.topic) : nullptr;
    if (!list) return false;
    forget_gone_partners(*state, *list, true);
    const int id = list->id;
    bool asked = false;
    for (HCONV server : std::vector(list->servers)) {
        DdeConversationList* still = still_serving(*state, id, server);
        if (!still) continue;
        request_into(server, item_handle(*state, *still, link.item),
                     {link.item, key.screen, DdeLinkType::cold, key.field});
        asked = true;
    }
    return asked;
}

namespace {

// Sends to every server of the list; true when one acknowledged. Inside a callback, where no acknowledgement can be
// waited for, what joins a conversation's background work counts as on its way.
bool send_to_servers(std::string_view service, std::string_view topic, std::string_view item, std::string_view text,
                     DdePendingKind kind) {
    DdeState* state = dde_state();
    DdeConversationList* list = state ? find_list(*state, service, topic) : nullptr;
    if (!list) return false;
    forget_gone_partners(*state, *list, true);
    const int id = list->id;
    std::string bytes(text);
    bytes += '\0';
    const bool poke = kind == DdePendingKind::poke;
    const DdeClientLink target{poke ? std::string(item) : std::string(), no_screen_handle, DdeLinkType::cold, 0};
    bool acknowledged = false;
    for (HCONV server : std::vector(list->servers)) {
        DdeConversationList* still = still_serving(*state, id, server);
        if (!still) continue;
        if (joined_background(server, {target, kind, bytes})) {
            acknowledged = true;
            continue;
        }
        const HSZ item_name = poke ? item_handle(*state, *still, target.item) : nullptr;
        DWORD result = 0;
        const HDDEDATA answer = send_and_wait(server, item_name, poke ? XTYP_POKE : XTYP_EXECUTE, &bytes, &result);
        acknowledged = acknowledged || (answer && (result & DDE_FACK) != 0);
    }
    return acknowledged;
}

}  // namespace

bool dde_client_execute(std::string_view service, std::string_view topic, std::string_view command) {
    return send_to_servers(service, topic, {}, command, DdePendingKind::execute);
}

bool dde_client_poke(std::string_view service, std::string_view topic, std::string_view item, std::string_view value) {
    return send_to_servers(service, topic, item, value, DdePendingKind::poke);
}

namespace {

// The link as it is now, when the conversation, or the list of one that its server has ended, still carries it.
std::optional<DdeClientLink> current_link(HCONV conversation, const DdeClientLink& link) {
    DdeState* state = dde_state();
    const DdeConversationList* list = state ? list_taking_data_of(*state, conversation) : nullptr;
    return list ? current_link(*list, link) : std::nullopt;
}

}  // namespace

namespace {

// Writes data that the server sent unasked into the item's hot links, and tells the warm ones of it; `bytes`: none
// from a loop that only tells of changes; `arrived`: the data's stamp.
void take_loop_data(HCONV conversation, const std::string& item, const std::optional<std::string>& bytes,
                    DdeStamp arrived) {
    DdeState* state = dde_state();
    DdeConversationList* list = state ? list_taking_data_of(*state, conversation) : nullptr;
    if (!list) return;
    std::vector<DdeClientLink> links;
    std::ranges::copy_if(list->links, std::back_inserter(links),
                         [&](const DdeClientLink& link) { return equals_caseless(link.item, item); });
    for (const DdeClientLink& link : links) {
        // Writing a field or telling of its data may run code that ends or changes links.
        const std::optional<DdeClientLink> now = current_link(conversation, link);
        if (!now) continue;
        if (now->type == DdeLinkType::warm)
            announce(*now);
        else if (now->type == DdeLinkType::hot && bytes)
            put_linked_data(*bytes, *now, arrived);
    }
}

void CALLBACK write_taken_data(HWND, UINT, UINT_PTR id, DWORD) try {
    mw_within_boundary([id] {
        for (const DdeTakenData& taken : dde_take_work_of_run(&DdeState::taken_data_timer, &DdeState::taken_data, id)) {
            if (!dde_state()) return;
            if (!taken.into)
                take_loop_data(taken.conversation, taken.item, taken.data, taken.arrived);
            else if (const std::optional<DdeClientLink> now = current_link(taken.conversation, taken.into->link))
                put_linked_data(*taken.data, *now, taken.into->stamp);
        }
    });
}
KOV_BOUNDARY_VOID

}  // namespace

HDDEDATA dde_client_data(HCONV conversation, HSZ item, HDDEDATA data) {
    DdeState* state = dde_state();
    DdeConversationList* list = state ? list_taking_data_of(*state, conversation) : nullptr;
    if (!list) return DDE_FNOTPROCESSED;
    take_loop_data(conversation, item_text_of(*state, *list, item),
                   data ? std::optional(dde_data_bytes(data)) : std::nullopt, new_stamp(*state));
    return reinterpret_cast<HDDEDATA>(DDE_FACK);
}

namespace {

// The answer to the request that was open when the conversation's server ended it, written once the program is back
// in its own loop; when it came in time.
void take_ended_request(DdeState& state, HCONV conversation, DWORD transaction, HDDEDATA data) {
    const auto found = state.ended_requests.find(conversation);
    if (found == state.ended_requests.end() || found->second.id != transaction) return;
    const DdeSentTransaction request = found->second;
    state.ended_requests.erase(found);
    if (!data || expired(request.sent_at, GetTickCount())) return;
    write_later(state, {.conversation = conversation,
                        .item = request.what.link.item,
                        .data = dde_data_bytes(data),
                        .into = DdeAnswerTarget{request.what.link, request.stamp}});
}

}  // namespace

// Only notes the end: the transaction is released, and its answer written, once this callback has returned.
void dde_client_transaction_done(HCONV conversation, DWORD transaction, HSZ item, HDDEDATA data) {
    DdeState* state = dde_state();
    if (!state) return;
    const auto found = state->background.find(conversation);
    if (found == state->background.end()) {
        take_ended_request(*state, conversation, transaction, data);
        return;
    }
    DdeBackground& work = found->second;
    // A library that still holds an answered request may take the next data for its item, which can only be what an
    // advise loop sends, for another answer to it.
    if (work.finished && work.finished->id == transaction && work.finished->what.kind == DdePendingKind::request) {
        dde_client_data(conversation, item, data);
        return;
    }
    if (!work.sent || work.sent->id != transaction) return;
    const DdeSentTransaction done = *std::exchange(work.sent, std::nullopt);
    work.finished = done;
    DdeAnswering* answering = answering_of(conversation);
    if (done.what.kind == DdePendingKind::request && data && answering)
        answering->answered_requests.insert(done.what.link.item);
    if (done.what.kind == DdePendingKind::advise_start && data) note_loop_known(conversation, done.what.link.item);
    if (done.what.kind == DdePendingKind::request && data && !expired(done.sent_at, GetTickCount()))
        work.answer = DdeAnswer{done.what.link, dde_data_bytes(data), done.stamp};
    schedule_background(*state);
}

void dde_client_conversation_ended(HCONV conversation) {
    DdeState* state = dde_state();
    if (!state) return;
    if (DdeConversationList* list = list_of_conversation(*state, conversation)) {
        const std::size_t unsent = server_ended(*state, *list, conversation);
        tell_broken(*list, unsent);
    }
}

void dde_client_link_from_ini(const screen_rec& screen, field_rec& field) {
    DdeState* state = dde_state();
    if (!state || screen.name.empty() || state->ini_links.empty()) return;
    const std::string field_name(field.object_name());
    const auto found = state->ini_links.find(format_text("%s!%s", base_name(screen.name), field_name));
    if (found == state->ini_links.end()) return;
    dde_client_link_start(dde_field_key(screen, field), {found->second, DdeLinkType::hot}, false);
}

void dde_client_start(DdeState& state) {
    state.acknowledgement_filter.reset(
        SetWindowsHookExA(WH_GETMESSAGE, filter_acknowledgements, nullptr, GetCurrentThreadId()));
    state.background_window = make_background_window();
}

void dde_client_shutdown(DdeState& state) {
    state.acknowledgement_filter.reset();
    state.background_window.reset();
    state.answering.clear();
    for (DdeConversationList& list : state.conversation_lists) disconnect_all(state, list);
    state.conversation_lists.clear();
    state.field_links.clear();
    state.watched_fields.clear();
    state.background.clear();
    state.ended_requests.clear();
    state.written.clear();
    schedule_background(state);
    if (state.ended_conversations_timer) KillTimer(nullptr, std::exchange(state.ended_conversations_timer, 0));
    state.taken_data.clear();
    if (state.taken_data_timer) KillTimer(nullptr, std::exchange(state.taken_data_timer, 0));
}

}  // namespace kov
