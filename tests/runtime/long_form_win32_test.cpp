// A current folder named in the long form: under Wine every folder that no drive shows, on Windows a long one.
#include <windows.h>

#include <algorithm>
#include <string>

#include "runtime/files.h"
#include "runtime/os.h"
#include "runtime/runtime_test.h"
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

}  // namespace
}  // namespace kov::test
