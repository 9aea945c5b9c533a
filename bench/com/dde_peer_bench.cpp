// The program over DDE beside a bare server of the management library's own, in this process: reading a field of
// 1,000 occurrences as text, and a hot link carrying 1,000 changes. Each should take at most three times the peer.
// Then a watched list scrolled, beside one ten times shorter.
#include <windows.h>

#include <benchmark/benchmark.h>
#include <ddeml.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "com/dde/raw_client.h"
#include "support/paths.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/windows/desktop.h"
#include "support/windows/program.h"

namespace kov::test {
namespace {

constexpr int occurrence_count = 1000;
constexpr int change_count = 1000;
constexpr DWORD timeout = 5000;
constexpr const char* peer_service = "peer";
constexpr UINT changed = WM_APP;  // the peer's own note of a poke

std::string lines_text() {
    std::string text;
    for (int index = 0; index < occurrence_count; ++index) text += "value " + std::to_string(index) + "\r\n";
    return text;
}

class Name {
public:
    Name(DWORD instance, std::string_view text)
        : instance_(instance), handle_(DdeCreateStringHandleA(instance, std::string(text).c_str(), CP_WINANSI)) {}
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;
    ~Name() { DdeFreeStringHandle(instance_, handle_); }
    HSZ get() const { return handle_; }

private:
    DWORD instance_;
    HSZ handle_;
};

// A server of one topic whose every item holds the last value poked into it; it tells its advise loops of each poke.
class PeerServer {
public:
    PeerServer() : thread_([this] { run(); }) {
        while (!ready_) Sleep(1);
    }
    PeerServer(const PeerServer&) = delete;
    PeerServer& operator=(const PeerServer&) = delete;
    ~PeerServer() {
        PostThreadMessageA(thread_id_, WM_QUIT, 0, 0);
        thread_.join();
    }

private:
    void run() {
        thread_id_ = GetCurrentThreadId();
        DdeInitializeA(&instance_, callback, APPCLASS_STANDARD, 0);
        {
            const Name service(instance_, peer_service);
            DdeNameService(instance_, service.get(), nullptr, DNS_REGISTER);
            serving_ = this;
            ready_ = true;
            MSG message;
            while (GetMessageA(&message, nullptr, 0, 0) > 0) {
                if (message.hwnd == nullptr && message.message == changed) post_advise(message);
                DispatchMessageA(&message);
            }
            DdeNameService(instance_, nullptr, nullptr, DNS_UNREGISTER);
        }
        DdeUninitialize(instance_);
    }

    void post_advise(const MSG& message) const {
        const auto topic = reinterpret_cast<HSZ>(message.wParam);
        const auto item = reinterpret_cast<HSZ>(message.lParam);
        DdePostAdvise(instance_, topic, item);
        DdeFreeStringHandle(instance_, topic);
        DdeFreeStringHandle(instance_, item);
    }

    static HDDEDATA CALLBACK callback(UINT type, UINT format, HCONV, HSZ topic, HSZ item, HDDEDATA data, ULONG_PTR,
                                      ULONG_PTR) {
        PeerServer& self = *serving_;
        switch (type) {
            case XTYP_CONNECT:
            case XTYP_ADVSTART: return reinterpret_cast<HDDEDATA>(TRUE);
            case XTYP_REQUEST:
            case XTYP_ADVREQ:
                return format != CF_TEXT
                           ? nullptr
                           : DdeCreateDataHandle(self.instance_, reinterpret_cast<BYTE*>(self.value_.data()),
                                                 static_cast<DWORD>(self.value_.size()), 0, item, CF_TEXT, 0);
            case XTYP_POKE: {
                self.value_.resize(DdeGetData(data, nullptr, 0, 0));
                DdeGetData(data, reinterpret_cast<BYTE*>(self.value_.data()), static_cast<DWORD>(self.value_.size()),
                           0);
                // The loops are told once the poke has been answered.
                PostThreadMessageA(self.thread_id_, changed, reinterpret_cast<WPARAM>(topic),
                                   reinterpret_cast<LPARAM>(item));
                DdeKeepStringHandle(self.instance_, topic);
                DdeKeepStringHandle(self.instance_, item);
                return reinterpret_cast<HDDEDATA>(DDE_FACK);
            }
            default: return nullptr;
        }
    }

