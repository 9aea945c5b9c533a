#include "kovpack/command_line.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "kdb/kdb.h"
#include "kovpack/source.h"
#include "runtime/messages.h"
#include "runtime/qz/libraries.h"
#include "runtime/qz/search.h"
#include "runtime/setup/key_tables.h"
#include "runtime/setup/setup.h"
#include "runtime/setup/video.h"
#include "screen/keys/key_codes.h"
#include "support/paths.h"
#include "support/scratch_directory.h"
#include "support/style_file.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class Packer : public testing::Test, protected ScratchDirectory {
protected:
    static pack::Outcome run(std::vector<std::string> arguments) { return pack::run_command_line(arguments); }

    static pack::Outcome pack(const std::string& kind, std::string_view source) {
        write("in.toml", source);
        return run({kind, "out.bin", "in.toml"});
    }
};

TEST_F(Packer, MessagesReachTheRunTimeInItsCodePage) {
    ASSERT_EQ(pack("messages", "SM_YES = 'ja'\n4097 = 'Größe €'\nAPP_X = {number = 4098, text = 'x'}").errors, "");
    ASSERT_EQ(sm_n_msg_read("", MSG_CLASS_ALL, false, "out.bin"), 0);
    EXPECT_EQ(msg_cached_letters().yes, 'j');
    EXPECT_STREQ(sm_msg_get(4097),
                 "Gr\xF6\xDF"
                 "e \x80");
    EXPECT_STREQ(sm_msg_get(4098), "x");
}

TEST_F(Packer, KeysAreStoredInOrderOfTheirSequences) {
    ASSERT_EQ(
        pack("keys", "[[table]]\nname = 't'\nkeys = {PF1 = ['\xC3\xA9', 'b'], Ctrl-PF2 = 'a'}\nlabels = {PF1 = 'F1'}")
            .errors,
        "");
    ASSERT_EQ(sm_n_keyinit("out"), 0);
    EXPECT_THAT(key_table_find("t")->entries,
                ElementsAre(testing::Field(&KeyEntry::key, sm_key_integer("Ctrl-PF2")),
                            testing::Field(&KeyEntry::sequence, "b"), testing::Field(&KeyEntry::sequence, "\xE9")));
    EXPECT_EQ(key_table_label(PF1), "F1");
}

// Such a key's sequence begins with a zero: the window system sends a zero, the virtual key and the modifiers plus 1.
TEST_F(Packer, KeysWithoutACharacterKeepTheirWholeSequence) {
    ASSERT_EQ(pack("keys", R"([[table]]
keys = {PF1 = "\u0000p\u0001", PF2 = "\u0000q\u0005", EXIT = "\u001B"})")
                  .errors,
              "");
    ASSERT_EQ(sm_n_keyinit("out"), 0);
    EXPECT_THAT(key_tables().front().entries, ElementsAre(testing::Field(&KeyEntry::sequence, std::string("\0p\1", 3)),
                                                          testing::Field(&KeyEntry::sequence, std::string("\0q\5", 3)),
                                                          testing::Field(&KeyEntry::sequence, "\x1b")));

    for (const char* sequence : {R"(\u0000p)", R"(\u0000p\u0002)", R"(\u0000\u0000\u0001)", R"(\u0000p\u0001x)"}) {
        EXPECT_THAT(pack("keys", std::string("[[table]]\nkeys = {PF1 = \"") + sequence + "\"}").errors,
                    HasSubstr("begins with a zero, so it must be a key without a character"))
            << sequence;
    }
}

TEST_F(Packer, SetupAndVideoFilesReachTheRunTime) {
    ASSERT_EQ(pack("setup", "SMFLIBS = ['(vt)a', 'b', 'c']\nWWTAB = 4").errors, "");
    cfg_read_setup("SMVARS=out.bin");
    EXPECT_THAT(cfg_setup_values("SMFLIBS"), ElementsAre("b", "c"));
    EXPECT_EQ(cfg_setup_value("WWTAB"), "4");

    ASSERT_EQ(pack("video", "columns = 132\ncursor_wraps = true\nemphasis = [1, 2]").errors, "");
    ASSERT_EQ(qz_with_found_file(video_file_read, "out", FileKind::video), 0);
    EXPECT_EQ(std::tuple(video_setup().width, video_setup().cursor_wraps, video_setup().emphasis.value),
              std::tuple(132, true, 2));
}

