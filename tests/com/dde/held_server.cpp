#include "com/dde/held_server.h"

#include <dde.h>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace kov::test {
namespace {

constexpr const char* window_class = "KovDdeHeldServer";
constexpr UINT run_work = WM_APP;          // lParam: the work
constexpr UINT_PTR acknowledged = 0x8000;  // the acknowledgement's flag
constexpr std::size_t data_head = offsetof(DDEDATA, Value);

std::string atom_text(ATOM atom) {
    char text[256] = {};
    const UINT length = atom ? GlobalGetAtomNameA(atom, text, sizeof text) : 0;
    return std::string(text, length);
}

bool same_text(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

}  // namespace

HeldDdeServer::HeldDdeServer(std::string service) : service_(std::move(service)), thread_([this] { run(); }) {
    WaitForSingleObject(ready_, INFINITE);
}

HeldDdeServer::~HeldDdeServer() {
    on_server([this] {
        DestroyWindow(window_);
        PostQuitMessage(0);
    });
    thread_.join();
    CloseHandle(ready_);
}

void HeldDdeServer::run() {
    WNDCLASSA held_class{
        .lpfnWndProc = procedure, .hInstance = GetModuleHandleA(nullptr), .lpszClassName = window_class};
    RegisterClassA(&held_class);
    window_ = make_window();
    SetEvent(ready_);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
}

// Top-level, for the broadcast that opens a conversation reaches only those.
HWND HeldDdeServer::make_window() {
    const HWND window =
        CreateWindowA(window_class, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return window;
}

void HeldDdeServer::on_server(const std::function<void()>& work) const {
    SendMessageA(window_, run_work, 0, reinterpret_cast<LPARAM>(&work));
}

std::vector<std::string> HeldDdeServer::held() const {
    std::vector<std::string> items;
    on_server([&] {
        for (const Held& held : held_) items.push_back((held.advise ? "advise " : "") + held.item);
    });
    return items;
}

bool HeldDdeServer::answer(std::string_view item, std::string_view value) {
    bool answered = false;
    on_server([&] { answered = answer_here(item, value); });
    return answered;
}

bool HeldDdeServer::refuse(std::string_view item) {
    bool refused = false;
    on_server([&] { refused = refuse_here(item, false); });
    return refused;
}

bool HeldDdeServer::refuse_loop(std::string_view item) {
    bool refused = false;
    on_server([&] { refused = refuse_here(item, true); });
    return refused;
}

// The client frees the options of an advise loop that is refused, and the server's acknowledgement takes the item.
bool HeldDdeServer::refuse_here(std::string_view item, bool advise) {
    const auto refused =
        std::ranges::find_if(held_, [&](const Held& held) { return held.advise == advise && held.item == item; });
    if (refused == held_.end()) return false;
    acknowledge(refused->client, refused->atom, false);
    held_.erase(refused);
    return true;
}

bool HeldDdeServer::accept(std::string_view item) {
    bool accepted = false;
    on_server([&] { accepted = accept_here(item); });
    return accepted;
}

bool HeldDdeServer::accept_between(std::string_view item, std::string_view before, std::string_view after) {
    bool accepted = false;
    on_server([&] {
        serve_here(item, before);
        accepted = accept_here(item);
        if (accepted) serve_here(item, after);
    });
    return accepted;
}

void HeldDdeServer::restart() {
    on_server([this] {
        const HWND stopped = std::exchange(window_, make_window());
        DestroyWindow(stopped);
        forget_all();
    });
}

bool HeldDdeServer::offer_link(std::string_view topic, std::string_view item) const {
    bool offered = false;
    on_server([&] { offered = offer_link_here(topic, item); });
    return offered;
}

int HeldDdeServer::answer_then_serve(std::string_view item, std::string_view answered, std::string_view served) {
    int sent = -1;
    on_server([&] {
        if (answer_here(item, answered)) sent = serve_here(item, served);
    });
    return sent;
}

int HeldDdeServer::serve(std::string_view item, std::string_view value) {
    int sent = 0;
    on_server([&] { sent = serve_here(item, value); });
    return sent;
}

int HeldDdeServer::serve_here(std::string_view item, std::string_view value) {
    served_[std::string(item)] = value;
    int sent = 0;
    for (const Loop& loop : loops_) {
        if (!same_text(loop.item, std::string(item))) continue;
        send_data(loop.client, loop.item, value, false);
        ++sent;
    }
    return sent;
}

void HeldDdeServer::hold(std::string_view item) {
    on_server([&] { served_.erase(std::string(item)); });
}

void HeldDdeServer::call_back_first(std::string_view service, std::string_view topic) {
    on_server([&] {
        call_back_service_ = service;
        call_back_topic_ = topic;
    });
}

void HeldDdeServer::acknowledge_requests_late(bool with_the_datas_name) {
    on_server([this, with_the_datas_name] {
        acknowledging_late_ = true;
        late_with_the_datas_name_ = with_the_datas_name;
    });
}

void HeldDdeServer::hold_pokes() {
    on_server([this] { holding_pokes_ = true; });
}

int HeldDdeServer::acknowledge_pokes() {
    int acknowledged = 0;
    on_server([&] {
        holding_pokes_ = false;
        for (const auto& [client, item] : std::exchange(held_pokes_, {})) {
            acknowledge(client, item);
            ++acknowledged;
        }
    });
    return acknowledged;
}

int HeldDdeServer::drop_pokes() {
    int dropped = 0;
    on_server([&] {
        holding_pokes_ = false;
        for (const auto& poke : std::exchange(held_pokes_, {})) {
            GlobalDeleteAtom(poke.second);
            ++dropped;
        }
    });
    return dropped;
}

void HeldDdeServer::end_conversations() {
    on_server([this] {
        for (const HWND client : std::exchange(clients_, {})) {
            PostMessageA(client, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(window_), 0);
            forget_client(client);
        }
    });
}

void HeldDdeServer::forget_client(HWND client) {
    std::erase_if(held_, [&](const Held& held) { return held.client == client; });
    std::erase_if(loops_, [&](const Loop& loop) { return loop.client == client; });
    std::erase_if(held_pokes_, [&](const auto& poke) {
        if (poke.first != client) return false;
        GlobalDeleteAtom(poke.second);
        return true;
    });
}

void HeldDdeServer::post_late_acknowledgements(HWND client) {
    std::erase_if(late_acknowledgements_, [&](const Loop& late) {
        if (late.client != client) return false;
        const char* item = late.item.c_str();
        acknowledge(client, late_with_the_datas_name_ ? GlobalFindAtomA(item) : GlobalAddAtomA(item));
        return true;
    });
}

std::vector<bool> HeldDdeServer::called_back() const {
    std::vector<bool> taken;
    on_server([&] { taken = called_back_; });
    return taken;
}

// The partner answers while the opening is sent, and the conversation ends at once.
void HeldDdeServer::call_back() {
    const ATOM service = GlobalAddAtomA(call_back_service_.c_str());
    const ATOM topic = GlobalAddAtomA(call_back_topic_.c_str());
    called_ = nullptr;
    calling_back_ = true;
    SendMessageA(HWND_BROADCAST, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(window_), MAKELPARAM(service, topic));
    calling_back_ = false;
    GlobalDeleteAtom(service);
    GlobalDeleteAtom(topic);
    called_back_.push_back(called_ != nullptr);
    if (called_) PostMessageA(called_, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(window_), 0);
}

std::vector<std::string> HeldDdeServer::received() const {
    std::vector<std::string> taken;
    on_server([&] { taken = received_; });
    return taken;
}

std::optional<DWORD> HeldDdeServer::posted_at(std::string_view taken) const {
    std::optional<DWORD> posted;
    on_server([&] {
        const auto last = std::find(received_.rbegin(), received_.rend(), taken);
        if (last != received_.rend()) posted = posted_[static_cast<std::size_t>(received_.rend() - last - 1)];
    });
    return posted;
}

std::vector<std::string> HeldDdeServer::loops() const {
    std::vector<std::string> items;
    on_server([&] {
        for (const Loop& loop : loops_) items.push_back(loop.item);
    });
    return items;
}

std::vector<std::string> HeldDdeServer::stopped() const {
    std::vector<std::string> items;
    on_server([&] { items = stopped_; });
    return items;
}

LRESULT CALLBACK HeldDdeServer::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* server = reinterpret_cast<HeldDdeServer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (server && message == run_work) {
        (*reinterpret_cast<const std::function<void()>*>(lparam))();
        return 0;
    }
    if (!server || message < WM_DDE_FIRST || message > WM_DDE_LAST)
        return DefWindowProcA(window, message, wparam, lparam);
    const LRESULT result = server->handle(message, wparam, lparam);
    // What a client asks for comes posted, and the message keeps the time of its posting.
    server->posted_.resize(server->received_.size(), static_cast<DWORD>(GetMessageTime()));
    return result;
}

LRESULT HeldDdeServer::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    const auto client = reinterpret_cast<HWND>(wparam);
    if (message == WM_DDE_TERMINATE)
        std::erase_if(late_acknowledgements_, [&](const Loop& late) { return late.client == client; });
    else if (message != WM_DDE_ACK && message != WM_DDE_INITIATE)
        post_late_acknowledgements(client);
    if (message == WM_DDE_EXECUTE) {
        take_command(client, reinterpret_cast<HGLOBAL>(lparam));
        return 0;
    }
    if (message == WM_DDE_ACK && calling_back_) {
        if (!called_) called_ = client;
        GlobalDeleteAtom(LOWORD(lparam));
        GlobalDeleteAtom(HIWORD(lparam));
        return 0;
    }
    if (message == WM_DDE_TERMINATE && client == called_ && called_) {
        called_ = nullptr;
        return 0;
    }
    if (message == WM_DDE_INITIATE) {
        const std::string service = atom_text(LOWORD(lparam));
        const std::string topic = atom_text(HIWORD(lparam));
        if (!same_text(service, service_) || topic.empty()) return 0;
        if (!call_back_service_.empty()) call_back();
        clients_.push_back(client);
        SendMessageA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(window_),
                     MAKELPARAM(GlobalAddAtomA(service.c_str()), GlobalAddAtomA(topic.c_str())));
        return 0;
    }
    UINT_PTR low = 0, high = 0;
    UnpackDDElParam(message, lparam, &low, &high);
    FreeDDElParam(message, lparam);
    const auto atom = static_cast<ATOM>(high);
    const auto served = served_.find(atom_text(atom));
    switch (message) {
        case WM_DDE_REQUEST:
            received_.push_back("request " + atom_text(atom));
            if (served != served_.end()) {
                // The request's own name goes with its answer, or a name of the answer's own.
                send_data(client, served->first, served->second, true, late_with_the_datas_name_ ? atom : 0);
                if (!late_with_the_datas_name_) GlobalDeleteAtom(atom);
            } else {
                held_.push_back({client, atom_text(atom), atom});
            }
            break;
        case WM_DDE_ADVISE:
            received_.push_back("advise " + atom_text(atom));
            if (served != served_.end())
                start_loop(client, atom, reinterpret_cast<HGLOBAL>(low));
            else
                held_.push_back({client, atom_text(atom), atom, true, reinterpret_cast<HGLOBAL>(low)});
            break;
        case WM_DDE_UNADVISE: stop_loop(client, atom); break;
        case WM_DDE_POKE: take_poke(client, atom, reinterpret_cast<HGLOBAL>(low)); break;
        case WM_DDE_TERMINATE:
            // One that answers the server's own end is not answered again.
            if (std::erase(clients_, client) > 0)
                PostMessageA(client, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(window_), 0);
            forget_client(client);
            break;
        default:
            if (atom) GlobalDeleteAtom(atom);
            break;
    }
    return 0;
}

