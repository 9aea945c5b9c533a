// The record that an append leaves beside the file it adds to: its text, and what the next output to the file does
// with one that an append which never ended left there, of either kind.
#include "runtime/append_record.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "runtime/file_name.h"
#include "runtime/files.h"
#include "runtime/os.h"
#include "runtime/runtime_test.h"
#include "support/called_from.h"
#include "support/table_of_cases.h"
#include "support/temporary_folder.h"

namespace kov::test {
namespace {

using AppendRecords = RuntimeTest;

// Appends "a new line\n" to the log, as an output that ends does.
void a_new_line_appended(CalledFrom = {}) {
    FileReplacement next("log", ReplacementMode::append);
    ASSERT_TRUE(next.get());
    std::fputs("a new line\n", next.get());
    EXPECT_TRUE(next.commit());
}

TEST_F(AppendRecords, AreReadAsTheyAreWrittenAndNotWhenCutShortOrDamaged) {
    const AppendRecord whole{.length = 19,
                             .file = FileIdentity{.volume = 2049, .index = 1234567},
                             .stamp = FileStamp{.accessed = 1337, .modified = 1338, .attributes = 32},
                             .added = AppendedBytes{.length = 4096, .check = 18446744073709551615ULL}};
    EXPECT_EQ(append_record_text(whole),
              "kovrun append 2\nlength 19\nadded 4096 18446744073709551615\n"
              "file 2049 1234567\nstamp 1337 1338 32\nend\n");
    EXPECT_EQ(read_append_record(append_record_text(whole)), whole);
    const AppendRecord continued{.length = 19, .file = whole.file, .stamp = whole.stamp};
    EXPECT_EQ(append_record_text(continued),
              "kovrun append 1\nlength 19\nfile 2049 1234567\nstamp 1337 1338 32\nend\n");
    EXPECT_EQ(read_append_record(append_record_text(continued)), continued);
    EXPECT_EQ(read_append_record(append_record_text({.length = 0})), AppendRecord{.length = 0});
    struct Case {
        const char* text;
        std::optional<AppendRecord> read;
    };
    const Case cases[] = {
        {"kovrun append 1\r\nlength 7\r\nend\r\n", AppendRecord{.length = 7}},
        {"kovrun append 1\nstamp 1 2 3\nlength 7\nend", AppendRecord{.length = 7, .stamp = FileStamp{1, 2, 3}}},
        {"kovrun append 1\nlength 1", std::nullopt},  // its writing stopped in the middle of the length
        {"kovrun append 1\nlength 19\nfile 2049 12", std::nullopt},
        {"kovrun append 1\nlength 19\nen", std::nullopt},
        {"kovrun app", std::nullopt},
        {"", std::nullopt},
        {"kovrun append 1\nend\n", std::nullopt},
        {"kovrun append 1\nlength -1\nend\n", std::nullopt},
        {"kovrun append 1\nlength 19x\nend\n", std::nullopt},
        {"kovrun append 1\nlength 19\nlength 20\nend\n", std::nullopt},
        {"kovrun append 1\nlength 19\nstamp 1 2\nend\n", std::nullopt},
        {"kovrun append 1\nlength 19\nsize 20\nend\n", std::nullopt},
        {"kovrun append 2\nlength 19\nend\n", std::nullopt},
        {"kovrun append 1\nlength 99999999999999999999\nend\n", std::nullopt},
        {"kovrun append 2\nlength 19\nadded 5 6\nend\n",
         AppendRecord{.length = 19, .added = AppendedBytes{.length = 5, .check = 6}}},
        {"kovrun append 1\nlength 19\nadded 5 6\nend\n", std::nullopt},  // the first kind adds nothing of its own
        {"kovrun append 2\nlength 19\nadded 5 -6\nend\n", std::nullopt},
        {"kovrun append 2\nlength 19\nadded -5 6\nend\n", std::nullopt},
        {"kovrun append 2\nlength 19\nadded 5 6\nadded 5 6\nend\n", std::nullopt},
    };
    for_each_case(
        cases, [](const Case& c) { return testing::PrintToString(std::string(c.text)); },
        [](const Case& c) { EXPECT_EQ(read_append_record(c.text), c.read); });
}

// What an append of the first kind that never ended leaves, as an older run that continued the file as it wrote left
// it: the file with what it added, and beside it the record it wrote first. The next output to the file, whether it
// appends or writes it anew (and fails), finds it as it was before that append, with its time, and the record gone. A
// record that does not hold, or holds for another file, has nothing cut. A file of the record's name that is no record
// is left as it stands.
TEST_F(AppendRecords, OneLeftByAnOlderAppendThatNeverEndedHasTheNextOutputTakeTheAppendBack) {
    const std::string old = "last week's lines\n";
    const std::string added = "a line of an append that never ended\n";
    enum class Next { appends, writes_anew };
    struct Case {
        const char* name;
        Next next;
        std::string record;  // beside "log"; "valid" stands for the record of the old length and time
        bool taken_back;
    };
    const Case cases[] = {
        {"appended to next", Next::appends, "valid", true},
        {"written anew next, and given up", Next::writes_anew, "valid", true},
        {"a record whose writing stopped", Next::appends, "kovrun append 1\nlength 1", false},
        {"a record of another file of that name", Next::appends, "kovrun append 1\nlength 18\nfile 1 1\nend\n", false},
        {"a file of the user's of that name", Next::appends, "my notes\n", false},
    };
    const auto last_week = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 7);
    for_each_case(
        cases, [](const Case& c) { return c.name; },
        [&](const Case& c) {
            reports.clear();
            write("log", old);
            std::filesystem::last_write_time("log", last_week);
            const std::optional<FileStamp> before = os::file_stamp("log");
            std::optional<FileIdentity> identity;
            if (File file = rt_fopen("log", OpenMode::read)) identity = os::file_identity(file.get());
            ASSERT_TRUE(before && identity);
            const std::string record =
                c.record == "valid" ? append_record_text({.length = 18, .file = identity, .stamp = before}) : c.record;
            write("log.kovundo", record);
            {
                File crashed = rt_fopen("log", OpenMode::append);
                ASSERT_GE(std::fputs(added.c_str(), crashed.get()), 0);
            }
            const bool foreign = c.record == "my notes\n";
            if (c.next == Next::appends) {
                FileReplacement next("log", ReplacementMode::append);
                ASSERT_TRUE(next.get());
                // Its time of last access is the system's to keep.
                if (c.taken_back) {
                    EXPECT_EQ(os::file_stamp("log").value_or(FileStamp{}).modified, before->modified);
                    EXPECT_EQ(os::file_stamp("log").value_or(FileStamp{}).attributes, before->attributes);
                }
                EXPECT_EQ(read_file("log"), c.taken_back ? old : old + added) << "at once";
                std::fputs("a new line\n", next.get());
                EXPECT_TRUE(next.commit());
                EXPECT_EQ(read_file("log"), (c.taken_back ? old : old + added) + "a new line\n");
            } else {
                FileReplacement given_up("log", ReplacementMode::write);
                ASSERT_TRUE(given_up.get());
                std::fputs("a file written anew", given_up.get());
            }
            if (c.next == Next::writes_anew) {
                EXPECT_EQ(read_file("log"), old);
            }
            EXPECT_EQ(read_file("log.kovundo"), foreign ? std::optional(record) : std::nullopt);
            EXPECT_EQ(read_directory(".")->size(), foreign ? 4u : 3u) << "nothing else beside it";
            EXPECT_THAT(reports, ElementsAre());
            remove_file("log.kovundo");
        });
}

// A record whose file has gone since, deleted by the user or another program, claims nothing of a file that takes the
// name later: the next output to the name drops it, and what that file holds stays whole, also where the system gives
// files no identity to tell them apart.
TEST_F(AppendRecords, OneWhoseFileHasGoneIsDroppedByTheNextOutputToItsName) {
    write("log.kovundo", append_record_text({.length = 5}));
    const std::string this_week = "this week's lines, longer than the file whose record it was\n";
    {
        FileReplacement anew("log", ReplacementMode::write);
        ASSERT_TRUE(anew.get());
        std::fputs(this_week.c_str(), anew.get());
        EXPECT_TRUE(anew.commit());
    }
    EXPECT_FALSE(file_exists("log.kovundo"));
    ASSERT_NO_FATAL_FAILURE(a_new_line_appended());
    EXPECT_EQ(read_file("log"), this_week + "a new line\n");
    EXPECT_THAT(reports, ElementsAre());
}

// What a run killed as it added its output to the file leaves (its record, with what it adds after it), with what
// another program may have added since. The next output takes back only what is provably the run's: a part of what it
// adds, with nothing after it. All of it stays, stored; another's addition stays, and where the run's part cannot be
// told from it (none of the run's there, or what the record holds of it cut short or changed), the user is told. The
// record goes.
TEST_F(AppendRecords, OneOfAnAppendCutShortTakesBackOnlyWhatIsProvablyItsOwn) {
    const std::string old = "last week's lines\n";
    std::string added;
    for (int row = 0; row < 100; ++row) added += "row " + std::to_string(row) + " of an output that never ended\n";
    const std::string part = added.substr(0, 1000);
    const std::string anothers = "a line another program added\n";
    enum class Held { whole, cut_short, changed };
    struct Case {
        const char* name;
        std::string after;  // what followed the old lines when the next output came
        bool taken_back;
        bool told;
        Held held = Held::whole;  // what the record holds of what the run added
    };
    const Case cases[] = {
        {"a part of it", part, true, false},
        {"a part of it, then another program's line", part + anothers, false, true},
        {"all of it", added, false, false},
        {"all of it, then another program's line", added + anothers, false, false},
        {"another program's line alone", anothers, false, true},
        {"nothing", "", false, false},
        {"a part of it, with the record's copy cut short", part, false, true, Held::cut_short},
        {"a part of it, with the record's copy changed", part, false, true, Held::changed},
    };
    for_each_case(
        cases, [](const Case& c) { return c.name; },
        [&](const Case& c) {
            reports.clear();
            write("log", old);
            std::optional<FileIdentity> identity;
            if (File file = rt_fopen("log", OpenMode::read)) identity = os::file_identity(file.get());
            write("added", added);
            std::optional<AppendedBytes> bytes;
            if (File file = rt_fopen("added", OpenMode::read)) bytes = measure_appended(file.get());
            remove_file("added");
            ASSERT_TRUE(identity && bytes);
            EXPECT_EQ(bytes->length, static_cast<int64_t>(added.size()));
            const std::string held = c.held == Held::cut_short ? added.substr(0, 2000)
                                     : c.held == Held::changed ? "row 0 of another file\n" + added.substr(22)
                                                               : added;
            write("log.kovundo", append_record_file({.length = static_cast<int64_t>(old.size()),
                                                     .file = identity,
                                                     .stamp = os::file_stamp("log"),
                                                     .added = bytes},
                                                    held));
            if (File file = rt_fopen("log", OpenMode::append)) std::fputs(c.after.c_str(), file.get());
            ASSERT_NO_FATAL_FAILURE(a_new_line_appended());
            EXPECT_EQ(read_file("log"), old + (c.taken_back ? "" : c.after) + "a new line\n");
            EXPECT_EQ(read_directory(".")->size(), 3u) << "the record goes, and nothing else is beside it";
            const std::string told = "What an output that never ended may have added to " +
                                     std::filesystem::canonical("log").string() +
                                     " could not be told from what was added after it, and stays.";
            EXPECT_EQ(reports, c.told ? std::vector{told} : std::vector<std::string>{});
        });
}

// Two appends under way at once, in this program or two, each add what they wrote whole as they are stored, the one
// stored last after the other, and neither takes the other's back. What the first writes stands in its record's file,
// locked, which no other output takes for one left by an append that never ended.
TEST_F(AppendRecords, TwoUnderWayAtOnceAddTheirsWholeInTheOrderTheyAreStored) {
    write("log", "last week's lines\n");
    FileReplacement first("log", ReplacementMode::append);
    ASSERT_TRUE(first.get());
    std::fputs("the first output's line\n", first.get());
    ASSERT_EQ(std::fflush(first.get()), 0);
    const std::optional<std::string> record = read_file("log.kovundo");
    ASSERT_TRUE(record);
    {
        FileReplacement second("log", ReplacementMode::append);
        ASSERT_TRUE(second.get());
        EXPECT_EQ(read_file("log"), "last week's lines\n") << "nothing is added before it is stored";
        std::fputs("the second output's line\n", second.get());
        EXPECT_TRUE(second.commit());
    }
    EXPECT_EQ(read_file("log.kovundo"), record);
    EXPECT_TRUE(first.commit());
    EXPECT_EQ(read_file("log"), "last week's lines\nthe second output's line\nthe first output's line\n");
    EXPECT_EQ(read_directory(".")->size(), 3u) << "nothing beside it";
    EXPECT_THAT(reports, ElementsAre());
}

// A file of several names, in two folders, whose append through one name never ended: an output through the other
// finds the record by the note of its identity, beside the first name or, where the append's folder took no file, in
// the temporary folder, and takes back what that append added before it adds its own. An append that ends leaves
// neither record nor note, and writes its note only as it adds.
TEST_F(AppendRecords, OneOfAFileOfSeveralNamesIsFoundThroughAnyOfThem) {
    const TemporaryFolder temporary(absolute_path("temporary"));
    for (const bool in_temporary : {false, true}) {
        SCOPED_TRACE(in_temporary ? "the record in the temporary folder" : "the record beside the first name");
        std::string old = "last week's lines\n";
        write("log", old);
        std::filesystem::create_directories("elsewhere");
        std::filesystem::remove("elsewhere/log");
        std::filesystem::create_hard_link("log", "elsewhere/log");
        std::optional<FileIdentity> identity;
        if (File file = rt_fopen("log", OpenMode::read)) identity = os::file_identity(file.get());
        ASSERT_TRUE(identity);
        const std::string note = append_record_note_path(*identity);
        const std::string record =
            in_temporary ? join_path(absolute_path("temporary"), "kovappend-0123456789ABCDEF.kovundo") : "log.kovundo";
        const auto record_and_note = [&] { return std::pair(file_exists(record), file_exists(note)); };
        {
            // What a run killed as it added its output leaves: its record with what it adds, its note, and a part of
            // it.
            const std::string added = "a line of an append that never ended\n";
            write(record, added);
            std::optional<AppendedBytes> bytes;
            if (File file = rt_fopen(record, OpenMode::read)) bytes = measure_appended(file.get());
            ASSERT_TRUE(bytes);
            write(record, append_record_file(
                              {.length = 18, .file = identity, .stamp = os::file_stamp("log"), .added = bytes}, added));
            write(note, absolute_path(record) + "\n");
            File crashed = rt_fopen("log", OpenMode::append);
            ASSERT_GE(std::fputs(added.substr(0, 10).c_str(), crashed.get()), 0);
        }
        EXPECT_EQ(record_and_note(), std::pair(true, true));
        for (const char* name : {"elsewhere/log", "log"}) {
            SCOPED_TRACE(name);
            FileReplacement next(name, ReplacementMode::append);
            ASSERT_TRUE(next.get());
            EXPECT_EQ(read_file(name), old) << "at once";
            EXPECT_FALSE(file_exists(note)) << "no note before it is stored";
            std::fputs("a new line\n", next.get());
            EXPECT_TRUE(next.commit());
            EXPECT_EQ(record_and_note(), std::pair(false, false));
            EXPECT_FALSE(file_exists(std::string(name) + ".kovundo"));
            old += "a new line\n";
        }
        EXPECT_EQ(read_file("elsewhere/log"), old);
        EXPECT_EQ(read_directory("temporary")->size(), 2u) << "nothing in the temporary folder";
        EXPECT_THAT(reports, ElementsAre());
    }
}

// A file replaced whole (a library, a setting written by the program) first takes back what an append that never
// ended left, as every output does: a record that stayed would take the new contents of a file of several names,
// written in place under the same identity, for what the append added, and the next output would cut them off.
TEST_F(AppendRecords, AFileReplacedWholeTakesBackWhatAnAppendLeftFirst) {
    const std::string old = "last week's lines\n";
    const std::string anew = "this week's lines, written whole in place of last week's\n";
    for (const bool several_names : {false, true}) {
        SCOPED_TRACE(several_names ? "a file of several names" : "a file of one name");
        reports.clear();
        write("log", old);
        std::filesystem::remove("log2");
        if (several_names) std::filesystem::create_hard_link("log", "log2");
        std::optional<FileIdentity> identity;
        if (File file = rt_fopen("log", OpenMode::read)) identity = os::file_identity(file.get());
        ASSERT_TRUE(identity);
        write("log.kovundo", append_record_text({.length = 18, .file = identity, .stamp = os::file_stamp("log")}));
        {
            File crashed = rt_fopen("log", OpenMode::append);
            ASSERT_GE(std::fputs("a line of an append that never ended\n", crashed.get()), 0);
        }

        EXPECT_TRUE(replace_file("log", anew));
        EXPECT_FALSE(file_exists("log.kovundo"));
        ASSERT_NO_FATAL_FAILURE(a_new_line_appended());
        EXPECT_EQ(read_file("log"), anew + "a new line\n");
        EXPECT_THAT(reports, ElementsAre());
    }
}

// What appends left in the temporary folder that no output needs, an output of any file takes away, once for the
// folder in a run: the records of appends killed before they added (their writing never began, or stopped), which hold
// all they wrote, and the notes that lead to no record. A whole record stays for its own file's next output, and so do
// a record that an append under way holds, a note that leads to a record, and the user's files, also one of a record's
// name that holds no record.
TEST_F(AppendRecords, ThoseInTheTemporaryFolderThatNoOutputNeedsAreTakenAwayByAnyOutput) {
    const std::string folder = absolute_path("temporary");
    const TemporaryFolder temporary(folder);
    const auto in_folder = [&](const char* name) { return join_path(folder, name); };
    const std::string whole = in_folder("kovappend-1111111111111111.kovundo");
    struct Left {
        const char* name;
        std::string contents;
        bool stays;
    };
    const Left left[] = {
        {"kovappend-0123456789ABCDEF.kovundo", std::string(record_room, '\0') + "all it wrote\n", false},
        {"kovappend-0123456789ABCDEF.kovundo2", "kovrun app", false},
        {"kovappend-0123456789ABCDEF.kovundo5", "", false},
        {"kovappend-1111111111111111.kovundo", append_record_text({.length = 5}), true},
        {"kovappend-2222222222222222.kovundo3", "", true},  // held
        {"kovappend-3333333333333333.kovundo", "my notes\n", true},
        {"kovappend-notes.kovundo", "", true},
        {"kovundo-7-8", in_folder("kovappend-4444444444444444.kovundo") + "\n", false},
        {"kovundo-7-9", whole + "\n", true},
        {"kovundo-notes", "", true},
    };
    // Left there before the run's first output.
    for (const Left& file : left) std::ofstream(in_folder(file.name), std::ios::binary) << file.contents;
    File held = rt_fopen(in_folder("kovappend-2222222222222222.kovundo3"), OpenMode::update);
    ASSERT_TRUE(held && os::try_lock_for_writing(held.get()));

    {
        FileReplacement output("elsewhere.out", ReplacementMode::write);
        ASSERT_TRUE(output.get());
        std::fputs("another output\n", output.get());
        EXPECT_TRUE(output.commit());
    }
    for (const Left& file : left) EXPECT_EQ(file_exists(in_folder(file.name)), file.stays) << file.name;
    EXPECT_EQ(read_file(whole), append_record_text({.length = 5}));
    const auto staying = static_cast<size_t>(std::ranges::count(left, true, &Left::stays));
    EXPECT_EQ(read_directory(folder)->size(), 2 + staying) << "nothing else but . and ..";
    EXPECT_THAT(reports, ElementsAre());
}

// A whole record in the temporary folder notes its file's path after it, so that once the file is deleted, the first
// output of a run, of any file, takes it away. It stays where its file stands (its own next output takes it back),
// where the file's folder is gone too (a drive that is away, say), where the path it notes would not give it its name,
// and where it notes none (an older run's).
TEST_F(AppendRecords, AWholeOneInTheTemporaryFolderWhoseFileWasDeletedIsTakenAwayByAnyOutput) {
    const TemporaryFolder temporary(absolute_path("temporary"));
    // Not written as an output, which would clear the folder before the records are there.
    std::filesystem::create_directories("reports");
    std::ofstream("reports/standing.txt", std::ios::binary) << "kept\n";
    const std::string deleted = absolute_path("reports/deleted.txt");
    const std::string standing = absolute_path("reports/standing.txt");
    const std::string away = absolute_path("gone/deleted.txt");
    // The name of the record of the append numbered so among those under way at once, in the temporary folder.
    const auto in_temporary = [](const std::string& place, int number) {
        return AppendRecordNames(place).numbered(number, number).back();
    };
    struct Case {
        const char* name;
        std::string record;
        std::string noted;
        bool stays;
    };
    const Case cases[] = {
        {"its file deleted", in_temporary(deleted, 1), deleted, false},
        {"the fifth of its file deleted", in_temporary(deleted, 5), deleted, false},
        {"its file standing", in_temporary(standing, 1), standing, true},
        {"its folder gone too", in_temporary(away, 1), away, true},
        {"noting another file", in_temporary(standing, 2), deleted, true},
        {"noting none", in_temporary(deleted, 3), "", true},
    };
    const AppendRecord whole{.length = 5, .file = FileIdentity{1, 2}, .added = AppendedBytes{.length = 3, .check = 4}};
    for (const Case& c : cases) std::ofstream(c.record, std::ios::binary) << append_record_file(whole, "abc", c.noted);
    {
        FileReplacement output("elsewhere.out", ReplacementMode::write);
        ASSERT_TRUE(output.get());
        EXPECT_TRUE(output.commit());
    }
    for (const Case& c : cases) EXPECT_EQ(file_exists(c.record), c.stays) << c.name;
    EXPECT_EQ(read_file("reports/standing.txt"), "kept\n");
    EXPECT_THAT(reports, ElementsAre());
}

}  // namespace
}  // namespace kov::test
