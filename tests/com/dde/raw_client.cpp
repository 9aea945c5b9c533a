#include "com/dde/raw_client.h"

#include <dde.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace kov::test {
namespace {

constexpr DWORD timeout = 5000;
// What a block of data or of a poke holds before its bytes: the flags word and the format.
constexpr std::size_t block_head = 4;

// Every client, oldest first. The management library tells a callback nothing of its client but the conversation.
std::vector<RawDdeClient*> clients;

class Name {
public:
    Name(DWORD instance, std::string_view text)
        : instance_(instance), handle_(DdeCreateStringHandleA(instance, std::string(text).c_str(), CP_WINANSI)) {}
    ~Name() { DdeFreeStringHandle(instance_, handle_); }
    HSZ get() const { return handle_; }

private:
    DWORD instance_;
    HSZ handle_;
};

std::string bytes_of(HDDEDATA data) {
    std::string bytes(DdeGetData(data, nullptr, 0, 0), '\0');
    DdeGetData(data, reinterpret_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), 0);
    return bytes;
}

// Asks every top-level window for the conversation; a server answers `window` with WM_DDE_ACK while this is sent.
void initiate(HWND window, std::string_view service, std::string_view topic) {
    const ATOM service_atom = GlobalAddAtomA(std::string(service).c_str());
    const ATOM topic_atom = GlobalAddAtomA(std::string(topic).c_str());
    SendMessageA(HWND_BROADCAST, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(window),
                 MAKELPARAM(service_atom, topic_atom));
    GlobalDeleteAtom(service_atom);
    GlobalDeleteAtom(topic_atom);
}

// Posts a poke of exactly these bytes as text; the server owns the block once it has the message.
void post_text_poke(HWND server, HWND window, std::string_view item, std::string_view bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, block_head + bytes.size());
    auto* data = static_cast<unsigned char*>(GlobalLock(block));
    data[0] = data[1] = 0;
    data[2] = CF_TEXT;
    data[3] = 0;
    std::copy(bytes.begin(), bytes.end(), data + block_head);
    GlobalUnlock(block);
    const ATOM item_atom = GlobalAddAtomA(std::string(item).c_str());
    PostMessageA(server, WM_DDE_POKE, reinterpret_cast<WPARAM>(window),
                 PackDDElParam(WM_DDE_POKE, reinterpret_cast<UINT_PTR>(block), item_atom));
}

// Dispatches this thread's messages until `done` holds or the time-out has passed.
template <typename Condition>
void pump_until(Condition done) {
    const DWORD start = GetTickCount();
    while (!done() && GetTickCount() - start < timeout) {
        MSG message;
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&message);
        } else {
            Sleep(1);
        }
    }
}

}  // namespace

RawDdeClient::RawDdeClient() {
    DdeInitializeA(&instance_, callback, APPCMD_CLIENTONLY, 0);
    xltable_ = RegisterClipboardFormatA("XLTABLE");
    clients.push_back(this);
}

RawDdeClient::~RawDdeClient() {
    for (HCONV conversation : conversations_) DdeDisconnect(conversation);
    DdeUninitialize(instance_);
    std::erase(clients, this);
}

HDDEDATA CALLBACK RawDdeClient::callback(UINT type, UINT, HCONV conversation, HSZ, HSZ, HDDEDATA data, ULONG_PTR data1,
                                         ULONG_PTR) {
    const auto owner = std::ranges::find_if(clients, [&](const RawDdeClient* client) {
        return std::ranges::find(client->conversations_, conversation) != client->conversations_.end();
    });
    RawDdeClient* receiver = owner != clients.end() ? *owner : clients.empty() ? nullptr : clients.front();
    if (!receiver) return nullptr;
    switch (type) {
        case XTYP_ADVDATA:
            receiver->advised_.push_back(data ? bytes_of(data) : std::string("(no data)"));
            return reinterpret_cast<HDDEDATA>(DDE_FACK);
        case XTYP_XACT_COMPLETE:
            receiver->answers_[static_cast<DWORD>(data1)] = data != nullptr;
            receiver->answered_.push_back(conversation);
            return nullptr;
        case XTYP_DISCONNECT: receiver->ended_.push_back(conversation); return nullptr;
        default: return nullptr;
    }
}

HCONV RawDdeClient::connect(std::string_view service, std::string_view topic) {
    const Name service_name(instance_, service), topic_name(instance_, topic);
    HCONV conversation = DdeConnect(instance_, service_name.get(), topic_name.get(), nullptr);
    if (conversation) conversations_.push_back(conversation);
    return conversation;
}

bool RawDdeClient::disconnect(HCONV conversation) {
    std::erase(conversations_, conversation);
    return DdeDisconnect(conversation) != 0;
}

