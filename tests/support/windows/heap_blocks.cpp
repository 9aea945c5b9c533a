#include "support/windows/heap_blocks.h"

#include <cstdio>
#include <string>

#include "runtime/scope_guard.h"
#include "support/windows/desktop.h"
#include "support/windows/heap_blocks_hook.h"

namespace kov::test {
namespace {

// The hook's library, loaded into the tests once and for good, as the window system loads it into the program.
HMODULE hook_library() {
    static const HMODULE library = LoadLibraryA("Z:" KOV_HEAP_BLOCKS_HOOK_LIBRARY);
    return library;
}

std::string named_for(const char* format, DWORD thread) {
    char name[64];
    std::snprintf(name, sizeof name, format, static_cast<unsigned long>(thread));
    return name;
}

}  // namespace

::testing::AssertionResult heap_blocks_held(HWND window, uint64_t& blocks) {
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    const HMODULE library = hook_library();
    // Through a pointer to a function of no arguments, as that of a procedure whose type the library alone knows.
    using AnyProcedure = void (*)();
    const auto procedure = library ? reinterpret_cast<HOOKPROC>(reinterpret_cast<AnyProcedure>(
                                         GetProcAddress(library, HEAP_BLOCKS_HOOK_PROCEDURE)))
                                   : nullptr;
    if (!procedure) return ::testing::AssertionFailure() << "the hook that counts the blocks cannot be loaded";
    const HANDLE memory = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(uint64_t),
                                             named_for(HEAP_BLOCKS_COUNT_FORMAT, thread).c_str());
    const HANDLE counted = CreateEventA(nullptr, FALSE, FALSE, named_for(HEAP_BLOCKS_EVENT_FORMAT, thread).c_str());
    const HHOOK hook = memory && counted ? SetWindowsHookExA(WH_GETMESSAGE, procedure, library, thread) : nullptr;
    const ScopeExit release([&] {
        if (hook) UnhookWindowsHookEx(hook);
        if (counted) CloseHandle(counted);
        if (memory) CloseHandle(memory);
    });
    if (!hook) return ::testing::AssertionFailure() << "the hook that counts the blocks cannot be set";
    static const UINT question = RegisterWindowMessageA(HEAP_BLOCKS_QUESTION);
    if (!PostThreadMessageA(thread, question, 0, 0))
        return ::testing::AssertionFailure() << "the program cannot be asked: error " << GetLastError();
    if (WaitForSingleObject(counted, patience_ms) != WAIT_OBJECT_0)
        return ::testing::AssertionFailure()
               << "the program did not count its blocks in " << patience_ms / 1000 << " s";
    const auto* count = static_cast<const uint64_t*>(MapViewOfFile(memory, FILE_MAP_READ, 0, 0, sizeof(uint64_t)));
    if (!count) return ::testing::AssertionFailure() << "the count cannot be read";
    blocks = *count;
    UnmapViewOfFile(count);
    return ::testing::AssertionSuccess();
}

}  // namespace kov::test