void HeldDdeServer::send_data(HWND client, std::string_view item, std::string_view value, bool response, ATOM name) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, data_head + value.size() + 1);
    auto* data = static_cast<DDEDATA*>(GlobalLock(block));
    *data = {};
    data->fResponse = response ? 1 : 0;
    data->fRelease = 1;
    data->cfFormat = CF_TEXT;
    std::ranges::copy(value, reinterpret_cast<char*>(data) + data_head);
    reinterpret_cast<char*>(data)[data_head + value.size()] = '\0';
    GlobalUnlock(block);
    const ATOM atom = name ? name : GlobalAddAtomA(std::string(item).c_str());
    PostMessageA(client, WM_DDE_DATA, reinterpret_cast<WPARAM>(window_),
                 PackDDElParam(WM_DDE_DATA, reinterpret_cast<UINT_PTR>(block), atom));
    if (response && acknowledging_late_) late_acknowledgements_.push_back({client, std::string(item)});
}

bool HeldDdeServer::answer_here(std::string_view item, std::string_view value) {
    const auto request =
        std::ranges::find_if(held_, [&](const Held& held) { return !held.advise && held.item == item; });
    if (request == held_.end()) return false;
    send_data(request->client, item, value);
    GlobalDeleteAtom(request->atom);
    const HWND client = request->client;
    held_.erase(request);
    accept_here(item, client);
    return true;
}