std::optional<std::string> RawDdeClient::request(HCONV conversation, std::string_view item, UINT format) {
    const Name item_name(instance_, item);
    HDDEDATA data =
        DdeClientTransaction(nullptr, 0, conversation, item_name.get(), format, XTYP_REQUEST, timeout, nullptr);
    if (!data) return std::nullopt;
    std::string bytes = bytes_of(data);
    DdeFreeDataHandle(data);
    return bytes;
}

bool RawDdeClient::advise(HCONV conversation, std::string_view item, UINT format) {
    const Name item_name(instance_, item);
    return DdeClientTransaction(nullptr, 0, conversation, item_name.get(), format, XTYP_ADVSTART, timeout, nullptr) !=
           nullptr;
}

bool RawDdeClient::execute(HCONV conversation, std::string_view command, DWORD timeout_ms) {
    std::string bytes(command);
    DWORD result = 0;
    return DdeClientTransaction(reinterpret_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size() + 1),
                                conversation, nullptr, CF_TEXT, XTYP_EXECUTE, timeout_ms, &result) &&
           (result & DDE_FACK) != 0;
}

DWORD RawDdeClient::execute_later(HCONV conversation, std::string_view command) {
    std::string bytes(command);
    DWORD transaction = 0;
    if (!DdeClientTransaction(reinterpret_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size() + 1), conversation,
                              nullptr, CF_TEXT, XTYP_EXECUTE, TIMEOUT_ASYNC, &transaction)) {
        return 0;
    }
    return transaction;
}

std::optional<bool> RawDdeClient::answer(DWORD transaction) {
    for (const HCONV conversation : std::exchange(answered_, {})) DdeAbandonTransaction(instance_, conversation, 0);
    const auto found = answers_.find(transaction);
    return found != answers_.end() ? std::optional(found->second) : std::nullopt;
}

bool RawDdeClient::ended(HCONV conversation) const {
    CONVINFO info{};
    info.cb = sizeof info;
    return std::ranges::find(ended_, conversation) != ended_.end() ||
           !DdeQueryConvInfo(conversation, QID_SYNC, &info) || !IsWindow(info.hwndPartner);
}

bool RawDdeClient::poke(HCONV conversation, std::string_view item, std::string_view value) {
    return poke_bytes(conversation, item, std::string(value) + '\0');
}

bool RawDdeClient::poke_bytes(HCONV conversation, std::string_view item, std::string_view value) {
    const Name item_name(instance_, item);
    std::string bytes(value);
    DWORD result = 0;
    return DdeClientTransaction(reinterpret_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), conversation,
                                item_name.get(), CF_TEXT, XTYP_POKE, timeout, &result) &&
           (result & DDE_FACK) != 0;
}

