// The installation copied as it is, its sample started as its user starts it: by the command file in its folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/paths.h"
#include "support/scratch_directory.h"
#include "support/windows/desktop.h"
#include "support/windows/program.h"

namespace kov::test {
namespace {

TEST(Installation, TheSampleStartsFromItsCommandFileInItsOwnFolder) {
    const ScratchDirectory folder;
    std::filesystem::copy(dist_dir(), "kovrun", std::filesystem::copy_options::recursive);
    const std::filesystem::path orders = std::filesystem::absolute("kovrun/examples/orders");

    // The command file hands the desk on to the command interpreter's start and ends.
    const Program command("cmd /c \"" + (orders / "orders.cmd").string() + '"');
    EXPECT_EQ(command.wait_for_exit(), 0u) << "the command file " << command.state();

    HWND desk = nullptr;
    EXPECT_TRUE(wait_until([&] { return (desk = FindWindowA(nullptr, "Order Desk - [Customers]")) != nullptr; }))
        << "no order desk came";
    // Its database is made in its own folder, beside its settings.
    EXPECT_TRUE(wait_until([&] { return std::filesystem::exists(orders / "orders.db"); }));

    DWORD id = 0;
    if (desk && GetWindowThreadProcessId(desk, &id)) {
        if (const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
            TerminateProcess(process, 0);
            WaitForSingleObject(process, INFINITE);
            CloseHandle(process);
        }
    }
}

}  // namespace
}  // namespace kov::test