TEST_F(Packer, AnErrorNamesFileLineAndCulpritAndLeavesTheOutput) {
    const struct {
        const char *kind, *source, *culprit;
    } cases[] = {
        {"messages", "SM_NO = 'a'\nSM_NOPE = 'b'", "SM_NOPE"},
        {"messages", "SM_NO = 'a'\n32839 = 'b'", "already has a text, at in.toml:1"},
        {"messages", "\nSM_NO = 5", "SM_NO"},
        {"messages", "\nSM_NO = 'Ω'", "U+03A9"},
        {"messages", "\nSM_NO = 'unended", "string"},
        {"keys", "[[table]]\nkeys = {NOKEY = 'a'}", "NOKEY"},
        {"keys", "[[table]]\nkeys = {TAB = 'far too long'}", "TAB"},
        {"video", "\nbar_set = 'short'", "bar_set"},
        // A bare word, which TOML cannot read, is judged as what it had to be.
        {"screen", "title = 'Stock'\nlines = ten", "\"lines\" must be an integer, not ten"},
        {"screen", "[[field]]\nattribute = HIGHLIGHT\nname = 'a'", "or constants in quotes, not HIGHLIGHT"},
        {"menu", "[[menu]]\nname = m", "\"name\" must be a text in quotes, not m"},
        {"video", "\nemphasis = [1, two]", "\"emphasis\" must be an integer, not two"},
        {"menu", "[[menu]]\ncolour = 1\nname = 'm'", "colour"},
        {"menu", "[[menu]]\nitem = [{type = 'separator', label = 'x'}]\nname = 'm'", "label"},
        {"menu", "[[menu]]\nitem = [{name = 'twin'}, {name = 'twin'}]\nname = 'm'", "twin"},
        {"kpl", "proc main\n    x = (1 +", "missing ): x = (1 +"},
        {"kpl", "proc main\n    if x == \"a\n        return 0", "a closing quote is missing"},
        {"kpl", "proc main\n    return total *", "an operand is missing"},
        {"kpl", "proc main\n    while (x]\n        x = 0", "a bracket does not match"},
        // Only parsing finds these.
        {"kpl", "proc main\n    x = 1 2 +* 3", "unexpected text: x = 1 2 +* 3"},
        {"kpl", "proc main\n    x + 1 = 2", "= is expected"},
        {"kpl", "proc main\n    x == 2 y", "an operand is missing"},
    };
    write("out.bin", "as it was");
    for (const auto& [kind, source, culprit] : cases) {
        const pack::Outcome outcome = pack(kind, source);
        EXPECT_EQ(outcome.exit_code, 1) << source;
        EXPECT_THAT(outcome.errors, testing::AllOf(testing::StartsWith("in.toml:2: "), HasSubstr(culprit)));
        EXPECT_EQ(read_file("out.bin"), "as it was");
    }
}

// Editors that save "UTF-8 with BOM" put three bytes in front of the first statement, which Windows-1252 reads as
// letters; the error names them, since they do not show.
TEST_F(Packer, AKplSourceThatBeginsWithAByteOrderMarkIsRefusedByName) {
    write("out.bin", "as it was");
    const pack::Outcome outcome = pack("kpl", "\xEF\xBB\xBF// Parts\nproc main\n    return 0");
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_THAT(outcome.errors, testing::AllOf(testing::StartsWith("in.toml:1: "), HasSubstr("byte order mark")));
    EXPECT_EQ(read_file("out.bin"), "as it was");
}

