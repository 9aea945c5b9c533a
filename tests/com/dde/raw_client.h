// A client that speaks to the programs through the DDE management library directly, as any other program would.
#pragma once

#include <windows.h>

#include <ddeml.h>

#include <optional>
#include <string>
#include <string_view>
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
    bool execute(HCONV conversation, std::string_view command);
    // The value with its NUL, or the bytes exactly as they are.
    bool poke(HCONV conversation, std::string_view item, std::string_view value);
    bool poke_bytes(HCONV conversation, std::string_view item, std::string_view bytes);

    // What advise loops have delivered, oldest first.
    const std::vector<std::string>& advised() const { return advised_; }
    UINT xltable() const { return xltable_; }

private:
    static HDDEDATA CALLBACK callback(UINT type, UINT format, HCONV, HSZ, HSZ, HDDEDATA data, ULONG_PTR, ULONG_PTR);

    DWORD instance_ = 0;
    UINT xltable_ = 0;
    std::vector<std::string> advised_;
    std::vector<HCONV> conversations_;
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
