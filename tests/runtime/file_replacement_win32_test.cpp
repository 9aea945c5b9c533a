// Replacing files where Windows has a say: files that another program holds open, devices and text line ends.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/append_record.h"
#include "runtime/file_name.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/os.h"
#include "runtime/os_win32_calls.h"
#include "runtime/qz/stream.h"
#include "runtime/runtime_test.h"
#include "runtime/scope_guard.h"
#include "support/temporary_folder.h"
#include "support/windows/read_elsewhere.h"

namespace kov::test {
namespace {

using FileReplacementOnWindows = RuntimeTest;

// The names in the folder, but for the test's own.
std::vector<std::string> names_here() {
    std::vector<std::string> names;
    const std::optional<std::vector<DirectoryEntry>> entries = read_directory(".");
    for (const DirectoryEntry& entry : entries.value()) {
        if (entry.name != "." && entry.name != "..") names.push_back(entry.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A file that another program holds open to read it, letting others write it as most readers do, keeps its name
// while it is open: a replacement, and a stream that replaces a file, copy the new contents into it.
TEST_F(FileReplacementOnWindows, AFileAnotherProgramReadsGetsTheNewContents) {
    write("read", "the old contents, longer than the new");
    const OwnedHandle other = read_elsewhere("read", FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(other);
    {
        FileReplacement replacement("read", ReplacementMode::write_text);
        ASSERT_TRUE(replacement.get());
        std::fputs("new\n", replacement.get());
        EXPECT_TRUE(replacement.commit());
    }
    EXPECT_EQ(read_file("read"), "new\r\n");
    EXPECT_TRUE(replace_file("read", "saved"));
    EXPECT_EQ(read_file("read"), "saved");
    EXPECT_THAT(names_here(), ElementsAre("read")) << "nothing is left beside it";
    EXPECT_THAT(reports, ElementsAre());
}

// A file that another program holds open without leave for others to write it cannot be replaced: that is known
// before anything is written for it, and the file and its folder stay as they were.
TEST_F(FileReplacementOnWindows, AFileThatMayNotBeWrittenStaysAsItWas) {
    write("held", "held");
    {
        const OwnedHandle other = read_elsewhere("held", FILE_SHARE_READ);
        ASSERT_TRUE(other);
        EXPECT_FALSE(FileReplacement("held", ReplacementMode::write).get());
        EXPECT_FALSE(qz_disk_open("held", DiskAccess::replace));
        EXPECT_FALSE(replace_file("held", "new"));
    }
    EXPECT_EQ(read_file("held"), "held");
    EXPECT_THAT(names_here(), ElementsAre("held")) << "nothing is left beside it";
}

// A device is written directly, never given a file's place; a text is written with the system's line ends.
TEST_F(FileReplacementOnWindows, ADeviceIsWrittenDirectlyAndTextGetsTheSystemsLineEnds) {
    for (const char* device : {"NUL", "nul.txt"}) {
        FileReplacement replacement(device, ReplacementMode::write);
        ASSERT_TRUE(replacement.get()) << device;
        EXPECT_GE(std::fputs("to the device", replacement.get()), 0) << device;
        EXPECT_TRUE(replacement.commit()) << device;
    }
    FileReplacement text("text", ReplacementMode::write_text);
    std::fputs("one\ntwo\n", text.get());
    EXPECT_TRUE(text.commit());
    EXPECT_EQ(read_file("text"), "one\r\ntwo\r\n");
    EXPECT_EQ(read_directory(".")->size(), 3u) << "only the text is here";
}

// The file that takes another's place keeps its attributes.
TEST_F(FileReplacementOnWindows, AReplacedFileKeepsItsAttributes) {
    write("hidden", "old");
    ASSERT_TRUE(SetFileAttributesA("hidden", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    FileReplacement replacement("hidden", ReplacementMode::write);
    ASSERT_TRUE(replacement.get());
    std::fputs("new", replacement.get());
    EXPECT_TRUE(replacement.commit());
    EXPECT_EQ(read_file("hidden"), "new");
    EXPECT_TRUE(GetFileAttributesA("hidden") & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(read_directory(".")->size(), 3u) << "nothing is left beside it";
}

// What becomes of the old file in a replacement that fails.
enum class Old {
    stays,
    taken_away,  // by the system, to the name given for it
    deleted,     // by another program, meanwhile
};

// The system's replacing and moving fail in the ways it may: a replacement that takes the old file away and stops, and
// a move after it that fails too. The calls of the test stand in for the system's while one lives.
class FailingReplaceCalls {
public:
    FailingReplaceCalls(Old old, int moves_that_fail) : saved_(os::replace_calls_in_use()) {
        old_ = old;
        moves_that_fail_ = moves_that_fail;
        os::replace_calls_in_use() = {
            .replace =
                [](const std::string& replaced, const std::string&, const std::string& backup) {
                    if (old_ == Old::taken_away) saved_move_(replaced, backup);
                    if (old_ == Old::deleted) DeleteFileA(replaced.c_str());
                    return false;
                },
            .move = [](const std::string& from,
                       const std::string& to) { return moves_that_fail_-- <= 0 && saved_move_(from, to); },
        };
        saved_move_ = saved_.move;
    }
    ~FailingReplaceCalls() { os::replace_calls_in_use() = saved_; }
    FailingReplaceCalls(const FailingReplaceCalls&) = delete;
    FailingReplaceCalls& operator=(const FailingReplaceCalls&) = delete;

private:
    os::ReplaceCalls saved_;
    static inline Old old_ = Old::stays;
    static inline int moves_that_fail_ = 0;
    static inline bool (*saved_move_)(const std::string&, const std::string&) = nullptr;
};

// However far the system's replacement came before it failed, one whole copy has the target's name: the new one, or
// the old one, put back where the system took it away. Only when that cannot be done either are both kept, and the user
// is told where they are.
TEST_F(FileReplacementOnWindows, AReplacementThatFailsMidwayLeavesAWholeFileUnderTheName) {
    struct Case {
        const char* what;
        Old old;
        int moves_that_fail;
        bool committed;
        const char* left;  // what the target holds
    };
    const Case cases[] = {
        {"refused before it began, the rename refused too", Old::stays, 1, false, "old"},
        {"refused before it began, the rename taken", Old::stays, 0, true, "new"},
        {"the old one taken away, the new one then renamed", Old::taken_away, 0, true, "new"},
        {"the old one taken away, the new one refused, the old put back", Old::taken_away, 1, false, "old"},
    };
    for (const Case& test : cases) {
        write("target", "old");
        {
            const FailingReplaceCalls failing(test.old, test.moves_that_fail);
            FileReplacement replacement("target", ReplacementMode::write);
            ASSERT_TRUE(replacement.get()) << test.what;
            std::fputs("new", replacement.get());
            EXPECT_EQ(replacement.commit(), test.committed) << test.what;
        }
        EXPECT_EQ(read_file("target"), std::string(test.left)) << test.what;
        EXPECT_THAT(names_here(), ElementsAre("target")) << test.what << ": nothing is left beside it";
        EXPECT_THAT(reports, ElementsAre()) << test.what;
    }

    // Another program deletes the old file meanwhile, and the new one cannot take its name: then nothing does, as the
    // empty file made for the old one's own name must not stand where a file with contents stood.
    write("target", "old");
    {
        const FailingReplaceCalls failing(Old::deleted, 1);
        FileReplacement replacement("target", ReplacementMode::write);
        std::fputs("new", replacement.get());
        EXPECT_FALSE(replacement.commit());
    }
    EXPECT_THAT(names_here(), ElementsAre()) << "nothing is left in its place or beside it";
    EXPECT_THAT(reports, ElementsAre());

    // Neither file takes the name again: both stay whole, and the user is told where.
    write("target", "old");
    {
        const FailingReplaceCalls failing(Old::taken_away, 2);
        FileReplacement replacement("target", ReplacementMode::write);
        std::fputs("new", replacement.get());
        EXPECT_FALSE(replacement.commit());
    }
    const std::vector<std::string> left = names_here();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_THAT(left, testing::Not(testing::Contains("target")));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports.front(), HasSubstr("target could not be replaced."));
    for (const std::string& name : left) {
        const bool old = read_file(name) == "old";
        EXPECT_TRUE(old || read_file(name) == "new") << name;
        EXPECT_THAT(reports.front(),
                    HasSubstr((old ? "Its old contents are in " : "the new in ") + absolute_path(name)));
    }
}

// A file of more than one name gets the new contents under every name, replaced whole or copied onto, and keeps the
// old ones under every name where the replacement is given up.
TEST_F(FileReplacementOnWindows, AFileOfSeveralNamesKeepsThemAll) {
    write("named", "old");
    ASSERT_TRUE(CreateHardLinkA("second_name", "named", nullptr));
    EXPECT_TRUE(replace_file("second_name", "saved"));
    EXPECT_EQ(read_file("named"), "saved");
    {
        FileReplacement replacement("named", ReplacementMode::write_text);
        ASSERT_TRUE(replacement.get());
        std::fputs("copied\n", replacement.get());
        EXPECT_TRUE(replacement.commit());
    }
    EXPECT_EQ(read_file("second_name"), "copied\r\n");
    {
        FileReplacement given_up("named", ReplacementMode::write);
        std::fputs("given up", given_up.get());
    }
    EXPECT_EQ(read_file("second_name"), "copied\r\n");
    EXPECT_EQ(os::name_count("named"), 2u);
    EXPECT_EQ(names_here().size(), 2u) << "nothing is left beside them";
}

// Saves through `path` whole, then copies onto it as text, reading each back from `file`.
void save_whole_then_copy_onto(const std::string& path, const std::string& file) {
    EXPECT_TRUE(replace_file(path, "saved"));
    EXPECT_EQ(read_file(file), "saved");
    {
        FileReplacement replacement(path, ReplacementMode::write_text);
        ASSERT_TRUE(replacement.get());
        std::fputs("copied\n", replacement.get());
        EXPECT_TRUE(replacement.commit());
    }
    EXPECT_EQ(read_file(file), "copied\r\n");
}

// A save through a link to a file leaves the link, and the file that it leads to gets the new contents, replaced whole
// or copied onto.
TEST_F(FileReplacementOnWindows, ASaveThroughALinkKeepsTheLink) {
    const std::string folder = KOV_LINKED_FOLDER;
    const std::string link = folder + "/to_plain";
    const std::string file = folder + "/plain";
    write(file, "old");
    ASSERT_TRUE(os::same_file(link, file)) << "the build makes the link";
    ASSERT_NO_FATAL_FAILURE(save_whole_then_copy_onto(link, file));
    EXPECT_TRUE(os::same_file(link, file)) << "the link stays";
    EXPECT_EQ(read_directory(folder)->size(), 4u) << "nothing is left beside them";
}

// A name of the code page's letters, in a folder named so, is the name written: new or replaced, whole or copied onto.
TEST_F(FileReplacementOnWindows, ANameWithTheCodePagesLettersIsTheNameWritten) {
    const std::string folder = "B\xFCro";
    const std::string name = folder + "\\Caf\xE9 \x80.txt";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_NO_FATAL_FAILURE(save_whole_then_copy_onto(name, name));
    EXPECT_THAT(names_here(), ElementsAre(folder));
    const std::optional<std::vector<DirectoryEntry>> entries = read_directory(folder);
    ASSERT_TRUE(entries);
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : *entries) {
        if (entry.name != "." && entry.name != "..") names.push_back(entry.name);
    }
    EXPECT_THAT(names, ElementsAre("Caf\xE9 \x80.txt"));
}

// What the system keeps of a file that an append may change beside its bytes, and which file it is.
struct Standing {
    uint64_t index = 0;
    uint64_t written = 0;
    DWORD attributes = 0;
    bool operator==(const Standing&) const = default;
};
Standing standing(const char* path) {
    const HANDLE file = CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION information{};
    const bool read = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &information);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!read) return {};
    const auto joined = [](DWORD high, DWORD low) { return (uint64_t{high} << 32) | low; };
    return {joined(information.nFileIndexHigh, information.nFileIndexLow),
            joined(information.ftLastWriteTime.dwHighDateTime, information.ftLastWriteTime.dwLowDateTime),
            information.dwFileAttributes};
}

// An append continues the file where it stands, the same file under its name. One that is not committed, also while
// another program reads the file, takes what it added away again, and gives the file back its time and attributes.
TEST_F(FileReplacementOnWindows, AnAppendContinuesTheFileAndOneNotCommittedLeavesItAsItWas) {
    write("log", "last week's lines\r\n");
    ASSERT_TRUE(SetFileAttributesA("log", FILE_ATTRIBUTE_HIDDEN));
    {
        const HANDLE file = CreateFileA("log", FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        const FILETIME last_week{.dwLowDateTime = 0x12345670, .dwHighDateTime = 0x01d9a000};
        EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &last_week));
        CloseHandle(file);
    }
    const Standing before = standing("log");
    ASSERT_NE(before.index, 0u);
    {
        const OwnedHandle other = read_elsewhere("log", FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(other);
        FileReplacement given_up("log", ReplacementMode::append);
        ASSERT_TRUE(given_up.get());
        std::fputs("a line that goes again\r\n", given_up.get());
        EXPECT_EQ(std::fflush(given_up.get()), 0);
    }
    EXPECT_EQ(read_file("log"), "last week's lines\r\n");
    EXPECT_EQ(standing("log"), before);
    {
        FileReplacement added("log", ReplacementMode::append);
        ASSERT_TRUE(added.get());
        std::fputs("a new line\r\n", added.get());
        EXPECT_TRUE(added.commit());
    }
    EXPECT_EQ(read_file("log"), "last week's lines\r\na new line\r\n");
    EXPECT_EQ(standing("log").index, before.index) << "the same file";
    EXPECT_THAT(names_here(), ElementsAre("log")) << "nothing is left beside it";
    EXPECT_THAT(reports, ElementsAre());
}

// An append's records are named after the file's path as the system compares it: written in other capitals, by its
// short name or from another folder, also before the file is made, the file has the same records, beside it (names
// the system takes for one) and in the temporary folder; another file has others.
TEST_F(FileReplacementOnWindows, AnAppendsRecordsAreNamedAfterThePathAsTheSystemComparesIt) {
    const auto capitals = [](std::vector<std::string> paths) {
        for (std::string& path : paths) CharUpperBuffA(path.data(), static_cast<DWORD>(path.size()));
        return paths;
    };
    write("Appended Log.txt", "last week's lines\r\n");
    std::filesystem::create_directories("Sub");
    const std::string full = absolute_path("Appended Log.txt");
    std::string short_name(MAX_PATH, '\0');
    short_name.resize(GetShortPathNameA(full.c_str(), short_name.data(), MAX_PATH));
    ASSERT_THAT(short_name, testing::Not(HasSubstr("Appended Log")));
    std::string lower = full;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    const std::vector<std::string> records = append_record_paths(full);
    ASSERT_EQ(records.size(), 10u);
    const auto in_temporary = [](const std::vector<std::string>& paths) {
        return std::vector(paths.begin() + static_cast<std::ptrdiff_t>(paths.size() / 2), paths.end());
    };
    EXPECT_EQ(records.front(), full + ".kovundo");
    for (const std::string& written : {lower, capitals({full}).front(), short_name,
                                       std::string("Sub\\..\\Appended Log.txt"), std::string(".\\APPENDED LOG.TXT")}) {
        SCOPED_TRACE(written);
        const std::vector<std::string> found = append_record_paths(written);
        EXPECT_EQ(capitals(found), capitals(records));
        EXPECT_EQ(in_temporary(found), in_temporary(records)) << "in the temporary folder";
    }
    const std::vector<std::string> not_made = append_record_paths("New Log.txt");
    EXPECT_EQ(capitals(not_made), capitals(append_record_paths(absolute_path("new log.TXT"))));
    EXPECT_NE(in_temporary(not_made), in_temporary(records)) << "another file";
}

// The name that earlier runs gave a record in the temporary folder: a 64-bit FNV-1a hash of the file's full path, in
// the capitals the folder gives its names.
std::string earlier_temporary_record(std::string_view path) {
    uint64_t hash = 14695981039346656037ULL;
    for (const char byte : path) hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ULL;
    return join_path(os::temporary_directory(),
                     format_text("kovappend-%016llX.kovundo", static_cast<unsigned long long>(hash)));
}

// A record that an earlier run left in the temporary folder under its name of then is still found: the next output,
// through the file's name in other capitals, takes back what the killed append added, and the record goes.
TEST_F(FileReplacementOnWindows, AnAppendsRecordLeftUnderItsEarlierNameIsTakenBack) {
    const TemporaryFolder temporary(absolute_path("temporary"));
    const std::string old = "last week's lines\r\n";
    write("Appended Log.txt", old);
    const std::optional<FileStamp> before = os::file_stamp("Appended Log.txt");
    std::optional<FileIdentity> identity;
    if (File file = rt_fopen("Appended Log.txt", OpenMode::read)) identity = os::file_identity(file.get());
    ASSERT_TRUE(before && identity);
    const std::string record = earlier_temporary_record(absolute_path("Appended Log.txt"));
    write(record, append_record_text({.length = static_cast<int64_t>(old.size()), .file = identity, .stamp = before}));
    {
        File killed = rt_fopen("Appended Log.txt", OpenMode::append);
        ASSERT_GE(std::fputs("a line of an append that never ended\r\n", killed.get()), 0);
    }
    {
        FileReplacement next("appended log.txt", ReplacementMode::append);
        ASSERT_TRUE(next.get());
        EXPECT_EQ(read_file("Appended Log.txt"), old) << "at once";
    }
    EXPECT_FALSE(file_exists(record));
    EXPECT_THAT(reports, ElementsAre());
}

}  // namespace
}  // namespace kov::test

namespace kov::test {
namespace {

// A new file kept while it is open here cannot be deleted by another meanwhile, so its name leads to it until it is
// closed; a deletable one goes at once, and for good as its last handle closes.
TEST(NewFilesOnWindows, AKeptOneKeepsItsNameWhileItIsOpen) {
    const ScratchDirectory scratch;
    ASSERT_FALSE(os::kept_files_may_go_while_open());
    std::optional<NewFile> kept = create_unique_file(".", "tmp");
    ASSERT_TRUE(kept);
    EXPECT_FALSE(DeleteFileA(kept->path.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(MoveFileExA(kept->path.c_str(), "elsewhere", MOVEFILE_REPLACE_EXISTING));
    kept->file.reset();
    EXPECT_TRUE(DeleteFileA(kept->path.c_str())) << "once it is closed";

    std::optional<NewFile> deletable = create_unique_file(".", "tmp", WhileOpen::deletable);
    ASSERT_TRUE(deletable);
    EXPECT_TRUE(DeleteFileA(deletable->path.c_str()));
    deletable->file.reset();
    EXPECT_FALSE(file_exists(deletable->path));
}

// The files among names that an append looks for at once, several in each folder: each is found as its own look finds
// it, in other capitals and by a short name too, and a folder, a name of no file or a pattern is none.
TEST(NewFilesOnWindows, ThoseAmongNamesAreTheOnesThatEachLookFinds) {
    const ScratchDirectory scratch;
    std::filesystem::create_directories("records\\log.txt.kovundo2");
    std::filesystem::create_directories("temporary");
    for (const char* name :
         {"records\\log.txt.kovundo", "records\\LOG.TXT.KOVUNDO3", "records\\log.txt.kovundo4x", "records\\a.kov",
          "records\\a long name.kovundo", "temporary\\kovappend-0123abcd", "here.kovundo"})
        ASSERT_TRUE(replace_file(name, "x")) << name;
    char short_name[MAX_PATH];
    ASSERT_NE(GetShortPathNameA("records\\a long name.kovundo", short_name, MAX_PATH), 0u);
    ASSERT_NE(std::string(short_name), "records\\a long name.kovundo");

    const std::vector<std::string> asked = {
        "records\\log.txt.kovundo",
        "temporary\\kovappend-0123abcd",
        "records\\log.txt.kovundo2",
        "records\\log.txt.kovundo3",
        "records\\log.txt.kovundo4",
        "temporary\\kovappend-0123abce",
        "records\\A.KOV",
        short_name,
        "records\\log*.kovundo",
        "missing\\log.txt.kovundo",
        "here.kovundo",
        "records\\a long name.kovundo5",
    };
    const std::vector<std::string> found = {
        "records\\log.txt.kovundo",
        "temporary\\kovappend-0123abcd",
        "records\\log.txt.kovundo3",
        "records\\A.KOV",
        short_name,
        "here.kovundo",
    };
    std::vector<std::string> each_looked;
    std::ranges::copy_if(asked, std::back_inserter(each_looked),
                         [](const std::string& path) { return os::path_kind(path) == os::PathKind::file; });
    EXPECT_EQ(each_looked, found);
    EXPECT_EQ(os::files_among(asked), found);
    const std::string folder = std::filesystem::current_path().string() + "\\records\\";
    EXPECT_EQ(os::files_among({folder + "LOG.txt.kovundo", folder + "log.txt.kovundo4"}),
              std::vector<std::string>{folder + "LOG.txt.kovundo"});
}

// The variable by which this program, run again for the test below, is told to be the append that is killed: it names
// the file to append to.
constexpr const char* killed_append_variable = "KOV_TEST_APPEND_UNTIL_KILLED";
constexpr const char* killed_append_written = "written";

// The append of that program: with every name for a record taken, it writes into a file without a name, says so in
// the file `killed_append_written` beside it, and waits to be killed.
[[noreturn]] void append_until_killed(const std::string& place) {
    std::unique_ptr<PendingAppend> append = PendingAppend::begin(AppendRecordNames(place));
    if (!append) std::exit(2);
    for (int line = 0; line < 1000; ++line) std::fputs("a line of an append that is killed\r\n", append->get());
    if (std::fflush(append->get()) != 0) std::exit(3);
    std::FILE* written = std::fopen(join_path(directory_part(place), killed_append_written).c_str(), "w");
    if (!written || std::fclose(written) != 0) std::exit(4);
    Sleep(INFINITE);
    std::exit(5);
}

// A program killed as it appends, having found every name for a record taken (by the user's files of those names),
// leaves nothing: the system deletes the file it wrote into, which had no name, as it ends the program.
TEST_F(FileReplacementOnWindows, AProgramKilledInTheMiddleOfAnAppendThatFoundNoRecordFreeLeavesNothing) {
    if (const char* place = std::getenv(killed_append_variable)) {
        // Its own scratch folder, made in the test's temporary folder, goes first.
        std::filesystem::current_path(directory_part(place));
        std::filesystem::remove(path());
        remove_file(path().substr(0, path().size() - 2));
        append_until_killed(place);
    }
    const TemporaryFolder temporary(absolute_path("temporary"));
    write("r.out", "last week's lines\r\n");
    std::vector<std::string> users_files = append_record_paths(absolute_path("r.out"));
    ASSERT_EQ(users_files.size(), 10u);
    // Those kept for an append as it adds.
    users_files.erase(users_files.begin() + 9);
    users_files.erase(users_files.begin() + 4);
    for (const std::string& name : users_files) write(name, "my notes\r\n");
    const std::vector<std::string> here = names_here();
    const std::vector<std::string> in_temporary = temporary.files();

    os::set_environment(killed_append_variable, absolute_path("r.out"));
    const ScopeExit unset([] { os::set_environment(killed_append_variable, ""); });
    char program[MAX_PATH] = "";
    ASSERT_GT(GetModuleFileNameA(nullptr, program, MAX_PATH), 0u);
    std::string command_line = format_text("\"%s\" --gtest_filter=%s.%s", program,
                                           testing::UnitTest::GetInstance()->current_test_info()->test_suite_name(),
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    STARTUPINFOA startup{.cb = sizeof startup};
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(
        CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started));
    CloseHandle(started.hThread);
    const ScopeExit close([&] { CloseHandle(started.hProcess); });
    const auto ended = [&] { return WaitForSingleObject(started.hProcess, 0) == WAIT_OBJECT_0; };
    constexpr int most_tenths = 600;
    for (int tenth = 0; tenth < most_tenths && !file_exists(killed_append_written) && !ended(); ++tenth) Sleep(100);
    DWORD code = 0;
    ASSERT_TRUE(file_exists(killed_append_written))
        << "the append ended with " << (GetExitCodeProcess(started.hProcess, &code) ? code : 0);
    ASSERT_TRUE(TerminateProcess(started.hProcess, 9));
    ASSERT_EQ(WaitForSingleObject(started.hProcess, 30000), WAIT_OBJECT_0);
    remove_file(killed_append_written);

    EXPECT_EQ(read_file("r.out"), "last week's lines\r\n");
    EXPECT_EQ(names_here(), here) << "nothing beside it";
    EXPECT_EQ(temporary.files(), in_temporary) << "nothing in the temporary folder";
    FileReplacement added("r.out", ReplacementMode::append);
    ASSERT_TRUE(added.get());
    std::fputs("this week's line\r\n", added.get());
    EXPECT_TRUE(added.commit());
    EXPECT_EQ(read_file("r.out"), "last week's lines\r\nthis week's line\r\n");
    EXPECT_EQ(names_here(), here);
    for (const std::string& name : users_files) EXPECT_EQ(read_file(name), "my notes\r\n");
}

}  // namespace
}  // namespace kov::test
