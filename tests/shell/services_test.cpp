#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include <kov/dialogs.h>
#include <kov/mswin.h>

#include "mswin/context.h"
#include "mswin/gdi/modal_guard.h"
#include "mswin/ini.h"
#include "mswin/input/keyboard.h"
#include "mswin/input/message_loop.h"
#include "mswin/input/type_ahead.h"
#include "mswin/services/help.h"
#include "mswin/services/output_window.h"
#include "mswin/services/timer.h"
#include "mswin/shell/settings.h"
#include "px/input/queue.h"
#include "px/opcodes.h"
#include "runtime/os.h"
#include "runtime/scope_guard.h"
#include "runtime/setup/key_tables.h"
#include "runtime/setup/setup.h"
#include "runtime/text.h"
#include "support/scratch_directory.h"
#include "support/windows/desktop.h"
#include "support/windows/read_elsewhere.h"

namespace kov::test {
namespace {

class IniFile : public ::testing::Test {
protected:
    void write(const std::string& text) {
        mw_context().ini_file = std::filesystem::absolute("test.ini").string();
        directory_.write(mw_context().ini_file, text);
    }

private:
    ScratchDirectory directory_;
};

TEST_F(IniFile, LongValuesAndKeyListsAreReadWhole) {
    std::string text = "[Environment]\nLONG=" + std::string(3000, 'x') + "\n";
    for (int number = 0; number < 300; ++number) text += "VARIABLE_" + std::to_string(number) + "=%KOV_BASE%\\100%%\n";
    write(text);
    os::set_environment("KOV_BASE", "C:");

    mw_read_options();
    EXPECT_EQ(mw_ini_get("Environment", "LONG").size(), 3000u);
    EXPECT_STREQ(std::getenv("VARIABLE_299"), "C:\\100%");
}

TEST_F(IniFile, SettingsTooLongForWindowsAreRefusedByName) {
    static std::vector<std::string> printed;
    const sm_err_printer previous = sm_err_print_set_hook([](const char* text, int) {
        printed.emplace_back(text);
        return 0;
    });
    const std::string longest(max_setting_length, 'x');
    write("[Corvane Options]\nFrameTitle=" + std::string(32768, 't') + "\n[Environment]\nKOV_FITS=" + longest +
          "\nKOV_TOO_LONG=" + longest + "y\nKOV_GROWS=%KOV_FITS%y\n");
    const std::string title = mw_context().frame_title;

    mw_read_options();
    mw_read_options();
    sm_err_print_set_hook(previous);
    EXPECT_EQ(mw_context().frame_title, title);
    EXPECT_EQ(text_view(std::getenv("KOV_FITS")).size(), max_setting_length);
    EXPECT_EQ(std::getenv("KOV_TOO_LONG"), nullptr);
    EXPECT_EQ(std::getenv("KOV_GROWS"), nullptr);
    ASSERT_EQ(printed.size(), 3u) << "each once";
    EXPECT_THAT(printed[0], testing::HasSubstr("[Corvane Options] FrameTitle is too long: it has 32768 characters"));
    EXPECT_THAT(printed[1], testing::HasSubstr("[Environment] KOV_TOO_LONG"));
    EXPECT_THAT(printed[2], testing::HasSubstr("[Environment] KOV_GROWS"));
}

TEST_F(IniFile, AliasesAreListedWholeAndEmptyFontNamesAreSkipped) {
    const std::string long_face(100, 'f');
    write("[Corvane FontTable]\nheading=" + long_face + "\nempty=\nbody=Arial-10\n[Corvane ColorTable]\nsea=\n");
    sm_px_mw_setup("");
    const auto list = [](int kind) {
        std::vector<std::pair<std::string, std::string>> pairs;
        AliasListing listing;
        EXPECT_EQ(px_send(PX_OP_ALIAS_BEGIN, kind, listing), px_ok);
        while (px_send(PX_OP_ALIAS_NEXT, kind, listing) == px_ok) pairs.emplace_back(listing.name, listing.value);
        px_send(PX_OP_ALIAS_END, kind, listing);
        return pairs;
    };
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(list(1), (Pairs{{"heading", long_face}, {"body", "Arial-10"}}));
    EXPECT_EQ(list(0), (Pairs{{"sea", "255/255/255"}}));
    AliasListing listing;
    EXPECT_EQ(px_send(PX_OP_ALIAS_BEGIN, 3, listing), px_failed);
}

TEST_F(IniFile, YesLettersDifferFromKeyToKey) {
    struct Case {
        const char* options;
        Flags<ShellFlag> expected;
    };
    const Case cases[] = {
        {"3D=No\nKeepInMDI=true\nExtendedDisplayBug=1", {ShellFlag::keep_in_mdi, ShellFlag::extended_display_bug}},
        {"3D=Yes\nKeepInMDI=1\nExtendedDisplayBug=no", {ShellFlag::screens_3d, ShellFlag::dialogs_3d}},
        {"3D=\nKeepInMDI=Yes", {ShellFlag::screens_3d, ShellFlag::dialogs_3d, ShellFlag::keep_in_mdi}},
    };
    const Flags<ShellFlag> read = {ShellFlag::screens_3d, ShellFlag::dialogs_3d, ShellFlag::keep_in_mdi,
                                   ShellFlag::extended_display_bug};
    for (const Case& test : cases) {
        write(std::string("[Corvane Options]\n") + test.options + "\n");
        mw_context().clear(ShellFlag::visual_styles);
        mw_read_options();
        EXPECT_EQ(mw_context().flags & read.bits(), test.expected.bits()) << test.options;
    }
}

TEST(Dispatch, OpcodesOutsideTheCatalogueAnswerZero) {
    sm_px_mw_setup("");
    const WindowSystemDispatch dispatch = px_get_dispatch();
    const std::pair<unsigned, int> answers[] = {
        {0x1234, 0},
        {0x416, px_not_applicable},
        {0x417, px_not_applicable},
        {0x41c, 0},
        {0x31c, 1},
        {0xc17, 3},
        {0xa02, 0},
        {0xa03, 0},
        {0x102, 0},
        {0xc005, 0},
    };
    for (const auto& [opcode, answer] : answers) EXPECT_EQ(dispatch(opcode, 0, nullptr), answer) << std::hex << opcode;
    EXPECT_EQ(dispatch(0x420, 4, nullptr), 1);
    EXPECT_EQ(dispatch(0x420, 3, nullptr), 0);
}

TEST(KeyTables, RowsGiveTheirSequencesAndKeys) {
    struct Row {
        const char* label;
        std::string sequence;
        int key;
    };
    const auto virtual_key = [](int key, int modifiers) { return std::string{'\0', char(key), char(modifiers)}; };
    const Row rows[] = {
        {"Alt F4", virtual_key(0x05, 0x05), 0x102},  // not what its label says, and kept so
        {"Esc", "\x1b", 0x103},
        {"F1", virtual_key(VK_F1, 1), 0x105},
        {"F2", virtual_key(VK_F2, 1), 0x6201},
        {"F12", virtual_key(VK_F12, 1), 0x6c01},
        {"ShF7", virtual_key(VK_F7, 3), 0x4701},
        {"ShF8", virtual_key(VK_F8, 3), 0x135},
        {"ShF9", virtual_key(VK_F9, 3), 0x4901},
        {"ShAlt RtArrow", virtual_key(VK_RIGHT, 0x0d), 0x116},
        {"ShCtrl M", virtual_key('M', 7), 0x124},
    };
    const std::vector<KeyEntry> table = mw_key_table();
    EXPECT_EQ(table.size(), 77u);
    for (const Row& row : rows) {
        const auto entry = std::ranges::find(table, std::optional<std::string>(row.label), &KeyEntry::label);
        ASSERT_NE(entry, table.end()) << row.label;
        EXPECT_EQ(entry->sequence, row.sequence) << row.label;
        EXPECT_EQ(entry->key, row.key) << row.label;
    }

    const std::vector<KeyEntry> word_wrap = mw_word_wrap_key_table();
    ASSERT_EQ(word_wrap.size(), 4u);
    EXPECT_EQ(word_wrap[3].sequence, "\n");
    EXPECT_EQ(word_wrap[3].key, 0x10a);
}

// The caret's blinking is no input: it is dispatched before any filter sees it.
TEST(MessagePump, FiltersSeeEverythingButTheCaretTimer) {
    static std::vector<UINT> seen;
    seen.clear();
    sm_mw_install_msg_callback(
        [](MSG* message, void*) {
            seen.push_back(message->message);
            return message->message == WM_USER ? 1 : 0;
        },
        nullptr);
    constexpr UINT caret_timer = 0x118;
    PostThreadMessageA(GetCurrentThreadId(), caret_timer, 0, 0);
    PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
    PostThreadMessageA(GetCurrentThreadId(), caret_timer, 0, 0);
    PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);

