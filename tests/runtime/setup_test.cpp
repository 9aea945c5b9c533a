#include "runtime/setup/setup.h"

#include "runtime/os.h"
#include "runtime/runtime_test.h"
#include "runtime/setup/key_tables.h"
#include "runtime/setup/startup.h"
#include "runtime/setup/video.h"
#include "runtime/shared_libraries.h"

namespace kov::test {
namespace {

std::string block(char tag, char count, const std::string& body, char subtag = 0) {
    return std::string{tag, subtag, 0, static_cast<char>(body.size() + 6), 0, count} + body;
}

std::string file_of(FileKind kind, const std::string& blocks) { return ident_of(kind) + blocks + end_block; }

// The variables that the tests set, in the environment and as a preset, are unset again afterwards.
class Configuration : public RuntimeTest {
protected:
    Configuration() { os::set_environment("ZAVOZI", path()); }
    ~Configuration() override {
        for (const char* name : {"SMPATH", "SMSETUP", "SMKEY", "SMMSGS"}) os::set_environment(name, "");
        cfg_set_preset(2, "");
        cfg_read_setup();
    }
};

TEST_F(Configuration, LaterSourcesWin) {
    const auto value = [] {
        EXPECT_EQ(cfg_read_setup("SMPATH = memory").result, setup_read);
        return cfg_setup_value("SMPATH");
    };
    EXPECT_EQ(cfg_read_setup().result, setup_not_found);
    EXPECT_EQ(value(), "memory");
    write("config/smvars.bin", file_of(FileKind::setup, block(1, 2, "SMPATH\0binary\0SMSETUP\0local\0"s)));
    write("local", "# nothing yet\r\n");
    EXPECT_EQ(value(), "binary");
    write("local", "SMPATH=text\n");
    EXPECT_EQ(value(), "text");
    os::set_environment("SMPATH", "environment");
    EXPECT_EQ(value(), "environment");
    EXPECT_TRUE(cfg_set_preset(2, "preset"));
    EXPECT_EQ(value(), "preset");
    EXPECT_FALSE(cfg_set_preset(9, "no such row"));
}

TEST_F(Configuration, AlternativesFollowTheTerminal) {
    const std::string setup = "SMFLIBS=(vt|xterm;ansi)a\nSMFLIBS=(mswin) b\nSMFLIBS=c\nSMEDITOR=(vt)vi\n";
    cfg_read_setup(setup);
    EXPECT_THAT(cfg_setup_values("SMFLIBS"), ElementsAre("b", "c"));
    EXPECT_FALSE(cfg_setup_value("SMEDITOR"));
    cfg_read_setup(setup + "SMTERM=vt");
    EXPECT_THAT(cfg_setup_values("SMFLIBS"), ElementsAre("a", "c"));

    rt_fill_string_options();
    EXPECT_STREQ(sm_soption(SO_EDITOR, ""), "vi");
    EXPECT_EQ(string_option(SO_EDITOR), "");
    EXPECT_EQ(sm_soption(SO_COUNT, "x"), nullptr);
    EXPECT_EQ(rt_open_startup_libraries(), LIB_ERR_NOT_FOUND - 2);
    EXPECT_EQ(reports.size(), 2u) << "one failure does not stop the others";
}

TEST_F(Configuration, TheIniFileIsFoundInTheConfigDirectory) {
    write("config/kovl5w32.ini", "[other]\nkey=no\n[Section]\nKey = yes\nempty=\n");
    EXPECT_EQ(cfg_ini_get_string("section", "key"), "yes");
    EXPECT_EQ(cfg_ini_get_string("section", "empty", "default"), "");
    EXPECT_EQ(cfg_ini_get_string("section", "missing", "default"), "default");
}

#ifndef _WIN32
TEST_F(Configuration, AStartUpFailureNamesTheVariable) {
    rt_reporter = nullptr;
    write("garbage", "no equals sign");
    os::set_environment("SMSETUP", "garbage");
    os::set_environment("SMKEY", "garbage");
    EXPECT_EXIT(rt_read_startup_setup(""), testing::ExitedWithCode(2), "SMSETUP: garbage");
    EXPECT_EXIT(rt_load_key_file(), testing::ExitedWithCode(2), "SMKEY: garbage");
    EXPECT_EXIT(rt_load_message_classes(), testing::ExitedWithCode(2), "SMMSGS");
    EXPECT_EXIT(rt_load_video_file(), testing::ExitedWithCode(2), "SMVIDEO");
}
#endif

TEST_F(Configuration, MessagesAreLoadedByClassAndPrefix) {
    const std::string file =
        file_of(FileKind::messages, block(1, 3, "\x80\x46SM_YES\0oui\0\x10\x01UA\0a\0\x10\x02UB\0b\0"s));
    sm_msg_del(MSG_CLASS_SM);
    write("cut.bin", file.substr(0, file.size() - end_block.size()));
    write("texts.bin", file);
    EXPECT_EQ(sm_n_msg_read("", MSG_CLASS_ALL, false, "none"), -1);
    EXPECT_EQ(sm_n_msg_read("", MSG_CLASS_ALL, false, "cut"), -2);
    EXPECT_STREQ(sm_msg_get(SM_YES), "<8-70>");

    EXPECT_EQ(sm_n_msg_read("UB", 1, false, "texts"), 0);
    EXPECT_EQ(sm_msgfind(0x1001), nullptr);
    EXPECT_FALSE(sm_msg_hastype(MSG_CLASS_SM));
    sm_msg_set(0x1002, "own");
    os::set_environment("SMMSGS", "texts");
    EXPECT_EQ(sm_d_msg_read("", MSG_CLASS_ALL, true), 0);
    EXPECT_STREQ(sm_msg_get(0x1001), "a");
    EXPECT_STREQ(sm_msg_get(0x1002), "own");
    EXPECT_TRUE(msg_cached_letters().is_yes('O'));
    EXPECT_EQ(sm_msg_del(1), 0);
    EXPECT_EQ(sm_msg_del(1), -1);
}

TEST_F(Configuration, AVideoFileTakesEffectWholeOrNotAtAll) {
    const std::string lines = "lines\0\0\2\0\x1E"s;
    video_setup() = {};
    EXPECT_EQ(video_file_read(*qz_mem_create(file_of(FileKind::video, block(1, 2, lines + "bar_set\0\0\3<>-"s)))), -1);
    EXPECT_EQ(video_setup().lines, 25);
    EXPECT_EQ(video_file_read(*qz_mem_create(file_of(FileKind::video, block(1, 2, lines + "emphasis\0\0\4\0\0\0\0"s)))),
              0);
    EXPECT_EQ(video_setup().last_line, 28);
    EXPECT_EQ(video_setup().emphasis.mask, 0xEFEE);
}

int read_keys(const std::string& blocks) { return key_file_read(*qz_mem_create(file_of(FileKind::keys, blocks))); }

const std::string two_sequences = block(11, 2, "\1\3ab\1\3c\0"s, 2);

TEST(KeyFiles, EachNameAfterContentsBeginsATable) {
    const std::string looks_like_a_name = block(99, 0, block(13, 0, "hidden\0"s));
    ASSERT_EQ(read_keys(block(11, 0, "") + block(13, 0, "first\0"s) + two_sequences +
                        block(12, 1, "\1\3\0\2x\0Esc\0"s) + looks_like_a_name + block(13, 0, "second\0"s) +
                        block(11, 1, "\1\4sixsix"s) + block(11, 1, "\1\5d"s, 1)),
              0);
    ASSERT_EQ(key_tables().size(), 2u);
    EXPECT_EQ(key_tables().front().name, "second");
    EXPECT_THAT(key_tables().front().entries,
                ElementsAre(testing::Field(&KeyEntry::sequence, "d"), testing::Field(&KeyEntry::sequence, "sixsix")));
    const std::vector<KeyEntry>& entries = key_table_find("first")->entries;
    EXPECT_EQ(entries.at(1).sequence, "c");
    EXPECT_FALSE(entries.at(1).label);
    EXPECT_EQ(key_table_label(0x103), "Esc");
    EXPECT_EQ(key_table_enable("first", false), true);
    EXPECT_FALSE(key_table_label(0x103));

    EXPECT_EQ(key_file_read(*qz_mem_create(file_of(FileKind::menu, ""))), -1);
    EXPECT_TRUE(key_tables().empty());
}

TEST(KeyFiles, DamageIsRefused) {
    for (const std::string& damage :
         {block(11, 1, "\1\3nine_long"s, 9), block(11, 3, "\1\3ab"s, 2), block(13, 0, "unended"),
          block(12, 1, "\1\3\0\4abc\0"s), block(12, 1, "\1\3\0\0abc"s), block(12, 9, "\1\3"s), "\x0B\0\0\x7F\0\1"s,
          "\x0B\2\0\x0A\xFF\xFF\1\3ab"s}) {
        EXPECT_EQ(read_keys(two_sequences + damage), -1);
        EXPECT_EQ(key_tables().front().entries.size(), 2u);
    }
}

TEST(SharedLibraries, AreLoadedOnceAndSearchedForEntries) {
#ifdef _WIN32
    const char *const name = "kernel32", *const entry = "GetTickCount";
#else
    const char *const name = "libm.so.6", *const entry = "cos";
#endif
    const bool none_loaded = loaded_shared_libraries().empty();  // they stay loaded for the rest of the run
    EXPECT_EQ(sm_slib_load("no_such_library"), -1);
    EXPECT_NE(sm_slib_error(), 0);
    if (none_loaded) {
        EXPECT_EQ(sm_slib_proc(entry), nullptr);
    }
    EXPECT_EQ(sm_slib_load(name) + sm_slib_load(name) + sm_slib_error(), 0);
    EXPECT_NE(sm_slib_proc(entry), nullptr);
    EXPECT_EQ(loaded_shared_libraries().size(), 1u);
}

}  // namespace
}  // namespace kov::test