bool HeldDdeServer::accept_here(std::string_view item, HWND client) {
    const auto loop = std::ranges::find_if(held_, [&](const Held& held) {
        return held.advise && held.item == item && (!client || held.client == client);
    });
    if (loop == held_.end()) return false;
    const Held accepted = *loop;
    held_.erase(loop);
    start_loop(accepted.client, accepted.atom, accepted.options);
    return true;
}

void HeldDdeServer::forget_all() {
    clients_.clear();
    for (const Held& held : std::exchange(held_, {})) {
        if (held.options) GlobalFree(held.options);
        GlobalDeleteAtom(held.atom);
    }
    loops_.clear();
}

// The data stays the client's: the management library frees it when the poke is acknowledged.
void HeldDdeServer::take_poke(HWND client, ATOM item, HGLOBAL data) {
    constexpr std::size_t value_head = offsetof(DDEPOKE, Value);
    const auto* bytes = static_cast<const char*>(GlobalLock(data));
    std::string value = bytes ? std::string(bytes + value_head, GlobalSize(data) - value_head) : std::string();
    if (bytes) GlobalUnlock(data);
    received_.push_back("poke " + atom_text(item) + "=" + value.substr(0, value.find('\0')));
    if (holding_pokes_)
        held_pokes_.emplace_back(client, item);
    else
        acknowledge(client, item);
}