    EXPECT_TRUE(mw_drain_messages(false));
    sm_mw_install_msg_callback(nullptr, nullptr);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_USER, WM_NULL}));
    EXPECT_FALSE(mw_drain_messages(false));
}

using SeenMessages = std::vector<std::pair<UINT, WPARAM>>;
enum class Translate { no, keys };

// From now on every message the pump hands on is noted, its key downs translated into characters when `translate`
// says so; what is noted so far.
SeenMessages& record_messages(Translate translate) {
    static SeenMessages seen;
    static Translate translating = Translate::no;
    seen.clear();
    translating = translate;
    sm_mw_install_msg_callback(
        [](MSG* message, void*) {
            seen.emplace_back(message->message, message->wParam);
            if (translating == Translate::keys && message->message == WM_KEYDOWN) TranslateMessage(message);
            return 1;
        },
        nullptr);
    return seen;
}

// While a hold is on, a key waits with all typed after it; other messages and key releases go on, and so does an Esc
// that comes first, at once or later, and an Enter that comes first once the hold has settled. The waiting keys come
// in order once the last hold ends. A shown screen opened above the window of the hold reads its keys meanwhile.
TEST(MessagePump, HeldKeysWaitForTheEndOfTheLastHold) {
    using Seen = SeenMessages;
    Seen& seen = record_messages(Translate::no);
    const auto post = [](UINT message, WPARAM wparam) { PostThreadMessageA(GetCurrentThreadId(), message, wparam, 0); };
    constexpr ScreenHandle outer = 1001;  // the screens of two windows that only show progress
    constexpr ScreenHandle inner = 1002;
    mw_hold_type_ahead(outer);
    mw_hold_type_ahead(inner);
    post(WM_KEYUP, 'P');
    post(WM_CHAR, VK_ESCAPE);  // typed at once, and first: for the window's Cancel
    post(WM_CHAR, VK_RETURN);  // typed at once: for the window behind
    post(WM_CHAR, VK_ESCAPE);  // behind it, with it
    post(WM_NULL, 0);
    mw_drain_messages(false);
    EXPECT_EQ(seen, (Seen{{WM_NULL, 0}, {WM_KEYUP, 'P'}, {WM_CHAR, VK_ESCAPE}}));
    mw_release_type_ahead(inner);
    EXPECT_FALSE(mw_drain_messages(false));
    mw_release_type_ahead(outer);
    EXPECT_TRUE(mw_drain_messages(false));
    EXPECT_EQ(seen,
              (Seen{{WM_NULL, 0}, {WM_KEYUP, 'P'}, {WM_CHAR, VK_ESCAPE}, {WM_CHAR, VK_RETURN}, {WM_CHAR, VK_ESCAPE}}));

    seen.clear();
    mw_hold_type_ahead(outer);
    screen_rec question;
    question.handle = outer + 1;
    question.flags.set(ScreenFlag::window_hidden);
    {
        const ScopedValue reading(current_screen, &question);
        post(WM_CHAR, 'y');
        EXPECT_FALSE(mw_drain_messages(false)) << "a hidden screen reads no keys";
        question.flags.clear(ScreenFlag::window_hidden);
        EXPECT_TRUE(mw_drain_messages(false));
        question.handle = outer;
        post(WM_CHAR, 'n');
        EXPECT_FALSE(mw_drain_messages(false)) << "the window of the hold takes only its Cancel's keys";
    }
    mw_release_type_ahead(outer);
    mw_drain_messages(false);
    EXPECT_EQ(seen, (Seen{{WM_CHAR, 'y'}, {WM_CHAR, 'n'}}));

    seen.clear();
    mw_hold_type_ahead(outer);
    Sleep(type_ahead_settling_time + 50);
    post(WM_CHAR, VK_RETURN);
    post(WM_CHAR, 'c');
    post(WM_CHAR, VK_ESCAPE);
    mw_drain_messages(false);
    EXPECT_EQ(seen, (Seen{{WM_CHAR, VK_RETURN}}));
    mw_release_type_ahead(outer);
    mw_drain_messages(false);
    sm_mw_install_msg_callback(nullptr, nullptr);
    EXPECT_EQ(seen, (Seen{{WM_CHAR, VK_RETURN}, {WM_CHAR, 'c'}, {WM_CHAR, VK_ESCAPE}}));
}

