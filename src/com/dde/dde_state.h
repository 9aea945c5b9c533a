// The program's DDE instance: its service, the conversations it serves and the links of its fields. Everything runs
// on the GUI thread; the management library calls back only while the program waits for messages, and a callback may
// open or close screens, so screens are kept by handle and found again.
#pragma once

#include <windows.h>

#include <ddeml.h>

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "com/dde/ddeml.h"
#include "mswin/clipboard/clipboard.h"
#include "mswin/gdi/handles.h"
#include "objects/ids.h"
#include "objects/screen.h"

namespace kov {

struct CaselessLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

// A field linked to an item of one of its conversation list's servers. The field is known by its id, which neither
// shifts when other fields are deleted nor follows its name to another field; data goes to the field under the name it
// has when the data arrives.
struct DdeClientLink {
    std::string item;
    ScreenHandle screen = no_screen_handle;
    DdeLinkType type = DdeLinkType::hot;
    ObjectId field = 0;
};

// An item's string handle, and its global name for the messages that carry it.
struct DdeItemName {
    DdeString handle;
    DdeGlobalName atom;
};

// The conversations with every server of one service and topic, and the links that use them.
struct DdeConversationList {
    int id = 0;
    std::string service;
    std::string topic;
    HCONVLIST list_handle = nullptr;  // when the system listed the servers
    std::vector<HCONV> servers;
    std::vector<HCONV> ended;  // those that their servers ended, freed when the list connects again or ends
    std::vector<DdeClientLink> links;
    // The items asked for, kept while the list lives: a server may read an item's name only after the transaction
    // that named it has returned.
    std::map<std::string, DdeItemName, CaselessLess> item_handles;
};

// An advise loop of a conversation. The management library keeps one for an item and format, however often a client
// starts it, and names items without regard to case.
struct DdeAdviseLoop {
    std::string item;
    UINT format = 0;
};

// A conversation that another program holds with us.
struct DdeServerConversation {
    HCONV conversation = nullptr;
    std::string topic;
    std::string topic_name;                   // without the leading "&" of a window to open
    std::vector<DdeAdviseLoop> advise_loops;  // newest first
};

struct DdeFieldKey {
    ScreenHandle screen = no_screen_handle;
    ObjectId field = 0;
    auto operator<=>(const DdeFieldKey&) const = default;
};

// What a field is linked to.
struct DdeFieldLink {
    DdeLink link;
    DdeLinkType type = DdeLinkType::hot;
};

// The asynchronous transactions of a pasted link: its request, whose answer goes into the link's field, and then its
// advise start; and those asked for inside a callback, which waits for nothing (the partner that it answers waits for
// it, and the management library would take the answers of two waits on one conversation for each other's), which may
// also stop an advise loop, poke a value or send a command. A
// conversation carries one at a time, and nothing else while it is open: a management library may take any reply on a
// conversation for its oldest open transaction, and may go on holding one that has completed until it is abandoned. So
// each waits its turn; once one completes, times out as a synchronous one would, or ends with its link, it is abandoned
// outside the callback that told of it, and only then is the next one sent. Whether an advise loop is started or
// stopped is decided when the transaction is sent. A transaction that waits for its answer goes after the open one, and
// after every poke and command that waits (so after what waits ahead of those too).
enum class DdePendingKind : std::uint8_t { request, advise_start, advise_stop, poke, execute };

// Orders what the links write into fields: a transaction's answer carries the stamp of its sending, data that a server
// sends unasked that of its arrival. A field takes no answer older than the last one it took.
using DdeStamp = std::uint64_t;

struct DdeQueuedTransaction {
    DdeClientLink link;  // a poke's names only its item; a command's nothing
    DdePendingKind kind = DdePendingKind::request;
    std::string data;  // what a poke or a command sends, with its NUL
};

struct DdeSentTransaction {
    DWORD id = 0;
    DdeQueuedTransaction what;
    DWORD sent_at = 0;  // system ticks
    DdeStamp stamp = 0;
};

// Where a request's answer goes: into its link's field, unless that has taken a newer answer.
struct DdeAnswerTarget {
    DdeClientLink link;
    DdeStamp stamp = 0;  // of the request's sending
};

// A request's answer that came in time, written into its field once the conversation is free again.
struct DdeAnswer {
    DdeClientLink link;
    std::string data;
    DdeStamp stamp = 0;
};

struct DdeBackground {
    std::deque<DdeQueuedTransaction> waiting;
    std::optional<DdeSentTransaction> sent;
    std::optional<DdeSentTransaction> finished;  // the one that has ended, which the library may still hold
    std::optional<DdeAnswer> answer;
};

// What a conversation of ours waits to be answered for. A partner answers a request with its data or a refusal, and an
// advise start or stop or a poke with an acknowledgement; each names the transaction's item. Some partners (Wine's
// management library among them) acknowledge a request once more after its data, and that acknowledgement may come
// after our next transaction has gone out, ahead of its answer: it is taken in before the management library can take
// it for that answer.
struct DdeOpenTransaction {
    DdePendingKind kind = DdePendingKind::request;
    std::string item;                     // none for a command
    bool answered = false;                // an acknowledgement that can answer it has gone to the library
    std::optional<DdeAnswerTarget> into;  // a request's
};

// A transaction of an item given up before its answer came (any but a command, whose answer names no item). A partner
// answers in turn, so that answer, if it comes at all, comes ahead of those to later transactions of the item: a
// request's data or refusal, or the acknowledgement of an advise loop's start or stop or of a poke.
struct DdeOwedAnswer {
    DdePendingKind kind = DdePendingKind::request;
    DWORD given_up_at = 0;  // system ticks
    // A request's that ended on a refusal that may have been the answer owed ahead of it: its data, when it comes, is
    // still written.
    std::optional<DdeAnswerTarget> into;
};

struct DdeAnswering {
    HWND window = nullptr;                      // the conversation's own, which its partner's messages reach
    std::optional<DdeOpenTransaction> waiting;  // a transaction that waits for its answer
    // A transaction that will wait for its answer lets the answers owed ahead of it come first. Nothing else of ours
    // goes on the conversation from then on, as while it waits.
    bool readying = false;
    // Items whose request was answered with data, whose acknowledgement may still come.
    std::set<std::string, CaselessLess> answered_requests;
    // By item, oldest first. The next transaction of an item goes once its owed answers have come, or once they are as
    // late again as a transaction waits for its own: a partner may drop an answer, and a later one is taken as lost.
    std::multimap<std::string, DdeOwedAnswer, CaselessLess> owed_answers;
    bool acknowledges_requests = false;  // the partner has been seen to
    // Items of advise loops that the partner accepted after their start was given up. The partner keeps such a loop,
    // but the management library has forgotten the start and would drop the loop's data, so the program takes that
    // data in itself, until a new start of the item is accepted or a stop of it goes. A start that is refused or
    // given up leaves the loop to the partner, as the library leaves one that it knows.
    std::set<std::string, CaselessLess> unknown_loops;
};

// Data taken in from a conversation's messages, and written into the links once the program is back in its own
// message loop: what an advise loop unknown to the management library sent, for the item's links, or the answer owed
// to a request, for its own link.
struct DdeTakenData {
    HCONV conversation = nullptr;
    std::string item;
    std::optional<std::string> data;      // none from a loop that only tells of changes
    std::optional<DdeAnswerTarget> into;  // a request's
    DdeStamp arrived = 0;                 // a loop's: the stamp of its arrival, kept though it is written later
};

// Announces data of a warm link.
using DdeNotice = void (*)(const screen_rec& screen, const std::string& field_name);

// A hook set on a thread, removed with its owner.
using WindowsHook = std::unique_ptr<std::remove_pointer_t<HHOOK>, HandleDeleter<UnhookWindowsHookEx>>;
// A window of the program's own, destroyed with its owner.
using OwnWindow = std::unique_ptr<std::remove_pointer_t<HWND>, HandleDeleter<DestroyWindow>>;

struct DdeState {
    DWORD instance = 0;
    std::string service_name;
    DdeString service;
    UINT xltable_format = 0;
    bool server_off = false;
    bool client_off = false;
    int next_list_id = 1;
    std::list<DdeServerConversation> server_conversations;
    std::list<DdeConversationList> conversation_lists;
    std::map<DdeFieldKey, DdeFieldLink> field_links;
    std::set<DdeFieldKey> watched_fields;                    // those whose deletion ends their link
    std::map<std::string, DdeLink, CaselessLess> ini_links;  // by "screen!field"
    std::map<HCONV, DdeBackground> background;               // by conversation
    std::map<HCONV, DdeAnswering> answering;                 // by conversation of ours
    WindowsHook acknowledgement_filter;                      // on this thread, while the client runs
    // Woken where background work can go on at once while a transaction of ours waits for its answer, when no timer
    // comes.
    OwnWindow background_window;
    // The open request of the background work of each conversation that its server ended: the answer sent before the
    // end may still come, and is written as one in time is.
    std::map<HCONV, DdeSentTransaction> ended_requests;
    DdeStamp last_stamp = 0;
    std::map<DdeFieldKey, DdeStamp> written;  // the stamp of the last answer that each linked field took
    UINT_PTR background_timer = 0;            // while there is background work
    UINT_PTR ended_conversations_timer = 0;   // once a partner's end was heard, until it is looked for
    std::deque<DdeTakenData> taken_data;      // oldest first
    UINT_PTR taken_data_timer = 0;            // while there is taken data
    DdeNotice notify = nullptr;
    // The string handles of the topics and items that changes were posted under, kept while DDE runs: a watched
    // field posts every change, and making and freeing two handles each time cost four round trips to the system.
    std::map<std::string, DdeString, CaselessLess> posted_names;
    // Fields that took incoming data while they had no window, oldest first. Only a field's window posts its changes,
    // and a window that is made shows the text without posting it; so each change is posted once, as its window is
    // made, before any that the window posts.
    std::vector<DdeFieldKey> held_changes;
    // What each watched field held when a change of it was last posted, and so what its loops last got. A field of
    // several elements has a window for each, and a change that several of them show, or that its windows and the
    // timer below both see, is posted once.
    std::map<DdeFieldKey, std::vector<std::string>> posted_texts;
    // Fields with windows that took incoming data, until the windows have shown it: a change to an occurrence beyond
    // a scrolling field's shown rows changes no window, and is posted from a timer once the windows have posted theirs.
    std::vector<DdeFieldKey> unshown_changes;
    UINT_PTR unshown_timer = 0;
    // The conversations whose commands wait, oldest first, each held back by the management library until it is let
    // go: while a dialog is up, or another command waits to be read or runs. A dialog that reads keys, also one that
    // the command before opens, would take a command's packet for its own.
    std::deque<HCONV> held_commands;
    HCONV letting_go = nullptr;  // while its held command is handed again
    UINT_PTR held_commands_timer = 0;
};

// Null while DDE is not running.
DdeState* dde_state();
// The state, when a timer's message is for the timer that the state keeps in `timer`. Otherwise null, and the timer is
// stopped: its message may still come after it was stopped or replaced, or after DDE shut down.
DdeState* dde_state_of_timer(UINT_PTR DdeState::*timer, UINT_PTR id);
// Timers that run once, soon: once the messages that wait are taken. Each is kept in its member `timer` of the state
// while it runs, and starts its run only where it does not run already.
void dde_run_soon(DdeState& state, UINT_PTR DdeState::*timer, TIMERPROC run);
// As such a timer's message comes: the state, the timer stopped; null as for dde_state_of_timer.
DdeState* dde_state_of_run(UINT_PTR DdeState::*timer, UINT_PTR id);
// The same, and the work queued for the run, taken whole; none where the message is not the timer's.
template <typename Work>
Work dde_take_work_of_run(UINT_PTR DdeState::*timer, Work DdeState::*work, UINT_PTR id) {
    DdeState* state = dde_state_of_run(timer, id);
    return state ? std::exchange(state->*work, {}) : Work{};
}
// Whether the management library is calling the program back.
bool dde_callback_running();

// The client's side of the callback.
HDDEDATA dde_client_data(HCONV conversation, HSZ item, HDDEDATA data);
void dde_client_transaction_done(HCONV conversation, DWORD transaction, HSZ item, HDDEDATA data);
void dde_client_conversation_ended(HCONV conversation);
// The key of a field of a screen; gives the field an id when it has none.
DdeFieldKey dde_field_key(const screen_rec& screen, field_rec& field);
// The links of a field whose window is made, or that is disconnected or deleted.
void dde_client_link_from_ini(const screen_rec& screen, field_rec& field);
void dde_client_link_end(const DdeFieldKey& key);
// Ends every link of the fields of a screen that is closing, also of fields that have gone from it.
void dde_client_screen_closing(ScreenHandle screen);
// Writes incoming text into the occurrences of a field of an open screen. False when nothing was written: incoming
// data is switched off, or the screen or field is not there.
bool dde_put_field_data(std::string_view data, const std::string& field_name, ScreenHandle screen);
// Once the instance is made: the client begins to take in the acknowledgements that answer nothing it asked.
void dde_client_start(DdeState& state);
void dde_client_shutdown(DdeState& state);

// The server's side of the callback.
HDDEDATA dde_server_transaction(UINT type, UINT format, HCONV conversation, HSZ topic, HSZ item, HDDEDATA data,
                                ULONG_PTR data1, ULONG_PTR data2);
// Asks the management library to send the field's data to every advise loop on it.
bool dde_post_advise(std::string_view screen_name, std::string_view field_name);
// After a window of the field shows a new text of `shown_occurrence` (0 for any or all of them), or the field took data
// that no window shows: posts the field unless its loops were last sent the field as it now is.
void dde_post_window_change(screen_rec& screen, field_rec& field, int shown_occurrence = 0);
// After a screen has closed.
void dde_forget_posted_texts(ScreenHandle screen);
// Whether the field has the window that posts its changes.
bool dde_field_has_window(const field_rec& field);
// Holds the change of a field written while it had no window, until its window is made.
void dde_hold_change(const DdeFieldKey& key);
// After incoming data changed a field that has windows: posts, soon after the windows have shown it, what they did not.
void dde_settle_change(const DdeFieldKey& key);
// Before an occurrence of the field that no window shows changes, or its rows are refreshed as a whole: has the change
// posted once it is made, or forgets what was last posted of a field that nobody watches.
void dde_note_unshown_change(field_rec& field);
// After a field's window was made: posts the change held for it.
void dde_post_held_change(screen_rec& screen, field_rec& field);
// After a screen's window has gone. True when a client kept advise loops on it.
bool dde_topic_closed(std::string_view screen_name);

}  // namespace kov