// A bare word that no compiler asks for fails all the same, as no value.
TEST(TomlSources, ABareWordFailsWhereverItStands) {
    const auto problem = [](std::string text) {
        try {
            pack::check_toml({"in.toml", std::move(text)});
        } catch (const pack::PackError& error) {
            return std::string(error.what());
        }
        return std::string();
    };
    EXPECT_EQ(problem("a = 1\nb = ['x', \"y\"] # a comment = c\n"), "");
    EXPECT_THAT(problem("a = 1\nb = {c = 'é', d = ten}"),
                testing::StartsWith("in.toml:2: column 19 holds a bare word"));
    EXPECT_THAT(problem("a = 1\nb = 'unended"), testing::StartsWith("in.toml:2: Error while parsing literal string"));
}

// Only what cannot change before the module runs is judged: a text that colon expansion changes is not.
TEST_F(Packer, AKplModuleWhoseExpressionsCloseIsPacked) {
    EXPECT_EQ(pack("kpl", R"(proc main
    vars x = "a(b", y
    x = x ## "]" ## @date(12/31/1999) // a note that ends in +
    %8.2 y = -x[[2]]; y = (y + 1) * 2
    x = :y +
    if f(x, "q")->length > @sum(x) && !(y < 2)
        x = g(h(1), -(2)) ## @app()->title
    return x)")
                  .errors,
              "");
}

TEST_F(Packer, ALibraryIsBuiltListedAndReproducible) {
    write("src/bar.toml", "[[menu]]\nname = 'm'");
    write("src/logo.bmp", "BM");
    for (const char* output : {"a.lib", "b.lib"}) {
        ASSERT_EQ(run({"library", output, "--menu", "src/bar.toml", "--file", "src/logo.bmp"}).errors, "");
    }
    EXPECT_EQ(read_file("a.lib"), read_file("b.lib"));
    EXPECT_THAT(run({"list", "a.lib"}).output, testing::MatchesRegex("menu +[0-9]+  bar\nfile +2  logo.bmp\n"));
    EXPECT_THAT(run({"library", "c.lib", "--file", "src/logo.bmp", "src/logo.bmp"}).errors, HasSubstr("already has"));
    EXPECT_EQ(run({"list", "src/logo.bmp"}).exit_code, 1);
}

TEST_F(Packer, AMistakenCommandLineCostsNoSource) {
    write("a.toml", "SM_NO = 'a'");
    write("b.toml", "SM_YES = 'b'");
    EXPECT_EQ(run({"messages", "a.toml", "b.toml"}).exit_code, 2);
    EXPECT_EQ(read_file("a.toml"), "SM_NO = 'a'");
    EXPECT_EQ(run({"paint", "out", "a.toml"}).exit_code, 2);
    EXPECT_THAT(run({"--help"}).output, HasSubstr("kovpack library"));
}

TEST(SystemMessages, EveryNamedMessageHasAText) {
    ASSERT_EQ(sm_n_msg_read("", MSG_CLASS_ALL, false, (dist_dir() + "/config/messages.bin").c_str()), 0);
#define KOV_MESSAGE(name, number) EXPECT_NE(sm_msgfind(name), nullptr) << #name;
#include <kov/dm_messages.def>
#include <kov/messages.def>
#undef KOV_MESSAGE

    // KDB's errors are its codes above a base; a few numbers are no code.
    constexpr int first_kdb_message = message_number(MSG_CLASS_DM, 256);
    constexpr int unused_kdb_codes[] = {12, 13, 19, 37};
    for (int code = kdb_ok + 1; code <= kdb_null_not_allowed; ++code) {
        if (std::ranges::find(unused_kdb_codes, code) != std::end(unused_kdb_codes)) continue;
        EXPECT_NE(sm_msgfind(first_kdb_message + code), nullptr) << "KDB code " << code;
    }
}

TEST_F(Packer, StylesAreBigEndianNumbersAndCountedTexts) {
    ASSERT_EQ(pack("styles", locked_style_source).errors, "");
    std::ifstream file("out.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), locked_style_file);

    EXPECT_THAT(pack("styles", "[[style]]\nname = 'x'\nprotect = ['sideways']").errors, HasSubstr("no protection"));
    EXPECT_THAT(pack("styles", "[[modality]]\nname = 'm'\nstyles = ['a']").errors, HasSubstr("six modes"));
}

}  // namespace
}  // namespace kov::test
