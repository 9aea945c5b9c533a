#include <cstdio>
#include <filesystem>

#include <kov/system.h>

#include "runtime/files.h"
#include "runtime/os.h"
#include "runtime/platform_hook.h"
#include "runtime/qz/library_file.h"
#include "runtime/qz/memory_images.h"
#include "runtime/qz/search.h"
#include "runtime/runtime_test.h"
#include "runtime/scope_guard.h"
#include "runtime/setup/setup.h"

namespace kov::test {
namespace {

using Streams = RuntimeTest;

TEST_F(Streams, ReadNumbersAndKeepTheFirstError) {
    const std::string bytes = "\xFF\xFE\xFF\xFE\x01"s;
    const Stream stream = qz_mem_open_image(bytes);
    EXPECT_EQ(qz_read_u16be(*stream), 65534);
    EXPECT_EQ(qz_read_i16be(*stream), -2);
    EXPECT_EQ(qz_read_u16be(*stream), 0);
    EXPECT_TRUE(qz_at_end(*stream));
    EXPECT_EQ(qz_error(*stream), 0);

    qz_seek(*stream, 0);
    EXPECT_EQ(qz_write(*stream, "x"), -1);
    EXPECT_EQ(qz_error(*stream), EINVAL);
    EXPECT_EQ(qz_read_byte(*stream), -1);

    char byte = 0;
    const Stream asked_for_nothing = qz_mem_open_image(bytes);
    EXPECT_EQ(qz_read(*asked_for_nothing, &byte, 0), -1);
    EXPECT_EQ(qz_error(*asked_for_nothing), EINVAL);
    EXPECT_EQ(qz_read_alloc(*qz_mem_open_image(bytes), 0), "");
}

TEST_F(Streams, AReplacedFileChangesOnlyWhenClosed) {
    write("data", "old");
    qz_write(*qz_disk_open("data", DiskAccess::replace), "dropped");
    Stream stream = qz_disk_open("data", DiskAccess::replace);
    qz_write(*stream, "new");
    EXPECT_EQ(read_file("data"), "old");
    EXPECT_EQ(qz_close(std::move(stream)), 0);
    EXPECT_EQ(read_file("data"), "new");
    EXPECT_EQ(read_directory(".")->size(), 3u) << "nothing is left beside the file";

    EXPECT_EQ(qz_close(qz_disk_open("discarded", DiskAccess::write), true), 0);
    EXPECT_FALSE(file_exists("discarded"));
}

// A replacement takes the old file's place only once committed; one that ends without a commit leaves the old file
// and nothing beside it. A name that no file has yet is made only at the commit.
TEST_F(Streams, AReplacementTakesTheFilesPlaceOnlyWhenCommitted) {
    write("old", "old");
    {
        const FileReplacement dropped("old", ReplacementMode::write);
        ASSERT_TRUE(dropped.get());
        std::fputs("dropped", dropped.get());
    }
    EXPECT_EQ(read_file("old"), "old");

    FileReplacement kept("old", ReplacementMode::write);
    std::fputs("new", kept.get());
    std::fflush(kept.get());
    EXPECT_EQ(read_file("old"), "old");
    EXPECT_TRUE(kept.commit());
    EXPECT_EQ(read_file("old"), "new");
    EXPECT_FALSE(kept.commit()) << "committed once";

    FileReplacement made("made", ReplacementMode::write);
    std::fputs("made", made.get());
    EXPECT_FALSE(file_exists("made"));
    EXPECT_TRUE(made.commit());
    EXPECT_EQ(read_file("made"), "made");

    EXPECT_FALSE(FileReplacement("no such folder/old", ReplacementMode::write).get());
    EXPECT_EQ(read_directory(".")->size(), 4u) << "nothing is left beside the files";
}

TEST_F(Streams, EveryFileOperationExpandsTheBaseDirectory) {
    os::set_environment("ZAVOZI", path());
    const ScopeExit restore([] { os::set_environment("ZAVOZI", ""); });
    ASSERT_TRUE(rt_fopen("$ZAVOZI/a", OpenMode::write));
    EXPECT_TRUE(rename_file("$ZAVOZI/a", "$ZAVOZI/b") && file_exists("b"));
    EXPECT_TRUE(remove_file("$ZAVOZI/b") && !file_exists("b"));
}

// A device or port is told from a file, a folder and a name that leads nowhere, also through a link.
TEST_F(Streams, ADeviceIsNeitherAFileNorAFolder) {
    ASSERT_TRUE(rt_fopen("plain.rwm", OpenMode::write));
    ASSERT_TRUE(std::filesystem::create_directory("folder"));
#ifdef _WIN32
    const char* device = "NUL";
    EXPECT_TRUE(names_a_device("nul.rwm")) << "a device's name with an extension";
#else
    const char* device = "/dev/null";
    std::filesystem::create_symlink(device, "to_device.rwm");
    std::filesystem::create_symlink("plain.rwm", "to_plain.rwm");
    EXPECT_TRUE(names_a_device("to_device.rwm"));
    EXPECT_FALSE(names_a_device("to_plain.rwm"));
#endif
    EXPECT_TRUE(names_a_device(device));
    for (const char* other : {"plain.rwm", "folder", "missing.rwm", ""}) EXPECT_FALSE(names_a_device(other)) << other;
}

TEST_F(Streams, TemporaryFilesAreNewAndExclusive) {
    const std::string first = sm_tmpnam(), second = sm_tmpnam();
    EXPECT_NE(first, second);
    EXPECT_FALSE(os::create_new_file(first));
    EXPECT_TRUE(remove_file(first) && remove_file(second));
}

TEST_F(Streams, TheCurrentDirectoryComesAsItsOwnTextOrInABufferThatHoldsIt) {
    ASSERT_EQ(sm_chdir(path().c_str()), 0);
    const std::optional<std::string> here = rt_getcwd_alloc();
    ASSERT_TRUE(here);
    std::vector<char> buffer(here->size() + 1);
    EXPECT_EQ(sm_getcwd(buffer.data(), static_cast<int>(buffer.size())), buffer.data());
    EXPECT_EQ(*here, buffer.data());
    EXPECT_EQ(sm_getcwd(buffer.data(), static_cast<int>(here->size())), nullptr);
    EXPECT_NE(sm_chdir("no such directory"), 0);
    EXPECT_EQ(rt_getcwd_alloc(), here);
}

// A command that ran may answer -1 as well as one that could not start: the system's report of a failure tells them
// apart.
TEST_F(Streams, LocalPrintingRunsThePrintCommandOrSaysThereIsNone) {
    static std::vector<std::string> commands;
    static int answer = 0;
    static int failure = 0;
    // What the system reports of a program that it does not find, here and under Windows.
    constexpr int not_found = 2;
    commands.clear();
    answer = failure = 0;
    rt_platform_hook = [](PlatformRequest request, int, void* data) {
        if (request == PlatformRequest::run_command) commands.emplace_back(static_cast<const char*>(data));
        if (failure) os::set_last_error(failure);
        return answer;
    };
    sm_msg_set(SM_LPRINT, "nothing prints %s");
    const ScopeExit restore([] {
        rt_platform_hook = nullptr;
        sm_msg_set(SM_LPRINT, nullptr);
        set_string_option(SO_LPRINT, "");
    });
    reports.clear();
    EXPECT_TRUE(rt_local_print("a file")) << "the user is told of it";
    set_string_option(SO_LPRINT, "lpr -P office");
    EXPECT_TRUE(rt_local_print("a file"));
    EXPECT_THAT(reports, ElementsAre("nothing prints a file"));
    EXPECT_THAT(commands, ElementsAre("lpr -P office \"a file\""));

    answer = command_not_started;
    os::set_last_error(not_found);
    EXPECT_TRUE(rt_local_print("a file")) << "a program's own -1, with a failure reported before it ran";
    EXPECT_EQ(rt_run_command("lpr"), (CommandRun{.started = true, .exit_code = -1}));
    failure = not_found;
    EXPECT_FALSE(rt_local_print("a file"));
    EXPECT_EQ(rt_run_command("lpr"), CommandRun{});
    EXPECT_EQ(rt_system_command("lpr"), command_not_started);
    answer = 3;
    EXPECT_EQ(rt_run_command("lpr"), (CommandRun{.started = true, .exit_code = 3})) << "whatever was reported";
    failure = 0;
    rt_platform_hook = nullptr;
    EXPECT_EQ(rt_run_command("lpr"), CommandRun{}) << "nothing to run it";
}

TEST_F(Streams, BlocksHaveTheirStatedBytes) {
    const Stream stream = qz_mem_create();
    qz_write_ident(*stream, {.kind = FileKind::menu});
    BlockHeader dropped{.tag = 9}, kept{.tag = 11, .subtag = 2};
    qz_begin_block(*stream, kept);
    qz_write(*stream, "abc");
    qz_block_count_item(kept);
    qz_end_block(*stream, kept);
    qz_begin_block(*stream, dropped);
    qz_end_block(*stream, dropped);
    qz_write_end_block(*stream);
    EXPECT_EQ(qz_contents(*stream), ident_of(FileKind::menu) + "\x0B\x02\0\x09\0\x01"s + "abc" + end_block);
}

TEST_F(Streams, AFullBlockIsContinuedAndAnOverlongOneGetsALongHeader) {
    const Stream stream = qz_disk_open("blocks", DiskAccess::write);
    BlockHeader header{.tag = 5};
    qz_begin_block(*stream, header);
    for (const size_t size : {65000, 529, 1, 70000}) {
        qz_block_make_room(*stream, header, size);
        qz_fill(*stream, size, 'x');
        qz_block_count_item(header);
    }
    ASSERT_EQ(qz_end_block(*stream, header), 0);

    qz_seek(*stream, 0);
    std::vector<std::tuple<int64_t, uint32_t, bool>> found;
    while (qz_read_block_header(*stream, header) == 0) {
        EXPECT_EQ(qz_read_block_body(*stream, header), std::string(header.body_size(), 'x'));
        found.emplace_back(header.body_size(), header.count, header.is_long);
    }
    EXPECT_THAT(found, ElementsAre(std::tuple(65529, 2, false), std::tuple(1, 1, false), std::tuple(70000, 1, true)));
    EXPECT_EQ(qz_error(*stream), 0);
}

TEST_F(Streams, ImpossibleHeadersAreErrors) {
    for (const std::string& bytes :
         {"\1\0\0"s, "\1\0\0\5\0\0"s, "\1\0\0\7\0\0"s, "\1\0\0\0\xFF\xFF\xFF\xFF\0\0\0\0"s}) {
        const Stream stream = qz_mem_open_image(bytes);
        BlockHeader header;
        EXPECT_EQ(qz_read_block_header(*stream, header), -1);
        EXPECT_NE(qz_error(*stream), 0);
    }
}

TEST_F(Streams, AShortIdentificationWithTheOtherMagicIsRead) {
    qz_ident_rec ident;
    ASSERT_EQ(qz_read_ident(*qz_mem_create("QD\0\x09\0\0\x06\x01\x0C"s), ident), 0);
    EXPECT_EQ(std::tuple(ident.version, ident.kind, ident.flag, ident.second_version),
              std::tuple(0x601, FileKind::menu, 2, 0));
}

TEST_F(Streams, TheSearchGoesThroughMemoryLibrariesAndThePath) {
    const std::string screen = ident_of(FileKind::screen);
    const ScopeExit restore([] {
        set_string_option(SO_FEXTENSION, "");
        set_string_option(SO_PATH, "");
        qz_startup_path().clear();
        memres_clear();
    });
    sm_soption(SO_FEXTENSION, "scr");
    sm_soption(SO_PATH, "nowhere; far");
    qz_startup_path() = {"near"};
    const auto found = [&] { return contents_of(qz_find_open("s", FileKind::screen)); };
    EXPECT_EQ(found(), "not found");

    write("s", "no screen");
    EXPECT_EQ(found(), "no screen") << "its reader is to say what is wrong";
    EXPECT_FALSE(qz_find_open("s", FileKind::kpl));
    write("far/s", screen + "far");
    EXPECT_EQ(found(), screen + "far");
    write("near/s.scr", screen + "near");
    EXPECT_EQ(found(), screen + "near");
    EXPECT_EQ(qz_find_open("s", FileKind::screen)->found_name, "s.scr");
    EXPECT_EQ(sm_fi_path("s.scr"), absolute_path("near/s.scr"));

    write("far/app.lib", library_image({{{"S.SCR", FileKind::screen, "member"}}}));
    ASSERT_GE(sm_l_open("app.lib"), 0);
    EXPECT_EQ(found(), "member");
    memres_add("s", screen.data(), screen.size());
    EXPECT_EQ(found(), screen);
}

TEST_F(Streams, MemoryImagesAreKeptInOrderOfTheirNames) {
    const memres_entry list[] = {{"b", "2"}, {"C", "3"}, {}};
    memres_add_list(list);
    memres_add("a", "1", 1);
    std::string names;
    const auto visit = [](const char* name, void* seen) -> int {
        return (*static_cast<std::string*>(seen) += name) == "ab";
    };
    EXPECT_EQ(memres_each(visit, &names), 1);
    EXPECT_EQ(memres_image_of("A"), "1");
    EXPECT_EQ(memres_image_of("c")->size(), unsized_image_size);
    memres_clear();
    EXPECT_FALSE(memres_find("a"));
}

}  // namespace
}  // namespace kov::test
