#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "runtime/files.h"
#include "runtime/runtime_test.h"
#include "support/fifo_reader.h"

namespace kov::test {
namespace {

using Devices = RuntimeTest;
namespace fs = std::filesystem;

// A file replaced whole never puts a file in the place of a device or of a link: a device, also behind a link, is
// written itself, and only once the stream is closed; a link to a file leads to the new file.
TEST_F(Devices, AReplacingSaveWritesADeviceAndKeepsALink) {
    FifoReader device("device");
    fs::create_symlink("device", "to_device");
    fs::create_directory("real");
    write("real/plain", "old");
    fs::create_symlink("real/plain", "to_plain");

    EXPECT_TRUE(replace_file("device", "first "));
    EXPECT_TRUE(replace_file("to_device", "second "));
    Stream dropped = qz_disk_open("to_device", DiskAccess::replace);
    ASSERT_TRUE(dropped);
    qz_write(*dropped, "dropped ");
    EXPECT_EQ(qz_close(std::move(dropped), true), 0);
    Stream patched = qz_disk_open("device", DiskAccess::replace);
    qz_write(*patched, "xhird");
    qz_seek(*patched, 0);
    qz_write(*patched, "t");
    EXPECT_EQ(qz_close(std::move(patched)), 0);
    EXPECT_EQ(device.take(), "first second third");
    EXPECT_TRUE(device.still_a_fifo());
    EXPECT_TRUE(fs::is_symlink("to_device"));

    EXPECT_TRUE(replace_file("to_plain", "new"));
    EXPECT_TRUE(fs::is_symlink("to_plain"));
    EXPECT_EQ(read_file("real/plain"), "new");
    EXPECT_EQ(read_directory(".")->size(), 6U) << "., .., the device, the folder and two links";
    EXPECT_EQ(read_directory("real")->size(), 3U) << "nothing is left beside the file";
}

// A link that leads to no file yet also stays, the file being made where it leads; a file of more than one name is
// written itself, so that every name has the new contents, and only at the close, so that a discarded stream leaves
// the old ones.
TEST_F(Devices, AReplacingSaveKeepsADanglingLinkAndEveryNameOfAFile) {
    fs::create_directory("real");
    fs::create_symlink("real/made", "to_made");
    EXPECT_TRUE(replace_file("to_made", "made"));
    EXPECT_TRUE(fs::is_symlink("to_made"));
    EXPECT_EQ(read_file("real/made"), "made");

    write("real/named", "the old contents");
    fs::create_hard_link("real/named", "second_name");
    fs::create_symlink("second_name", "to_second_name");
    EXPECT_TRUE(replace_file("to_second_name", "new"));
    EXPECT_EQ(read_file("real/named"), "new");
    EXPECT_EQ(fs::hard_link_count("second_name"), 2U);
    EXPECT_TRUE(fs::is_symlink("to_second_name"));
    Stream dropped = qz_disk_open("real/named", DiskAccess::replace);
    ASSERT_TRUE(dropped);
    qz_write(*dropped, "dropped");
    EXPECT_EQ(qz_close(std::move(dropped), true), 0);
    EXPECT_EQ(read_file("second_name"), "new");
    EXPECT_EQ(read_directory("real")->size(), 4U) << "nothing is left beside the files";

    fs::create_symlink("round_b", "round_a");
    fs::create_symlink("round_a", "round_b");
    EXPECT_FALSE(replace_file("round_a", "lost"));
    EXPECT_TRUE(fs::is_symlink("round_a"));
}

// Replaces the file under a limit of the file size that stands for a full disk.
bool replace_on_a_full_disk(const std::string& path, const std::string& contents) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small{8'192, limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    const bool replaced = replace_file(path, contents);
    setrlimit(RLIMIT_FSIZE, &limit);
    return replaced;
}

// A file of more than one name that the new contents do not fit in (a full disk) keeps its old contents, also one
// that the disk would not take them back into once overwritten, and also where the disk refuses the new contents
// partway into the old ones: what was overwritten is put back.
TEST_F(Devices, AFileOfSeveralNamesThatTheNewContentsDoNotFitInKeepsItsOldOnes) {
    struct Case {
        const char* what;
        size_t old_size;
        size_t new_size;
    };
    const Case cases[] = {
        {"old contents the disk has room for", 3'000, 20'000},
        {"old contents larger than the room left", 12'000, 20'000},
        {"new contents shorter than the old, refused partway", 12'000, 10'000},
    };
    for (const Case& test : cases) {
        const std::string old(test.old_size, 'o');
        write("named", old);
        fs::create_hard_link("named", "second_name");
        EXPECT_FALSE(replace_on_a_full_disk("second_name", std::string(test.new_size, 'n'))) << test.what;
        EXPECT_TRUE(read_file("named") == old) << test.what << ": the old contents stay";
        EXPECT_THAT(reports, ElementsAre()) << test.what;
        EXPECT_EQ(fs::hard_link_count("named"), 2U) << test.what;
        EXPECT_TRUE(replace_file("second_name", "fits")) << test.what;
        EXPECT_EQ(read_file("named"), "fits") << test.what;
        fs::remove("second_name");
    }
}

// A discarded write stream removes only a file that it made: a file that stood there, named or behind a link, stays,
// and so does a link that led to no file yet.
TEST_F(Devices, ADiscardedWriteLeavesWhatStoodThere) {
    write("plain", "old");
    fs::create_symlink("plain", "to_plain");
    fs::create_symlink("made", "to_made");
    for (const char* path : {"plain", "to_plain", "to_made"}) {
        Stream stream = qz_disk_open(path, DiskAccess::write);
        ASSERT_TRUE(stream) << path;
        qz_write(*stream, "dropped");
        EXPECT_EQ(qz_close(std::move(stream), true), 0) << path;
    }
    EXPECT_TRUE(file_exists("plain"));
    EXPECT_TRUE(fs::is_symlink("to_plain"));
    EXPECT_TRUE(fs::is_symlink("to_made"));
    EXPECT_FALSE(fs::exists(fs::symlink_status("made"))) << "the file the stream made is gone";
}

// Removing a file removes no device, named or reached through a link, also where a stream written to it is discarded.
TEST_F(Devices, ADeviceIsNeverRemoved) {
    FifoReader device("device");
    fs::create_symlink("device", "to_device");
    EXPECT_FALSE(remove_file("device"));
    EXPECT_FALSE(remove_file("to_device"));
    EXPECT_EQ(qz_close(qz_disk_open("to_device", DiskAccess::write), true), 0);
    EXPECT_TRUE(device.still_a_fifo());

    write("plain", "");
    EXPECT_TRUE(remove_file("plain"));
    EXPECT_FALSE(file_exists("plain"));
}

}  // namespace
}  // namespace kov::test
