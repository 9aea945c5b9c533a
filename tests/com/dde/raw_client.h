// A client that speaks to the programs through the DDE management library directly, as any other program would. A
// client holds one conversation on a service and topic at a time; another client holds another.
#pragma once

#include <windows.h>

#include <ddeml.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kov::test {

class RawDdeClient {
public:
    RawDdeClient();
    RawDdeClient(const RawDdeClient&) = delete;
    RawDdeClient& operator=(const RawDdeClient&) = delete;
    ~RawDdeClient();

    // Null when no server takes the conversation.
    HCONV connect(std::string_view service, std::string_view topic);
    // Ends the conversation, and with it its advise loops.
    bool disconnect(HCONV conversation);
    // The data exactly as the server made it; nothing when it gave none. The test system's servers acknowledge a
    // request after sending its data, and the next transaction on the conversation takes that for its answer: to read
    // more than once, use dde_message_request.
    std::optional<std::string> request(HCONV conversation, std::string_view item, UINT format = CF_TEXT);
    bool advise(HCONV conversation, std::string_view item, UINT format = CF_TEXT);
    // Whether the server took the command within the time-out, in milliseconds.
    bool execute(HCONV conversation, std::string_view command, DWORD timeout_ms = 5000);
    // Sends the command without waiting for its answer: the transaction, 0 when it could not be sent.
    DWORD execute_later(HCONV conversation, std::string_view command);
    // Once the answer to such a command has come: whether the server took the command. The library holds a command
    // that has been answered until it is given up, and takes the answer to the next transaction on the conversation
    // for that one's: this gives up the transactions of every conversation that had a command answered, which is
    // then the only one open on it.
    std::optional<bool> answer(DWORD transaction);
    // Whether the server has ended the conversation, or its program has gone.
    bool ended(HCONV conversation) const;
    // The value with its NUL, or the bytes exactly as they are.
    bool poke(HCONV conversation, std::string_view item, std::string_view value);
    bool poke_bytes(HCONV conversation, std::string_view item, std::string_view bytes);

    // What advise loops have delivered, oldest first.
    const std::vector<std::string>& advised() const { return advised_; }
    UINT xltable() const { return xltable_; }

private:
    static HDDEDATA CALLBACK callback(UINT type, UINT format, HCONV conversation, HSZ, HSZ, HDDEDATA data,
                                      ULONG_PTR data1, ULONG_PTR data2);

    DWORD instance_ = 0;
    UINT xltable_ = 0;
    std::vector<std::string> advised_;
    std::map<DWORD, bool> answers_;
    std::vector<HCONV> answered_;  // with commands answered and not yet given up
    std::vector<HCONV> conversations_;
    std::vector<HCONV> ended_;
};

// One request over the DDE messages themselves, below the management library: it carries data of every format as
// the server sent it. Nothing when no server answers or the server refuses.
std::optional<std::string> dde_message_request(std::string_view service, std::string_view topic, std::string_view item,
                                               UINT format);
// One poke the same way, of exactly these bytes: whether the server acknowledged it positively.
bool dde_message_poke(std::string_view service, std::string_view topic, std::string_view item, std::string_view value);

// A conversation over the DDE messages that watches an item and pokes values into it. Its advise loop and first poke
// are sent while the server is still taking the conversation, so that the server meets them before anything else it
// has to do, such as showing a screen that the conversation opened.
class DdeMessageWatcher {
public:
    DdeMessageWatcher(std::string_view service, std::string_view topic, std::string_view item,
                      std::string_view first_value);
    DdeMessageWatcher(const DdeMessageWatcher&) = delete;
    DdeMessageWatcher& operator=(const DdeMessageWatcher&) = delete;
    ~DdeMessageWatcher();

    // Whether the server took the conversation, the advise loop and every poke.
    bool accepted() const;
    // Pokes a value (with its NUL) and waits for the answer.
    void poke(std::string_view value);
    // What the loop has delivered, oldest first, once it has delivered `count` values or the time-out has passed.
    const std::vector<std::string>& advised(std::size_t count);

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void send_poke(std::string_view value);
    void take_data(LPARAM lparam);

    std::string item_;
    std::string first_value_;
    HWND window_ = nullptr;
    HWND server_ = nullptr;
    std::size_t sent_ = 0;                // transactions, the advise loop's included
    std::vector<bool> acknowledgements_;  // of the transactions, in order
    std::vector<std::string> advised_;
};

}  // namespace kov::test
