// A current folder named in the long form: under Wine every folder that no drive shows, on Windows a long one.
#include <windows.h>

#include <algorithm>
#include <string>

#include "long_paths/long_paths_win32.h"
#include "runtime/file_name.h"
#include "runtime/files.h"
#include "runtime/os.h"
#include "runtime/runtime_test.h"
#include "runtime/scope_guard.h"
#include "runtime/setup/setup.h"

namespace kov::test {
namespace {

// The folder by its long-form name: under Wine by its host name, \\?\unix\..., as a program started in a folder
// outside every drive is given it.
std::string long_form_of(const std::string& folder) {
    using HostName = char*(CDECL*)(const wchar_t*);
    const auto host_name =
        reinterpret_cast<HostName>(os::module_entry(GetModuleHandleA("kernel32"), "wine_get_unix_file_name"));
    if (!host_name) return "\\\\?\\" + folder;
    const std::wstring wide(folder.begin(), folder.end());
    char* const name = host_name(wide.c_str());
    std::string host = name ? name : "";
    HeapFree(GetProcessHeap(), 0, name);
    std::replace(host.begin(), host.end(), '/', '\\');
    return "\\\\?\\unix" + host;
}

using LongFormFolder = RuntimeTest;

// Before, the prefix was lost: the desk looked for "unix\...\kovl5w32.ini", a name under a folder that is not there,
// read no settings and then found none of its screens.
TEST_F(LongFormFolder, NamesWithinItKeepThePrefix) {
    write("kovl5w32.ini", "[Section]\nKey=yes\n");
    write("sub/screen.scr", "");
    const std::string folder = long_form_of(path());
    ASSERT_TRUE(os::change_directory(folder));
    EXPECT_EQ(os::current_directory(), folder);
    EXPECT_EQ(absolute_path("kovl5w32.ini"), folder + "\\kovl5w32.ini");
    EXPECT_EQ(absolute_path("sub\\..\\sub\\screen.scr"), folder + "\\sub\\screen.scr");
    EXPECT_TRUE(file_exists(absolute_path("sub\\screen.scr")));
    EXPECT_EQ(cfg_ini_file_path(), folder + "\\kovl5w32.ini");
    EXPECT_EQ(cfg_ini_get_string("section", "key"), "yes");
    EXPECT_EQ(absolute_path("C:\\windows\\.\\win.ini"), "C:\\windows\\win.ini") << "a plain path as before";
}

// The wide calls are given a path as written where the usual form takes it, in the long form, full, where it does not;
// their answers come back as short as the path allows.
TEST(SystemPath, BeyondTheUsualLengthIsInTheLongForm) {
    const std::string deep = "\\" + std::string(250, 'd');
    const std::wstring wide_deep(deep.begin(), deep.end());
    const struct {
        std::string path;
        std::wstring named;
        std::string answered;
    } cases[] = {
        {"C:\\kovrun\\orders.db", L"C:\\kovrun\\orders.db", "C:\\kovrun\\orders.db"},
        {"C:/kovrun/../orders.db", L"C:/kovrun/../orders.db", "C:/kovrun/../orders.db"},
        {"NUL", L"NUL", "NUL"},
        {"C:" + deep, L"\\\\?\\C:" + wide_deep, "C:" + deep},
        {"C:/kovrun/.." + deep + "/x", L"\\\\?\\C:" + wide_deep + L"\\x", "C:" + deep + "\\x"},
        {"\\\\server\\share" + deep, L"\\\\?\\UNC\\server\\share" + wide_deep, "\\\\server\\share" + deep},
        // The long form takes names exactly as written, but for its separators.
        {"\\\\?\\unix" + deep + "/x", L"\\\\?\\unix" + wide_deep + L"\\x", "\\\\?\\unix" + deep + "\\x"},
        {"\\\\?\\UNC\\server\\share" + deep, L"\\\\?\\UNC\\server\\share" + wide_deep,
         "\\\\?\\UNC\\server\\share" + deep},
    };
    for (const auto& [path, named, answered] : cases) {
        EXPECT_EQ(system_path(path), named) << path;
        EXPECT_EQ(path_as_asked(named, path), answered) << path;
    }
}

// Before, every narrow call of the run-time refused such paths: an installation so deep found neither its settings nor
// its messages, and could not start.
TEST_F(LongFormFolder, FilesDeeperThanTheUsualLengthAreReachedAsAnyOther) {
    constexpr int levels = 6;
    std::vector<std::string> folders{os::full_path(path())};
    const ScopeExit remove([&] {
        for (; folders.size() > 1; folders.pop_back()) RemoveDirectoryW(system_path(folders.back()).c_str());
    });
    for (int level = 0; level < levels; ++level) {
        folders.push_back(folders.back() + "\\" + std::string(50, static_cast<char>('a' + level)));
        ASSERT_TRUE(CreateDirectoryW(system_path(folders.back()).c_str(), nullptr)) << folders.back();
    }
    const std::string folder = folders.back();
    const std::string file = folder + "\\kovl5w32.ini";
    ASSERT_GT(file.size(), size_t{MAX_PATH});
    ASSERT_TRUE(replace_file(file, "[Section]\nKey=yes\n"));
    EXPECT_TRUE(file_exists(file));
    EXPECT_TRUE(directory_exists(folder));
    EXPECT_EQ(read_file(folder + "/./kovl5w32.ini"), "[Section]\nKey=yes\n");
    EXPECT_TRUE(os::file_stamp(file));
    EXPECT_EQ(os::full_path(folder + "\\..\\" + std::string(base_name(folder)) + "\\kovl5w32.ini"), file);
    EXPECT_EQ(os::long_path(file), file);
    EXPECT_TRUE(os::same_file(file, folder + "/kovl5w32.ini"));
    EXPECT_EQ(os::files_among({file, folder + "\\missing.ini"}), std::vector<std::string>{file});
    const std::optional<std::vector<DirectoryEntry>> entries = read_directory(folder);
    ASSERT_TRUE(entries);
    EXPECT_TRUE(
        std::ranges::any_of(*entries, [](const DirectoryEntry& entry) { return entry.name == "kovl5w32.ini"; }));

    const std::string moved = folder + "\\moved.ini";
    ASSERT_TRUE(rename_file(file, moved));
    EXPECT_FALSE(file_exists(file));
    ASSERT_TRUE(replace_file(moved, "[Section]\nKey=again\n"));
    EXPECT_EQ(read_file(moved), "[Section]\nKey=again\n");
    EXPECT_TRUE(remove_file(moved));
    EXPECT_FALSE(file_exists(moved));

    std::optional<NewFile> made = create_unique_file(folder, "tmp");
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->file);
    made->file.reset();
    EXPECT_TRUE(remove_file(made->path));
}

}  // namespace
}  // namespace kov::test