    static inline PeerServer* serving_ = nullptr;
    DWORD instance_ = 0;
    DWORD thread_id_ = 0;
    std::atomic<bool> ready_ = false;
    std::string value_ = lines_text() + '\0';
    std::thread thread_;
};

// The benchmark's own client: requests on a conversation of their own, pokes, commands, and the data that advise
// loops deliver.
class Client {
public:
    Client() { DdeInitializeA(&instance_, callback, APPCMD_CLIENTONLY, 0); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    ~Client() { DdeUninitialize(instance_); }

    HCONV connect(std::string_view service, std::string_view topic) const {
        const Name service_name(instance_, service), topic_name(instance_, topic);
        return DdeConnect(instance_, service_name.get(), topic_name.get(), nullptr);
    }

    bool poke(HCONV conversation, const Name& item, std::string value) const {
        DWORD result = 0;
        return DdeClientTransaction(reinterpret_cast<BYTE*>(value.data()), static_cast<DWORD>(value.size() + 1),
                                    conversation, item.get(), CF_TEXT, XTYP_POKE, timeout, &result) != nullptr;
    }

    bool execute(HCONV conversation, std::string command) const {
        DWORD result = 0;
        return DdeClientTransaction(reinterpret_cast<BYTE*>(command.data()), static_cast<DWORD>(command.size() + 1),
                                    conversation, nullptr, CF_TEXT, XTYP_EXECUTE, timeout, &result) != nullptr;
    }

    // The item's name stays with the loop: a server reads it when it takes the message.
    bool advise(HCONV conversation, const Name& item, UINT type = XTYP_ADVSTART) const {
        return DdeClientTransaction(nullptr, 0, conversation, item.get(), CF_TEXT, type, timeout, nullptr) != nullptr;
    }
    bool stop_advise(HCONV conversation, const Name& item) const { return advise(conversation, item, XTYP_ADVSTOP); }

    DWORD instance() const { return instance_; }
    // The last data that an advise loop of the conversation delivered.
    static const std::string& advised(HCONV conversation) { return advised_[conversation]; }

private:
    static HDDEDATA CALLBACK callback(UINT type, UINT, HCONV conversation, HSZ, HSZ, HDDEDATA data, ULONG_PTR,
                                      ULONG_PTR) {
        if (type != XTYP_ADVDATA) return nullptr;
        std::string& bytes = advised_[conversation];
        bytes.resize(DdeGetData(data, nullptr, 0, 0));
        DdeGetData(data, reinterpret_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), 0);
        return reinterpret_cast<HDDEDATA>(DDE_FACK);
    }