// The command stays the client's, which frees it once it is acknowledged.
void HeldDdeServer::take_command(HWND client, HGLOBAL command) {
    const auto* text = static_cast<const char*>(GlobalLock(command));
    received_.push_back("execute " + std::string(text ? text : ""));
    if (text) GlobalUnlock(command);
    PostMessageA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(window_),
                 PackDDElParam(WM_DDE_ACK, acknowledged, reinterpret_cast<UINT_PTR>(command)));
}

void HeldDdeServer::acknowledge(HWND client, ATOM item, bool positive) const {
    PostMessageA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(window_),
                 PackDDElParam(WM_DDE_ACK, positive ? acknowledged : 0, item));
}

// A loop that is started again stays one loop.
void HeldDdeServer::start_loop(HWND client, ATOM item, HGLOBAL options) {
    const std::string text = atom_text(item);
    GlobalFree(options);
    if (std::ranges::none_of(loops_, [&](const Loop& loop) { return loop.client == client && loop.item == text; }))
        loops_.push_back({client, text});
    acknowledge(client, item);
}

// Also ends a loop on the item that the server holds unanswered.
void HeldDdeServer::stop_loop(HWND client, ATOM item) {
    const std::string text = atom_text(item);
    stopped_.push_back(text);
    std::erase_if(loops_, [&](const Loop& loop) { return loop.client == client && same_text(loop.item, text); });
    std::erase_if(held_, [&](const Held& held) {
        if (!held.advise || held.client != client || !same_text(held.item, text)) return false;
        GlobalFree(held.options);
        GlobalDeleteAtom(held.atom);
        return true;
    });
    acknowledge(client, item);
}

bool HeldDdeServer::offer_link_here(std::string_view topic, std::string_view item) const {
    std::string block = service_ + '\0' + std::string(topic) + '\0' + std::string(item) + '\0' + '\0';
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, block.size());
    std::ranges::copy(block, static_cast<char*>(GlobalLock(memory)));
    GlobalUnlock(memory);
    if (!OpenClipboard(window_)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    const bool offered = SetClipboardData(RegisterClipboardFormatA("Link"), memory) != nullptr;
    CloseClipboard();
    if (!offered) GlobalFree(memory);
    return offered;
}

}  // namespace kov::test