namespace {

struct MessageExchange {
    HWND server = nullptr;
    bool answered = false;
    bool acknowledged = false;
    std::optional<std::string> data;
};

MessageExchange* exchange = nullptr;

LRESULT CALLBACK probe_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (!exchange) return DefWindowProcA(window, message, wparam, lparam);
    if (message == WM_DDE_ACK && !exchange->server) {
        exchange->server = reinterpret_cast<HWND>(wparam);
        GlobalDeleteAtom(LOWORD(lparam));
        GlobalDeleteAtom(HIWORD(lparam));
        return 0;
    }
    if (message == WM_DDE_ACK || message == WM_DDE_DATA) {
        UINT_PTR low = 0, high = 0;
        UnpackDDElParam(message, lparam, &low, &high);
        FreeDDElParam(message, lparam);
        if (message == WM_DDE_ACK) exchange->acknowledged = (low & 0x8000) != 0;
        if (message == WM_DDE_DATA && low) {
            const auto* bytes = static_cast<const char*>(GlobalLock(reinterpret_cast<HGLOBAL>(low)));
            exchange->data = std::string(bytes + block_head, GlobalSize(reinterpret_cast<HGLOBAL>(low)) - block_head);
            GlobalUnlock(reinterpret_cast<HGLOBAL>(low));
            GlobalFree(reinterpret_cast<HGLOBAL>(low));
        }
        GlobalDeleteAtom(static_cast<ATOM>(high));
        exchange->answered = true;
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

template <typename Send>
MessageExchange converse(std::string_view service, std::string_view topic, Send send) {
    WNDCLASSA probe_class{
        .lpfnWndProc = probe_procedure, .hInstance = GetModuleHandleA(nullptr), .lpszClassName = "KovDdeProbe"};
    RegisterClassA(&probe_class);
    HWND window =
        CreateWindowA("KovDdeProbe", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    MessageExchange state;
    exchange = &state;
    initiate(window, service, topic);
    if (state.server) {
        send(state.server, window);
        pump_until([&] { return state.answered; });
        PostMessageA(state.server, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(window), 0);
    }
    exchange = nullptr;
    DestroyWindow(window);
    return state;
}

}  // namespace

std::optional<std::string> dde_message_request(std::string_view service, std::string_view topic, std::string_view item,
                                               UINT format) {
    return converse(service, topic,
                    [&](HWND server, HWND window) {
                        PostMessageA(server, WM_DDE_REQUEST, reinterpret_cast<WPARAM>(window),
                                     MAKELPARAM(format, GlobalAddAtomA(std::string(item).c_str())));
                    })
        .data;
}

bool dde_message_poke(std::string_view service, std::string_view topic, std::string_view item, std::string_view value) {
    return converse(service, topic, [&](HWND server, HWND window) { post_text_poke(server, window, item, value); })
        .acknowledged;
}

DdeMessageWatcher::DdeMessageWatcher(std::string_view service, std::string_view topic, std::string_view item,
                                     std::string_view first_value)
    : item_(item), first_value_(first_value) {
    WNDCLASSA watcher_class{
        .lpfnWndProc = procedure, .hInstance = GetModuleHandleA(nullptr), .lpszClassName = "KovDdeWatcher"};
    RegisterClassA(&watcher_class);
    window_ =
        CreateWindowA("KovDdeWatcher", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    initiate(window_, service, topic);
    if (server_) pump_until([&] { return acknowledgements_.size() >= sent_; });
}

DdeMessageWatcher::~DdeMessageWatcher() {
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    if (server_) PostMessageA(server_, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(window_), 0);
    DestroyWindow(window_);
}

bool DdeMessageWatcher::accepted() const {
    return server_ && acknowledgements_.size() == sent_ && std::ranges::all_of(acknowledgements_, std::identity());
}

void DdeMessageWatcher::poke(std::string_view value) {
    send_poke(value);
    pump_until([&] { return acknowledgements_.size() >= sent_; });
}

const std::vector<std::string>& DdeMessageWatcher::advised(std::size_t count) {
    pump_until([&] { return advised_.size() >= count; });
    return advised_;
}

LRESULT CALLBACK DdeMessageWatcher::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* watcher = reinterpret_cast<DdeMessageWatcher*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!watcher) return DefWindowProcA(window, message, wparam, lparam);
    switch (message) {
        case WM_DDE_ACK: {
            if (!watcher->server_) {
                // The server's answer to the initiation, sent to us while it takes the conversation.
                watcher->server_ = reinterpret_cast<HWND>(wparam);
                GlobalDeleteAtom(LOWORD(lparam));
                GlobalDeleteAtom(HIWORD(lparam));
                HGLOBAL options = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(DDEADVISE));
                auto* advise = static_cast<DDEADVISE*>(GlobalLock(options));
                *advise = DDEADVISE{};
                advise->cfFormat = CF_TEXT;
                GlobalUnlock(options);
                const ATOM item = GlobalAddAtomA(watcher->item_.c_str());
                PostMessageA(watcher->server_, WM_DDE_ADVISE, reinterpret_cast<WPARAM>(window),
                             PackDDElParam(WM_DDE_ADVISE, reinterpret_cast<UINT_PTR>(options), item));
                ++watcher->sent_;
                watcher->send_poke(watcher->first_value_);
                return 0;
            }
            UINT_PTR status = 0, item = 0;
            UnpackDDElParam(message, lparam, &status, &item);
            FreeDDElParam(message, lparam);
            GlobalDeleteAtom(static_cast<ATOM>(item));
            watcher->acknowledgements_.push_back((status & DDE_FACK) != 0);
            return 0;
        }
        case WM_DDE_DATA: watcher->take_data(lparam); return 0;
        default: return DefWindowProcA(window, message, wparam, lparam);
    }
}

void DdeMessageWatcher::send_poke(std::string_view value) {
    post_text_poke(server_, window_, item_, std::string(value) + '\0');
    ++sent_;
}

void DdeMessageWatcher::take_data(LPARAM lparam) {
    UINT_PTR handle = 0, item = 0;
    UnpackDDElParam(WM_DDE_DATA, lparam, &handle, &item);
    FreeDDElParam(WM_DDE_DATA, lparam);
    auto memory = reinterpret_cast<HGLOBAL>(handle);
    bool wants_acknowledgement = false;
    if (memory) {
        const auto* data = static_cast<const DDEDATA*>(GlobalLock(memory));
        advised_.emplace_back(reinterpret_cast<const char*>(data) + block_head, GlobalSize(memory) - block_head);
        wants_acknowledgement = data->fAckReq;
        const bool ours_to_free = data->fRelease;
        GlobalUnlock(memory);
        if (ours_to_free) GlobalFree(memory);
    }
    if (!wants_acknowledgement) {
        GlobalDeleteAtom(static_cast<ATOM>(item));
        return;
    }
    PostMessageA(server_, WM_DDE_ACK, reinterpret_cast<WPARAM>(window_), PackDDElParam(WM_DDE_ACK, DDE_FACK, item));
}

}  // namespace kov::test
