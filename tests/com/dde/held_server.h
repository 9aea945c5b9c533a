// A server that speaks the DDE messages themselves, on a thread of its own, and answers a request or an advise loop
// only when the test says so: a peer that is slow, or never answers. It serves any topic of its service. Items it
// serves ("ready", with "ready", and those the test names) are answered at once, and their advise loops, like those it
// accepts when told, kept until a client stops them. Pokes and commands are taken at once. (The test's own thread may
// wait on a program that waits on this.)
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/non_copyable.h"

namespace kov::test {

class HeldDdeServer : NonCopyable {
public:
    explicit HeldDdeServer(std::string service);
    ~HeldDdeServer();

    // The items asked for and not yet answered, oldest first; those of advise loops after "advise ".
    std::vector<std::string> held() const;
    // Answers the oldest held request for the item with the value and a NUL, then keeps its advise loop, if held.
    bool answer(std::string_view item, std::string_view value);
    // Refuses the oldest held request for the item.
    bool refuse(std::string_view item);
    // Refuses the oldest held advise loop on the item; a loop kept on it goes on.
    bool refuse_loop(std::string_view item);
    // Answers so, and at once serves the item with a new value as serve() does: the answer and the data arrive one
    // right after the other. How many advise loops were sent the value; -1 when no request was held.
    int answer_then_serve(std::string_view item, std::string_view answered, std::string_view served);
    // Acknowledges the oldest held advise loop on the item and keeps it.
    bool accept(std::string_view item);
    // Serves the item with `before` as serve() does, accepts its oldest held advise loop, and serves it with `after`:
    // the three arrive one right after the other. False when no loop was held.
    bool accept_between(std::string_view item, std::string_view before, std::string_view after);
    // Stops and starts again, as a program does that is ended and started again: its window goes without a word to
    // its clients, and a new one takes new conversations.
    void restart();
    // Puts a link to the item on the clipboard, in the form that a program offers it for pasting.
    bool offer_link(std::string_view topic, std::string_view item) const;

    // Serves the item with the value from now on, and sends it to each advise loop on the item; how many there were.
    int serve(std::string_view item, std::string_view value);
    // Holds requests and advise loops for the item from now on; the loops kept go on.
    void hold(std::string_view item);
    // From now on acknowledges each request once more after its data, as some servers do, and posts that
    // acknowledgement as the client's next message comes in: so it reaches the client after its next transaction has
    // gone out, ahead of that transaction's answer. `with_the_datas_name`: answers a request it serves under the
    // request's own name, and names the item in that acknowledgement by the same name, without a reference of its own,
    // as a management library may.
    void acknowledge_requests_late(bool with_the_datas_name = false);
    // From now on holds the acknowledgement of each poke, until acknowledge_pokes().
    void hold_pokes();
    // Acknowledges the pokes held, oldest first, and takes later ones at once again; how many there were.
    int acknowledge_pokes();
    // Forgets the pokes held without a word, as a peer that drops an answer, and takes later ones at once again; how
    // many there were.
    int drop_pokes();
    // Ends every conversation that a client holds with it.
    void end_conversations();
    // From now on, before it takes a client's conversation, opens one of its own with that service on that topic and
    // ends it again: a peer that calls its client back while the client waits for it to answer.
    void call_back_first(std::string_view service, std::string_view topic);
    // Whether each such conversation was taken, in order.
    std::vector<bool> called_back() const;
    // Every request, advise start, poke and command taken, in order: "request item", "advise item",
    // "poke item=value" (without its NUL) and "execute command".
    std::vector<std::string> received() const;
    // When the client posted the last of them taken as `taken` (as received() names it), in system ticks; none when
    // none was. The client's wait for the answer runs from then.
    std::optional<DWORD> posted_at(std::string_view taken) const;
    // The items of the advise loops kept, oldest first; and those that clients stopped, in order.
    std::vector<std::string> loops() const;
    std::vector<std::string> stopped() const;

private:
    struct Held {
        HWND client = nullptr;
        std::string item;
        ATOM atom = 0;
        bool advise = false;
        HGLOBAL options = nullptr;  // an advise loop's
    };

    void run();
    // Runs the work on the server's thread, and returns when it is done.
    void on_server(const std::function<void()>& work) const;
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    struct Loop {
        HWND client = nullptr;
        std::string item;
    };

    // `name`: the item's name, whose reference the message takes; none makes one.
    void send_data(HWND client, std::string_view item, std::string_view value, bool response = true, ATOM name = 0);
    void acknowledge(HWND client, ATOM item, bool positive = true) const;
    void start_loop(HWND client, ATOM item, HGLOBAL options);
    void stop_loop(HWND client, ATOM item);
    bool answer_here(std::string_view item, std::string_view value);
    bool refuse_here(std::string_view item, bool advise);
    int serve_here(std::string_view item, std::string_view value);
    void take_poke(HWND client, ATOM item, HGLOBAL data);
    void take_command(HWND client, HGLOBAL command);
    bool accept_here(std::string_view item, HWND client = nullptr);
    HWND make_window();
    void forget_all();
    bool offer_link_here(std::string_view topic, std::string_view item) const;
    void call_back();
    void post_late_acknowledgements(HWND client);
    void forget_client(HWND client);

    std::string service_;
    HWND window_ = nullptr;
    // Used on the server's thread only:
    std::vector<HWND> clients_;  // those whose conversations it took, until they end
    std::vector<Held> held_;
    std::map<std::string, std::string> served_{{"ready", "ready"}};
    std::vector<Loop> loops_;
    std::vector<std::string> stopped_;
    std::vector<std::string> received_;
    std::vector<DWORD> posted_;  // when each was posted
    std::string call_back_service_;
    std::string call_back_topic_;
    bool acknowledging_late_ = false;
    bool late_with_the_datas_name_ = false;
    std::vector<Loop> late_acknowledgements_;  // each a client and the item that it requested
    bool calling_back_ = false;                // while the call back opens: its partner answers it
    HWND called_ = nullptr;                    // the partner that answered it, while it ends
    std::vector<bool> called_back_;
    bool holding_pokes_ = false;
    std::vector<std::pair<HWND, ATOM>> held_pokes_;  // each a client and the item poked
    HANDLE ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread thread_;
};

}  // namespace kov::test
