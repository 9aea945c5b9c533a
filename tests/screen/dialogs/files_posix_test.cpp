// Copies onto a disk that fills up, and onto what is no plain file. A file-size limit stands in for the full disk. The
// file box in directories deeper than a field holds.
#include <gmock/gmock.h>
#include <sys/resource.h>
#include <toml++/toml.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>

#include <kov/dialogs.h>
#include <kov/fields.h>
#include <kov/file_operations.h>
#include <kov/keys.h>

#include "objects/field.h"
#include "runtime/files.h"
#include "support/fifo_reader.h"
#include "support/paths.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

class FileCopies : public testing::Test, protected ScratchDirectory {};

// A disk that is full once a file reaches 8 KB, while it is set: writing past that fails, and no signal ends the test.
class FileSizeLimit {
public:
    FileSizeLimit() {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &limit_);
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    void set() const {
        const rlimit small{small_file, limit_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
    }
    void lift() const { setrlimit(RLIMIT_FSIZE, &limit_); }

private:
    static constexpr rlim_t small_file = 8'192;
    rlimit limit_{};
};

// The copy that fails midway leaves the file it was to replace whole, and nothing beside it; with room it replaces it.
TEST_F(FileCopies, ACopyThatDoesNotFitKeepsTheFileItWasToReplace) {
    write("source", std::string(20'000, 's'));
    write("kept", "last week's copy");
    const FileSizeLimit disk_full;
    for (const char* mode : {"b", "t"}) {
        disk_full.set();
        const int result = sm_file_copy("source", "kept", mode);
        disk_full.lift();
        EXPECT_EQ(result, -1) << mode;
        EXPECT_EQ(read_file("kept"), "last week's copy") << mode;
        EXPECT_EQ(read_directory(".")->size(), 4u) << mode << ": nothing is left beside it";
    }
    EXPECT_EQ(sm_file_copy("source", "kept", "b"), 0);
    EXPECT_EQ(read_file("kept"), std::string(20'000, 's'));
    EXPECT_EQ(read_directory(".")->size(), 4u);
}

// A file of more than one name, and one reached through a link, also keep their old contents when the copy does not
// fit; with room, every name and the link lead to the copy.
TEST_F(FileCopies, ACopyThatDoesNotFitKeepsAFileOfSeveralNamesOrBehindALink) {
    write("source", std::string(20'000, 's'));
    std::filesystem::create_directory("real");
    write("real/named", "last week's copy");
    std::filesystem::create_hard_link("real/named", "second_name");
    write("real/plain", "last month's copy");
    std::filesystem::create_symlink("real/plain", "to_plain");
    const FileSizeLimit disk_full;
    for (const char* mode : {"b", "t"}) {
        disk_full.set();
        const int named = sm_file_copy("source", "second_name", mode);
        const int linked = sm_file_copy("source", "to_plain", mode);
        disk_full.lift();
        EXPECT_EQ(named, -1) << mode;
        EXPECT_EQ(linked, -1) << mode;
        EXPECT_EQ(read_file("real/named"), "last week's copy") << mode;
        EXPECT_EQ(read_file("real/plain"), "last month's copy") << mode;
        EXPECT_EQ(read_directory("real")->size(), 4u) << mode << ": nothing is left beside them";
        EXPECT_EQ(read_directory(".")->size(), 6u) << mode << ": nothing is left beside them";
    }
    EXPECT_EQ(sm_file_copy("source", "second_name", "b"), 0);
    EXPECT_EQ(sm_file_copy("source", "to_plain", "b"), 0);
    EXPECT_TRUE(read_file("real/named") == std::string(20'000, 's'));
    EXPECT_TRUE(read_file("real/plain") == std::string(20'000, 's'));
    EXPECT_EQ(std::filesystem::hard_link_count("second_name"), 2u);
    EXPECT_TRUE(std::filesystem::is_symlink("to_plain"));
}

// A link is written through: it stays a link, and the file it leads to gets the copy.
TEST_F(FileCopies, ALinkIsWrittenThrough) {
    write("source", "new");
    write("target", "old");
    std::filesystem::create_symlink("target", "link");
    EXPECT_EQ(sm_file_copy("source", "link", "b"), 0);
    EXPECT_TRUE(std::filesystem::is_symlink("link"));
    EXPECT_EQ(read_file("target"), "new");

    std::filesystem::create_symlink("made", "to_made");
    EXPECT_EQ(sm_file_copy("source", "to_made", "b"), 0);
    EXPECT_TRUE(std::filesystem::is_symlink("to_made"));
    EXPECT_EQ(read_file("made"), "new");
}

// What is moved to a device, also through a link, is written into it, and the device stays.
TEST_F(FileCopies, AFileMovedToADeviceIsWrittenIntoIt) {
    FifoReader device("device");
    std::filesystem::create_symlink("device", "to_device");
    write("first", "first ");
    write("second", "second");
    EXPECT_EQ(sm_file_move("first", "device", "b"), 0);
    EXPECT_EQ(sm_file_move("second", "to_device", "t"), 0);
    EXPECT_EQ(device.take(), "first second");
    EXPECT_TRUE(device.still_a_fifo());
    EXPECT_TRUE(std::filesystem::is_symlink("to_device"));
    EXPECT_FALSE(file_exists("first"));
    EXPECT_FALSE(file_exists("second"));
}

// The copy that replaces a file keeps its access rights; a file of two names is written through, so both have the copy.
TEST_F(FileCopies, AReplacedFileKeepsItsRightsAndItsOtherNames) {
    namespace fs = std::filesystem;
    write("source", "new");
    write("private", "old");
    fs::permissions("private", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(sm_file_copy("source", "private", "b"), 0);
    EXPECT_EQ(read_file("private"), "new");
    EXPECT_EQ(fs::status("private").permissions(), fs::perms::owner_read | fs::perms::owner_write);

    write("target", "old");
    fs::create_hard_link("target", "second name");
    EXPECT_EQ(sm_file_copy("source", "target", "t"), 0);
    EXPECT_EQ(read_file("second name"), "new");
    EXPECT_EQ(fs::hard_link_count("target"), 2u);
}

// The installed file box, but for a directory field of `length` characters.
std::string file_box_with_directory_field_of(int64_t length) {
    toml::table screen = toml::parse_file(source_dir() + "/resources/screens/kmfilebx.toml");
    for (toml::node& node : *screen["field"].as_array()) {
        toml::table& field = *node.as_table();
        if (field["name"].value_or(std::string_view()) != "directory") continue;
        field.insert_or_assign("length", length);
        field.insert_or_assign("max_data_length", length);
    }
    std::ostringstream source;
    source << screen;
    return source.str();
}

using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;

class DeepFileBox : public SessionTest, protected ScratchDirectory {
protected:
    DeepFileBox() { open_screen(R"(field = [{name = "path", line = 0, column = 0, length = 70}])"); }
    // Each test ends at home, where it began, and none of its boxes has shown a message.
    void TearDown() override {
        EXPECT_TRUE(terminal.script_finished());
        EXPECT_EQ(terminal.keys_missed(), 0);
        EXPECT_EQ(rt_getcwd_alloc(), home);
        EXPECT_THAT(messages, ElementsAre());
    }

    // One level of a path below another: its separator and a name of `length` `letter`s.
    static std::string level(size_t length, char letter) { return '/' + std::string(length, letter); }

    // Chooses a new name in a box started at `directory`, which so becomes the first of the recent directories.
    void choose_a_name_in(const std::string& directory) {
        terminal.type("new.txt").press(NL);
        char name[1024] = "unchanged";
        ASSERT_EQ(sm_filebox(name, sizeof name, directory.c_str(), "*.txt", "Pick", FB_SAVE), 1);
    }

    // The choices of the directory field of the box on show.
    static std::vector<std::string> directory_choices() {
        const std::vector<std::string_view> choices = field_named("directory").items.texts(ItemCode::choice);
        return std::vector<std::string>(choices.begin(), choices.end());
    }

    // A directory ending in 20 or more d's, shown by the piece of 20 `piece`s that tells it from one that ends alike.
    static std::string told(char piece) { return "..." + std::string(20, piece) + "..." + std::string(20, 'd'); }

    // Runs a box started at `start`, in whose directory field `text` is typed in place of what it shows, and expects
    // that to enter `directory` before the box is left with nothing chosen.
    void expect_typed_directory_enters(const std::string& text, const std::string& directory, const char* start) {
        terminal.press({BACK, FERA}).type(text).press(NL);
        terminal.then([&] { EXPECT_EQ(*rt_getcwd_alloc(), directory) << text << " typed from " << start; });
        terminal.press(EXIT);
        char name[1024] = "unchanged";
        EXPECT_EQ(sm_filebox(name, sizeof name, start, "*.txt", "Pick", FB_SAVE), 0);
    }

    // The current directory as the test begins, the scratch directory in which it makes its own.
    const std::string home = *rt_getcwd_alloc();
};

// A directory whose path is longer than the box's directory field holds is shown by its end and taken whole: as the
// field shows it, with a name typed after it, and among the recent directories, also from a box that starts
// elsewhere. Before, the field held it cut: once typed into, it named no directory, and one such recent directory left
// the field with no choices at all.
TEST_F(DeepFileBox, ADirectoryLongerThanItsFieldIsTakenWhole) {
    std::string deep = home;
    for (const char letter : {'a', 'b', 'c', 'd'}) deep += level(90, letter) + "end";
    std::filesystem::create_directories(deep + "/sub");

    terminal.then([&] {
        EXPECT_THAT(terminal.text(), AllOf(HasSubstr("...dddd"), Not(HasSubstr(home))));
        EXPECT_THAT(directory_choices(), ElementsAre(home));
    });
    // Typed into, then put back as it was: the directory stays.
    terminal.press({BACK, EOFD}).type("x").press({BKSP, NL});
    terminal.then([&] { EXPECT_EQ(*rt_getcwd_alloc(), deep); });
    terminal.press(EOFD).type("/sub").press({NL, TAB}).type("new.txt").press(NL);
    char name[1024] = "unchanged";
    EXPECT_EQ(sm_filebox(name, sizeof name, deep.c_str(), "*.txt", "Pick", FB_SAVE), 1);
    EXPECT_EQ(name, deep + "/sub/new.txt");
    EXPECT_THAT(messages, ElementsAre());

    // Kept for the filter, it starts the next box, and is the first of its recent directories.
    terminal.then([&] {
        EXPECT_EQ(*rt_getcwd_alloc(), deep + "/sub");
        EXPECT_THAT(directory_choices(), ElementsAre(AllOf(EndsWith("/sub"), Not(HasSubstr(home))), home));
    });
    terminal.press({BACK, EXIT});
    EXPECT_EQ(sm_filebox(name, sizeof name, "", "*.txt", "Pick", FB_SAVE), 0);
    EXPECT_EQ(rt_getcwd_alloc(), home);

    // From a box that starts elsewhere, the recent directory as its choice shows it enters the whole of it.
    expect_typed_directory_enters(".../sub", deep + "/sub", home.c_str());
}

// Two directories whose ends look alike beyond what the field shows: the current one shows, before its end, the piece
// that tells it from the recent one, and each is taken by its own text, also edited, from a box at either directory or
// at one that fits whole. Once both are recent, both are listed, each told from the other. Before, the current one
// showed a character less of the same end, which the eye could not tell from the choice, and the older of two such
// recent directories was left out.
TEST_F(DeepFileBox, ARecentDirectoryThatEndsAsTheCurrentOneIsToldFromIt) {
    const std::string same_end = level(90, 'c') + level(90, 'd');
    // The chosen one, of 254 characters, fits whole in the field but not in a choice.
    ASSERT_LE(home.size() + 1 + 20 + same_end.size(), 254u);
    const std::string chosen = home + level(254 - home.size() - 1 - same_end.size(), 'a') + same_end;
    const std::string current = home + level(90, 'b') + same_end;
    std::filesystem::create_directories(chosen + "/x");
    std::filesystem::create_directories(current + "/y");
    // As the field's 46 columns show the chosen one alone among the recent directories, and either where the other
    // is beside it.
    const std::string choice = "..." + std::string(43, 'd');
    char name[1024] = "unchanged";

    ASSERT_NO_FATAL_FAILURE(choose_a_name_in(chosen));

    terminal.then([&] {
        EXPECT_THAT(directory_choices(), Contains(choice));
        EXPECT_EQ(std::string(sm_n_fptr("directory")), told('b'));
    });
    expect_typed_directory_enters(choice, chosen, current.c_str());

    terminal.press({BACK, EOFD}).type("/y").press(NL);
    terminal.then([&] { EXPECT_EQ(*rt_getcwd_alloc(), current + "/y"); });
    terminal.press(EXIT);
    EXPECT_EQ(sm_filebox(name, sizeof name, current.c_str(), "*.txt", "Pick", FB_SAVE), 0);

    for (const std::string& start : {current, home})
        expect_typed_directory_enters(choice + "/x", chosen + "/x", start.c_str());

    ASSERT_NO_FATAL_FAILURE(choose_a_name_in(current));
    terminal.then([&] { EXPECT_THAT(directory_choices(), ElementsAre(told('b'), told('a'), home)); });
    terminal.press({BACK, FERA}).type(told('a')).press(NL);
    terminal.then([&] {
        EXPECT_EQ(*rt_getcwd_alloc(), chosen);
        EXPECT_EQ(std::string(sm_n_fptr("directory")), chosen);
    });
    terminal.press({BOLN, FERA}).type(told('b')).press(NL);
    terminal.then([&] { EXPECT_EQ(*rt_getcwd_alloc(), current); });
    terminal.press(EXIT);
    EXPECT_EQ(sm_filebox(name, sizeof name, home.c_str(), "*.txt", "Pick", FB_SAVE), 0);
}

// A deep directory that is another with one more level in the middle, beside a third that has that level below another
// parent: the piece that tells the deep one from the third, its parent's end, reads as the piece that tells the other
// from both. The later of the two shows its plain end instead, in the field and among the choices, so that each text
// names its own directory. Before, the current deep one read as the other's choice, and choosing that entered the
// current one; once all three were recent, the other was left out.
TEST_F(DeepFileBox, ADirectoryWhosePieceReadsAsAnothersShowsItsEnd) {
    const std::string middle = level(60, 'c');
    const std::string same_end = level(130, 'e') + level(129, 'd');
    const std::string parent = home + level(30, 'a');
    const std::string other = parent + same_end;
    const std::string third = home + level(30, 'b') + middle + same_end;
    const std::string deep = parent + middle + same_end;
    for (const std::string& directory : {other, third, deep}) std::filesystem::create_directories(directory);
    const std::string plain_end = "..." + std::string(43, 'd');
    char name[1024] = "unchanged";
    for (const std::string& directory : {other, third}) ASSERT_NO_FATAL_FAILURE(choose_a_name_in(directory));

    terminal.then([&] {
        EXPECT_THAT(directory_choices(), Contains(told('a')));
        EXPECT_EQ(std::string(sm_n_fptr("directory")), plain_end);
    });
    expect_typed_directory_enters(told('a'), other, deep.c_str());
    ASSERT_NO_FATAL_FAILURE(choose_a_name_in(deep));

    std::vector<std::string> choices;
    terminal.then([&] { choices = directory_choices(); });
    terminal.press(EXIT);
    EXPECT_EQ(sm_filebox(name, sizeof name, home.c_str(), "*.txt", "Pick", FB_SAVE), 0);
    ASSERT_THAT(choices, ElementsAre(told('a'), told('b'), plain_end, home));
    for (const auto& [text, directory] : {std::pair(choices[0], deep), {choices[1], third}, {choices[2], other}})
        expect_typed_directory_enters(text, directory, home.c_str());
}

// A box whose directory field holds fewer characters than the mark of a shortened directory shows the directory's
// last characters and still takes it whole. Before, the box could not open at all.
TEST_F(DeepFileBox, ADirectoryFieldTooNarrowForTheMarkShowsTheLastCharacters) {
    define_screen("kmfilebx", file_box_with_directory_field_of(2));
    std::filesystem::create_directory("within");
    terminal.then([&] { EXPECT_EQ(std::string(sm_n_fptr("directory")), "in"); });
    expect_typed_directory_enters("in", home + "/within", "within");
}

}  // namespace
}  // namespace kov::test
