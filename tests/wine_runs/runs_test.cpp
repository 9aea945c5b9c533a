// The runs that cut-run.sh makes under scripts/wine. Each tells the slot it runs in, a line at a time.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

void tell_the_slot() {
    const char* const slot = std::getenv("KOV_WINE_SLOT");
    std::printf("slot: %s\n", slot ? slot : "none");
    std::fflush(stdout);
}

TEST(Runs, Pass) { tell_the_slot(); }

// Needs the slot's display and desktop.
TEST(Runs, ShowAWindow) {
    tell_the_slot();
    const HWND window = CreateWindowExA(0, "STATIC", "shown", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                                        nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr) << GetLastError();
    EXPECT_TRUE(IsWindowVisible(window));
    DestroyWindow(window);
}

// Waits for its Wine server to be killed, which ends it. A server that lives on fails the run in the end.
void wait_to_be_cut_short() {
    constexpr DWORD patience_ms = 120'000, step_ms = 100;
    for (DWORD waited = 0; waited < patience_ms; waited += step_ms) Sleep(step_ms);
    FAIL() << "the Wine server was not killed";
}

TEST(Runs, WaitToBeCutShort) {
    tell_the_slot();
    wait_to_be_cut_short();
}

// The first run where it runs, which makes the file "was_cut" there, waits to be cut short; a later one passes.
TEST(Runs, WaitToBeCutShortOnce) {
    tell_the_slot();
    const HANDLE mark = CreateFileA("was_cut", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (mark == INVALID_HANDLE_VALUE) {
        ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
        return;
    }
    CloseHandle(mark);
    wait_to_be_cut_short();
}

}  // namespace