// A message box that opens while keys are held reads only the keys typed while it is up: those typed before wait
// for the windows behind, and come afterwards with the keyboard's state of their time.
TEST(MessagePump, AMessageBoxOverAHoldReadsOnlyTheKeysTypedWhileItIsUp) {
    struct Seen {
        UINT message;
        WPARAM key;
        bool shifted;
        bool operator==(const Seen&) const = default;
    };
    static std::vector<Seen> seen;
    seen.clear();
    sm_mw_install_msg_callback(
        [](MSG* message, void*) {
            seen.push_back({message->message, message->wParam, GetKeyState(VK_SHIFT) < 0});
            return 1;
        },
        nullptr);
    const auto post = [](UINT message, WPARAM key) { PostThreadMessageA(GetCurrentThreadId(), message, key, 0); };
    const auto set_shift = [](bool down) {
        BYTE keys[256] = {};
        keys[VK_SHIFT] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    };
    constexpr ScreenHandle progress = 1001;
    mw_hold_type_ahead(progress);
    post(WM_KEYDOWN, VK_RETURN);  // typed ahead with Shift down
    set_shift(true);
    int answer = 0;
    {
        const ModalGuard modal;
        set_shift(false);
        // Closed once it is up.
        SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR timer, DWORD) CALLBACK {
            const HWND box = FindWindowA("#32770", "Held");
            if (!box) return;
            KillTimer(nullptr, timer);
            PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
        });
        answer = MessageBoxA(nullptr, "Go on?", "Held", MB_OKCANCEL);
    }
    EXPECT_EQ(answer, IDCANCEL);
    mw_release_type_ahead(progress);
    EXPECT_TRUE(mw_drain_messages(false));
    mw_drain_messages(false);
    sm_mw_install_msg_callback(nullptr, nullptr);
    EXPECT_EQ(seen, (std::vector<Seen>{{WM_KEYDOWN, VK_RETURN, true}}));
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "the keyboard's own state is back";
}

