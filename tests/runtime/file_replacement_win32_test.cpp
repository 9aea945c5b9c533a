// Replacing files where Windows has a say: files that another program holds open, devices and text line ends.
#include <windows.h>

#include "runtime/files.h"
#include "runtime/runtime_test.h"
#include "runtime/scope_guard.h"

namespace kov::test {
namespace {

using FileReplacementOnWindows = RuntimeTest;

// A file that another program holds open cannot be replaced: the commit says so, and the file and its folder are as
// they were.
TEST_F(FileReplacementOnWindows, AFileHeldOpenElsewhereStaysAsItWas) {
    write("held", "held");
    {
        const HANDLE other =
            CreateFileA("held", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        const ScopeExit close([other] { CloseHandle(other); });
        FileReplacement replacement("held", OpenMode::write);
        ASSERT_TRUE(replacement.get());
        std::fputs("new", replacement.get());
        EXPECT_FALSE(replacement.commit());
    }
    EXPECT_EQ(read_file("held"), "held");
    EXPECT_EQ(read_directory(".")->size(), 3u) << "nothing is left beside it";
}

// A device is written directly, never given a file's place; a text is written with the system's line ends.
TEST_F(FileReplacementOnWindows, ADeviceIsWrittenDirectlyAndTextGetsTheSystemsLineEnds) {
    for (const char* device : {"NUL", "nul.txt"}) {
        FileReplacement replacement(device, OpenMode::write);
        ASSERT_TRUE(replacement.get()) << device;
        EXPECT_GE(std::fputs("to the device", replacement.get()), 0) << device;
        EXPECT_TRUE(replacement.commit()) << device;
    }
    FileReplacement text("text", OpenMode::write_text);
    std::fputs("one\ntwo\n", text.get());
    EXPECT_TRUE(text.commit());
    EXPECT_EQ(read_file("text"), "one\r\ntwo\r\n");
    EXPECT_EQ(read_directory(".")->size(), 3u) << "only the text is here";
}

// The file that takes another's place keeps its attributes.
TEST_F(FileReplacementOnWindows, AReplacedFileKeepsItsAttributes) {
    write("hidden", "old");
    ASSERT_TRUE(SetFileAttributesA("hidden", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    FileReplacement replacement("hidden", OpenMode::write);
    ASSERT_TRUE(replacement.get());
    std::fputs("new", replacement.get());
    EXPECT_TRUE(replacement.commit());
    EXPECT_EQ(read_file("hidden"), "new");
    EXPECT_TRUE(GetFileAttributesA("hidden") & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(read_directory(".")->size(), 3u) << "nothing is left beside it";
}

}  // namespace
}  // namespace kov::test
