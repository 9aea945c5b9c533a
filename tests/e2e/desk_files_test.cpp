// The soak's check that random input has left the desk's installed files alone, in each of its folders.
#include "desk_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/scratch_directory.h"
#include "support/table_of_cases.h"
#include "support/windows/read_elsewhere.h"

namespace kov::test {
namespace {

// The desk's library, a report and a screen, in the current folder.
void write_desk() {
    ScratchDirectory::write("orders.lib", "library");
    ScratchDirectory::write("reports/invoice.toml", "title = 'Invoice'");
    ScratchDirectory::write("screens/customers.toml", "title = 'Customers'");
}

struct Case {
    const char* what;
    std::function<void()> change;
    const char* failure;  // what the failure names; null for none
};

TEST(DeskFiles, TellLossesAndChangesInEveryFolderOfTheDesk) {
    const Case cases[] = {
        {"nothing changed", [] {}, nullptr},
        {"the frame's place kept in the settings",
         [] { ScratchDirectory::write("kovl5w32.ini", "[Corvane Options]\nSMFLIBS=orders.lib\nNormalSize=10 20\n"); },
         nullptr},
        {"the desk's and the user's own files",
         [] {
             ScratchDirectory::write("orders.db", "data");
             ScratchDirectory::write("saved/invoice.pdf", "%PDF");
             ScratchDirectory::write("reports/New Folder/x.txt", "x");
         },
         nullptr},
        {"a setting lost", [] { ScratchDirectory::write("kovl5w32.ini", "[Corvane Options]\nNormalSize=10 20\n"); },
         "written over: kovl5w32.ini"},
        {"a report written over", [] { ScratchDirectory::write("reports/invoice.toml", "broken"); },
         "written over: reports/invoice.toml"},
        {"a screen gone", [] { std::filesystem::remove("screens/customers.toml"); }, "gone: screens/customers.toml"},
        {"a folder gone", [] { std::filesystem::remove_all("reports"); }, "gone: reports reports/invoice.toml"},
    };
    for_each_case(
        cases, [](const Case& row) { return row.what; },
        [](const Case& row) {
            const ScratchDirectory desk;
            ScratchDirectory::write("kovl5w32.ini", "[Corvane Options]\nSMFLIBS=orders.lib\nNormalSize=800 640\n");
            write_desk();
            const DeskFiles installed = DeskFiles::of(".");
            row.change();
            const ::testing::AssertionResult kept = installed.kept_in(".");
            if (!row.failure) {
                EXPECT_TRUE(kept);
                return;
            }
            ASSERT_FALSE(kept);
            EXPECT_NE(std::string(kept.message()).find(row.failure), std::string::npos) << kept.message();
        });
}

struct Unseen {
    const char* what;
    const char* held_at_first;  // held while the desk's files are taken; null for none
    const char* held_at_check;
    const char* failure;
};

// A check that cannot look at a file or folder, when the desk's files are taken or when they are checked, has not
// checked, and fails.
TEST(DeskFiles, FailWhereAFileCannotBeReadOrAFolderListed) {
    const Unseen cases[] = {
        {"a file that cannot be read either time", "reports/invoice.toml", "reports/invoice.toml",
         "not looked at before: reports/invoice.toml (not read)"},
        {"a file that cannot be read at the check", nullptr, "screens/customers.toml",
         "not looked at now: screens/customers.toml (not read)"},
        {"a folder that cannot be listed", "reports", nullptr, "not looked at before: reports (the listing stopped"},
    };
    for_each_case(
        cases, [](const Unseen& row) { return row.what; },
        [](const Unseen& row) {
            const ScratchDirectory desk;
            write_desk();
            // Held as another program may hold it, which lets no one else open it meanwhile.
            OwnedHandle held;
            const auto hold = [&](const char* path) { return !path || (held = read_elsewhere(path, 0)); };
            ASSERT_TRUE(hold(row.held_at_first)) << row.held_at_first;
            const DeskFiles installed = DeskFiles::of(".");
            held.reset();
            ASSERT_TRUE(hold(row.held_at_check)) << row.held_at_check;
            const ::testing::AssertionResult kept = installed.kept_in(".");
            EXPECT_FALSE(kept);
            if (kept) return;
            EXPECT_NE(std::string(kept.message()).find(row.failure), std::string::npos) << kept.message();
        });
}

}  // namespace
}  // namespace kov::test