// Keys set aside come back in the order typed: the character that translating one gives comes before the next key,
// as it does for the keys in the window system's queue.
TEST(MessagePump, KeysSetAsideGiveTheirCharactersInTheirPlace) {
    using Seen = SeenMessages;
    Seen& seen = record_messages(Translate::keys);
    const auto post = [](UINT message, WPARAM key) {
        const LPARAM scan_code = static_cast<LPARAM>(MapVirtualKeyA(static_cast<UINT>(key), MAPVK_VK_TO_VSC));
        PostThreadMessageA(GetCurrentThreadId(), message, key, scan_code << 16 | 1);
    };
    constexpr ScreenHandle progress = 1001;
    mw_hold_type_ahead(progress);
    post(WM_KEYDOWN, 'A');
    post(WM_KEYDOWN, 'B');
    post(WM_KEYDOWN, VK_DOWN);
    { const ModalGuard modal; }
    mw_release_type_ahead(progress);
    while (mw_drain_messages(false)) {
    }
    sm_mw_install_msg_callback(nullptr, nullptr);
    EXPECT_EQ(seen,
              (Seen{{WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYDOWN, 'B'}, {WM_CHAR, 'b'}, {WM_KEYDOWN, VK_DOWN}}));
}

// A character shown in the queue and gone before it could be taken, as a loop of its own took it, is not handled
// again from the copy that was shown.
TEST(MessagePump, ACharacterTakenFromTheQueueMeanwhileIsHandledOnce) {
    SeenMessages& seen = record_messages(Translate::keys);
    static SeenMessages* taken = &seen;
    static int shown = 0;
    shown = 0;
    // The second look at the character, the pump's own before it takes it, is when another loop takes it.
    const HHOOK hook = SetWindowsHookExA(
        WH_GETMESSAGE,
        [](int code, WPARAM removal, LPARAM data) CALLBACK -> LRESULT {
            const MSG& message = *reinterpret_cast<const MSG*>(data);
            if (code == HC_ACTION && removal == PM_NOREMOVE && message.message == WM_CHAR && ++shown == 2) {
                MSG other;
                if (PeekMessageA(&other, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE | PM_QS_POSTMESSAGE))
                    taken->emplace_back(other.message, other.wParam);
            }
            return CallNextHookEx(nullptr, code, removal, data);
        },
        nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    const auto post = [](WPARAM key) {
        const LPARAM scan_code = static_cast<LPARAM>(MapVirtualKeyA(static_cast<UINT>(key), MAPVK_VK_TO_VSC));
        PostThreadMessageA(GetCurrentThreadId(), WM_KEYDOWN, key, scan_code << 16 | 1);
    };
    constexpr ScreenHandle progress = 1001;
    mw_hold_type_ahead(progress);
    post('A');
    post('B');
    { const ModalGuard modal; }
    mw_release_type_ahead(progress);
    while (mw_drain_messages(false)) {
    }
    UnhookWindowsHookEx(hook);
    sm_mw_install_msg_callback(nullptr, nullptr);
    EXPECT_EQ(seen, (SeenMessages{{WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYDOWN, 'B'}, {WM_CHAR, 'b'}}));
}

// While a key waits, the display's flush takes no input behind it: the mouse pressed on a window's caption after the
// key (which would start moving the window, and eat the keys) waits, and comes after the key once keys are read.
TEST(MessagePump, TheFlushLeavesTheMouseOnAFrameBehindAWaitingKey) {
    const WNDCLASSA frame_class{.lpfnWndProc = DefWindowProcA, .lpszClassName = "kov_frame_behind_keys"};
    RegisterClassA(&frame_class);
    const HWND frame = CreateWindowA(frame_class.lpszClassName, "Behind keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                                     100, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(frame);
    const ScopeExit destroyed([frame] { DestroyWindow(frame); });
    SetForegroundWindow(frame);
    pump_messages();
    SeenMessages& seen = record_messages(Translate::no);
    PostMessageA(frame, WM_KEYDOWN, 'A', 1);
    RECT outer{};
    GetWindowRect(frame, &outer);
    const POINT caption{(outer.left + outer.right) / 2, outer.top + GetSystemMetrics(SM_CYCAPTION) / 2};
    SetCursorPos(caption.x, caption.y);
    INPUT presses[2] = {{.type = INPUT_MOUSE}, {.type = INPUT_MOUSE}};
    for (INPUT& press : presses) {
        press.mi.dx = (caption.x * 0x10000 + 0x8000) / GetSystemMetrics(SM_CXSCREEN);
        press.mi.dy = (caption.y * 0x10000 + 0x8000) / GetSystemMetrics(SM_CYSCREEN);
        press.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    }
    presses[0].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    presses[1].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    SendInput(2, presses, sizeof(INPUT));
    const DWORD start = GetTickCount();
    while (!(HIWORD(GetQueueStatus(QS_MOUSEBUTTON)) & QS_MOUSEBUTTON) && GetTickCount() - start < 30000) Sleep(10);
    PostMessageA(frame, WM_NULL, 0, 0);

    EXPECT_TRUE(mw_drain_messages_leaving_keys());
    const SeenMessages flushed = seen;
    while (mw_drain_messages(false)) {
    }
    sm_mw_install_msg_callback(nullptr, nullptr);
    EXPECT_EQ(flushed, (SeenMessages{{WM_NULL, 0}}));
    const auto press = std::ranges::find(seen, static_cast<UINT>(WM_NCLBUTTONDOWN), &SeenMessages::value_type::first);
    ASSERT_NE(press, seen.end()) << "the press reached the frame's caption";
    EXPECT_LT(std::ranges::find(seen, std::pair<UINT, WPARAM>(WM_KEYDOWN, 'A')), press);
}

// A window of the program's, as the frame and the screens' windows tell the pump of each message they take.
LRESULT CALLBACK telling_window(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    mw_window_took_message();
    return DefWindowProcA(window, message, wparam, lparam);
}

// A message that another program sends to the program's window while the screen manager is at work, as a switch back
// to the program sends its activations, is taken by the pump's first look, before it waits: the wait ends at once, as
// for one taken within it, so that the screen manager has its turn then (to show the caret again). Before, it waited
// for the next message, such as the pointer's move.
TEST(MessagePump, AMessageSentWhileTheProgramWorksEndsTheNextWait) {
    const WNDCLASSA window_class{.lpfnWndProc = telling_window, .lpszClassName = "kov_telling_window"};
    RegisterClassA(&window_class);
    const HWND window =
        CreateWindowA(window_class.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    const ScopeExit destroyed([window] { DestroyWindow(window); });
    PostMessageA(window, WM_NULL, 0, 0);
    ASSERT_TRUE(mw_drain_messages(true));
    // Sent while this thread takes no messages: it waits in its queue for the next look.
    std::thread([window] { SendNotifyMessageA(window, WM_USER, 0, 0); }).join();

    // Should the wait go on, a posted message ends it in the end.
    const DWORD self = GetCurrentThreadId();
    const OwnedHandle returned(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    bool ended_by_the_post = false;
    std::thread ender([&] {
        if (WaitForSingleObject(returned.get(), patience_ms) == WAIT_OBJECT_0) return;
        ended_by_the_post = true;
        PostThreadMessageA(self, WM_NULL, 0, 0);
    });
    mw_drain_messages(true);
    SetEvent(returned.get());
    ender.join();
    EXPECT_FALSE(ended_by_the_post) << "the wait went on after the message was taken";
}

// The modifiers come from the thread's key state, as they would while the key is held.
class KeyTranslation : public ::testing::Test {
protected:
    void TearDown() override { hold({}); }

    static void hold(std::initializer_list<int> keys) {
        BYTE state[256] = {};
        for (const int key : keys) state[key] = 0x80;
        SetKeyboardState(state);
    }

    static std::vector<int> queued(UINT message, WPARAM key, LPARAM flags = 0) {
        px_inq_clear();
        MSG event{.message = message, .wParam = key, .lParam = flags};
        mw_translate_key(event);
        for (MSG left; PeekMessageA(&left, nullptr, 0, 0, PM_REMOVE);) {
        }
        std::vector<int> keys;
        while (!px_inq_empty()) keys.push_back(px_inq_get().key);
        return keys;
    }
};

TEST_F(KeyTranslation, KeysWithoutCharactersTravelAsThreeEntries) {
    constexpr LPARAM alt = 1 << 29;
    using Keys = std::vector<int>;
    EXPECT_EQ(queued(WM_CHAR, 'A'), Keys{0x41});
    EXPECT_EQ(queued(WM_KEYDOWN, VK_LEFT), (Keys{0, VK_LEFT, 1}));
    EXPECT_EQ(queued(WM_SYSKEYDOWN, VK_F10), (Keys{0, VK_F10, 1}));
    EXPECT_EQ(queued(WM_KEYDOWN, VK_SPACE), Keys{});
    EXPECT_EQ(queued(WM_KEYDOWN, VK_TAB), Keys{});
    EXPECT_EQ(queued(WM_KEYDOWN, VK_CAPITAL), Keys{});
    EXPECT_EQ(queued(WM_SYSKEYDOWN, 'F', alt), Keys{0x4603});
    EXPECT_EQ(queued(WM_SYSKEYDOWN, '1', alt), Keys{0x1103});

    hold({VK_SHIFT});
    EXPECT_EQ(queued(WM_KEYDOWN, VK_SPACE), Keys{});
    EXPECT_EQ(queued(WM_KEYDOWN, 'A'), Keys{});
    hold({VK_SHIFT, VK_CONTROL});
    EXPECT_EQ(queued(WM_KEYDOWN, 'A'), (Keys{0, 'A', 7}));
    hold({VK_CONTROL});
    EXPECT_EQ(queued(WM_KEYDOWN, VK_SPACE), (Keys{0, VK_SPACE, 5}));
    EXPECT_EQ(queued(WM_KEYDOWN, VK_TAB), (Keys{0, VK_TAB, 5}));
}

TEST(IniSwitch, IsTakenOutOfTheArguments) {
    std::string words[] = {"kovrun.exe", "/inifile", "C:\\other.ini", "first"};
    char* arguments[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(), nullptr};
    char** vector = arguments;
    int count = 4;
    ProgramArguments program{.count = &count, .vector = &vector};

    mw_find_ini_file(program);
    EXPECT_EQ(mw_context().ini_file, "C:\\other.ini");
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(arguments[1], "first");
}

// A relative name counts only when the file lies in the Windows directory; else the run-time's own file is used.
TEST(IniSwitch, UnknownRelativeNameFallsBackSilently) {
    std::string words[] = {"C:\\apps\\orders.exe", "-ini", "nosuch", "first"};
    char* arguments[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(), nullptr};
    char** vector = arguments;
    int count = 4;
    ProgramArguments program{.count = &count, .vector = &vector};

    const std::string fallback = cfg_ini_file_name();
    mw_find_ini_file(program);
    EXPECT_TRUE(mw_context().ini_file.ends_with(fallback)) << mw_context().ini_file;
    EXPECT_EQ(mw_context().app_name, "kovl5w32");
    EXPECT_EQ(count, 2);
}

TEST(Timer, RunsOnceAndOneAtATime) {
    EXPECT_EQ(mw_timer_set(1), px_ok);
    EXPECT_EQ(mw_timer_set(1), px_cannot_create);
    EXPECT_TRUE(wait_until([] { return !mw_timer_running(); }));
}

TEST(Help, CompiledHtmlIsKnownByItsExtension) {
    for (const char* name : {"a.CHM", "a.chm>main", "a.chm::/topic.htm"}) EXPECT_TRUE(mw_is_html_help(name)) << name;
    for (const char* name : {"a.hlp", "a.chmx", ".chm"}) EXPECT_FALSE(mw_is_html_help(name)) << name;
}

TEST(OutputWindow, LineEndsBecomeCrLf) { EXPECT_EQ(with_windows_line_ends("a\nb\r\nc"), "a\r\nb\r\nc"); }

}  // namespace
}  // namespace kov::test
