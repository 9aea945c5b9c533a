// The soak's check that random input has left the desk's installed files alone, in each of its folders.
#include "desk_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/scratch_directory.h"
#include "support/table_of_cases.h"

namespace kov::test {
namespace {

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
            ScratchDirectory::write("orders.lib", "library");
            ScratchDirectory::write("reports/invoice.toml", "title = 'Invoice'");
            ScratchDirectory::write("screens/customers.toml", "title = 'Customers'");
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

}  // namespace
}  // namespace kov::test