    static inline std::map<HCONV, std::string> advised_;
    DWORD instance_ = 0;
};

// The procedure scroll_ROWS(turn) of ours, which scrolls the list of that many rows a row at a time through its first
// 100, showing each at once, then reports the turn.
std::string scroll_procedure(int rows) {
    const std::string size = std::to_string(rows);
    return "proc scroll_" + size + "(turn)\n    vars i\n    for i = 1 while i <= 100\n    {\n        list_" + size +
           "->first_occurrence = i\n        call sm_flush()\n    }\n    @app()->title = \"scrolled \" ## turn\n";
}

// kovrun.exe as the service "ours", showing a screen "orders" whose field "lines" has 1,000 occurrences, and whose
// "mirror" follows the peer's "customer" from ^link to ^unlink.
class Ours {
public:
    Ours() {
        const std::string scrolls = scroll_procedure(1000) + scroll_procedure(10000);
        directory_.write("orders", compile_screen(R"(title = "Orders"
field = [{name = "lines", type = "single_line_text", line = 1, column = 1, length = 12, elements = 4, max_occurrences = 1000},
         {name = "mirror", type = "single_line_text", line = 6, column = 1, length = 12},
         {name = "list_1000", type = "single_line_text", line = 8, column = 1, length = 12, elements = 4, max_occurrences = 1000},
         {name = "list_10000", type = "single_line_text", line = 8, column = 16, length = 12, elements = 4, max_occurrences = 10000}]
kpl = """
proc fill_lists
    vars i
    for i = 1 while i <= 10000
    {
        list_10000[i] = "value " ## i
        if i <= 1000
            list_1000[i] = "value " ## i
    }
    @app()->title = "filled"
)" + scrolls + R"(proc link
    @app()->title = "linked " ## sm_dde_client_connect_hot("peer", "orders", "customer", "mirror")
proc unlink
    @app()->title = "unlinked " ## sm_dde_client_disconnect("peer", "orders", "customer", "mirror")
"""
)"));
        const std::string ini = std::filesystem::absolute("ours.ini").string();
        directory_.write(ini, "[Corvane Options]\nFrameTitle=bench\n");
        program_.emplace("\"" + dist_dir() + "/kovrun.exe\" -ini \"" + ini + "\" orders");
        frame_ = program_->wait_for_window("kovframe");
    }

    HWND frame() const { return frame_; }

private:
    ScratchDirectory directory_;
    std::optional<Program> program_;
    HWND frame_ = nullptr;
};

// The management library lets one instance hold only one conversation with a service and topic. Pokes and commands
// go over conversations without advise loops: while the system's client waits for a poke's acknowledgement, it may
// take advise data of the poke's item that arrives on that conversation for the acknowledgement, and lose the data.
struct Peers {
    PeerServer peer;
    Client client;
    Client sender;
    Ours ours;
    HCONV with_peer = client.connect(peer_service, "orders");
    HCONV with_ours = client.connect("ours", "orders");
    HCONV sending_to_peer = sender.connect(peer_service, "orders");
    HCONV sending_to_ours = sender.connect("ours", "orders");
};

Peers& peers() {
    static Peers both;
    return both;
}

// Each read has a conversation of its own: the system's server acknowledges a request once more after its data, and
// the next transaction of the conversation would take that for its own answer.
void read_lines(benchmark::State& state, const char* service) {
    Peers& both = peers();
    const Name item(both.sender.instance(), "lines");
    both.sender.poke(std::string_view(service) == peer_service ? both.sending_to_peer : both.sending_to_ours, item,
                     lines_text());
    for (auto _ : state) {
        const std::optional<std::string> data = dde_message_request(service, "orders", "lines", CF_TEXT);
        if (!data || data->size() < 8 * occurrence_count) state.SkipWithError("no data");
    }
}

// Runs a procedure of ours and waits for the title that it reports.
bool run_in_ours(const Peers& both, const std::string& procedure, std::string_view reported) {
    return both.sender.execute(both.sending_to_ours, "^" + procedure) &&
           wait_until([&] { return window_text(both.ours.frame()) == reported; });
}

// Each change is poked into the peer's "customer" and counted when an advise loop of the client delivers that very
// value: directly from the peer, or from our "mirror", which follows the peer over a hot link. Each case ends its
// loop, and ours its link, so that neither case carries the other's traffic.
void hot_changes(benchmark::State& state, bool through_ours) {
    Peers& both = peers();
    const HCONV watched = through_ours ? both.with_ours : both.with_peer;
    const Name item(both.client.instance(), through_ours ? "mirror" : "customer");
    const Name customer(both.sender.instance(), "customer");
    // A field's text comes as a line.
    const std::string line_end = through_ours ? "\r\n" : "";
    if (through_ours && !run_in_ours(both, "link", "linked 1")) state.SkipWithError("no link");
    if (!both.client.advise(watched, item)) state.SkipWithError("no advise loop");
    static int value = 0;
    for (auto _ : state) {
        for (int change = 0; change < change_count && !state.error_occurred(); ++change) {
            const std::string expected = std::to_string(++value) + line_end + '\0';
            both.sender.poke(both.sending_to_peer, customer, std::to_string(value));
            if (!wait_until([&] { return Client::advised(watched) == expected; }))
                state.SkipWithError("a change did not arrive");
        }
    }
    both.client.stop_advise(watched, item);
    if (through_ours && !run_in_ours(both, "unlink", "unlinked 1")) state.SkipWithError("the link stayed");
}

// A list that a partner watches, scrolled a row at a time through 100 rows, each shown at once: its windows show other
// occurrences, but none of its data changes. That should cost as much for a list of 10,000 as for one of 1,000.
void scrolled_list(benchmark::State& state) {
    Peers& both = peers();
    const std::string list = "list_" + std::to_string(state.range(0));
    static const bool filled = run_in_ours(both, "fill_lists", "filled");
    if (!filled) state.SkipWithError("the lists were not filled");
    const Name item(both.client.instance(), list);
    if (!both.client.advise(both.with_ours, item)) state.SkipWithError("no advise loop");
    static int turn = 0;
    const auto scroll = [&] {
        ++turn;
        const std::string number = std::to_string(turn);
        if (!run_in_ours(both, "scroll_" + std::to_string(state.range(0)) + "(" + number + ")", "scrolled " + number))
            state.SkipWithError("the list was not scrolled");
    };
    // The first scroll posts the list to the new loop.
    scroll();
    for (auto _ : state) scroll();
    both.client.stop_advise(both.with_ours, item);
}

BENCHMARK_CAPTURE(read_lines, ours, "ours")->Name("dde_read_1000_occurrences/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read_lines, peer, peer_service)
    ->Name("dde_read_1000_occurrences/peer")
    ->Unit(benchmark::kMillisecond);
// One run each: a link is made once.
BENCHMARK_CAPTURE(hot_changes, ours, true)
    ->Name("dde_hot_1000_changes/ours")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hot_changes, peer, false)
    ->Name("dde_hot_1000_changes/peer")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(scrolled_list)->Name("dde_watched_list_scrolled")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kov::test
