#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <kov/cursor.h>
#include <kov/dialogue.h>
#include <kov/install.h>
#include <kov/keys.h>
#include <kov/menus.h>
#include <kov/properties.h>
#include <kov/screens.h>

#include "dm/dialogs/connect.h"
#include "dm/dialogs/connections.h"
#include "dm/dialogs/install.h"
#include "dm/dm_test.h"
#include "menus/menu/manager.h"
#include "runtime/files.h"
#include "runtime/text.h"
#include "screen/dialogue/dialogue_loop.h"
#include "support/screens.h"

namespace kov::test {
namespace {

using testing::HasSubstr;
using testing::Not;

class DialogsTest : public DmTest {
protected:
    DialogsTest() {
        one.engine().model_prefix = "xyz";
        sm_mnscript_load(MNL_APPLIC, system_menu_script);
        dbi_install_functions();
        open_screen("lines = 24\ncolumns = 80");
    }
    void TearDown() override {
        EXPECT_TRUE(terminal.script_finished());
        EXPECT_EQ(terminal.keys_missed(), 0);
        EXPECT_EQ(current_screen->below, nullptr);
    }

    static bool is_active(const char* item) {
        return sm_n_mnitem_get_int(MNL_APPLIC, system_menu_script, "sm_dbi_menu", item, MNI_ACTIVE) == 1;
    }
    static const char* option(const char* connection, int code) {
        return dm_connection_find(connection)->options[code];
    }
};

TEST_F(DialogsTest, ConnectOpensADatabaseFileAndActivatesDisconnect) {
    one.engine().model_prefix = "kdb";
    replace_file("it's.db", "");
    terminal.press(XMIT).type("it's.db").press(XMIT);
    EXPECT_FALSE(is_active("sm_db_disconnect"));
    app_run_ctrl_nested("^dm_handle_connect(1)");
    ASSERT_TRUE(dm_is_connection("dm_one0_conn"));
    EXPECT_THAT(option("dm_one0_conn", DM_OPTION_DATABASE), testing::EndsWith("it's.db"));
    EXPECT_TRUE(is_active("sm_db_disconnect"));
    EXPECT_FALSE(is_active("sm_db_set_connect"));

    terminal.press(XMIT).type("it's.db").press(XMIT);
    app_run_ctrl_nested("^dm_handle_connect(1)");
    ASSERT_TRUE(dm_is_connection("dm_one1_conn"));
    EXPECT_TRUE(is_active("sm_db_set_connect"));

    terminal.then([] { sm_n_gofield("all_engines_check"); }).press({' ', XMIT});
    EXPECT_EQ(dm_handle_connect(2), 0);
    EXPECT_FALSE(dm_is_connection("dm_one0_conn") || dm_is_connection("dm_one1_conn"));
    EXPECT_FALSE(is_active("sm_db_disconnect"));
    EXPECT_FALSE(is_active("sm_db_set_connect"));
}

TEST_F(DialogsTest, CancellingTheFileBoxConnectsNothingAndOneConnectionClosesWithoutADialog) {
    one.engine().model_prefix = "kdb";
    terminal.press(EXIT);
    EXPECT_EQ(dm_connect("one", "c"), -1);
    EXPECT_FALSE(dm_is_connection("c"));

    dbms({"declare only connection"});
    EXPECT_EQ(dm_handle_connect(2), 0);
    EXPECT_FALSE(dm_is_connection("only"));
}

TEST_F(DialogsTest, ADriverThatCannotPromptGetsTheOptionsScreen) {
    static constexpr dm_keyword own_options[] = {{"COMPLETION", 0}};
    one.engine().model_prefix = "odb";
    one.engine().option_table = own_options;
    one.replaced[DM_OP_CONNECT] = [] { return dm_current_connection()->engine_options[0] ? DM_NATIVE_NO_SUPPORT : 0; };

    terminal.then([&] {
        EXPECT_THAT(messages, testing::IsEmpty());
        sm_i_putfield("conn_values", 1, "O'Brien\\");
        sm_i_putfield("conn_values", 6, "secret");
        sm_i_putfield("conn_values", 7, "?");
    });
    terminal.press(XMIT).then([&] {
        EXPECT_EQ(sm_occur_no(), 7);
        EXPECT_THAT(terminal.text(),
                    testing::AllOf(HasSubstr("PASSWORD"), HasSubstr("O'Brien"), Not(HasSubstr("secret"))));
    });
    terminal.type("n").press(XMIT);
    app_run_ctrl_nested("^dm_connect('one', 'c')");
    ASSERT_TRUE(dm_is_connection("c"));
    EXPECT_STREQ(option("c", DM_OPTION_USER), "O'Brien\\");
    EXPECT_STREQ(option("c", DM_OPTION_PASSWORD), "secret");
}

TEST_F(DialogsTest, BrowseFillsTheOptionThatTakesAFile) {
    static const char* const filters[DM_OPTION_COUNT] = {nullptr, ""};
    one.engine().option_mask = 1 << DM_OPTION_DATABASE;
    one.engine().option_filters = filters;
    replace_file("a.db", "");
    terminal.press({TAB, PF2}).type("a.db").press(XMIT);
    terminal.then([] { EXPECT_THAT(sm_i_fptr("conn_values", 1), testing::EndsWith("a.db")); }).press(EXIT);
    app_run_ctrl_nested("^dm_connect('one', 'c')");
}

// The stored dialog holds 255 characters a value; a connection takes 262, and the dialog must not cut them.
TEST_F(DialogsTest, AnOptionValueTakesAWholeConnectionString) {
    one.engine().option_mask = 1 << DM_OPTION_USER;
    std::string value = "Driver=SQLite3;Database=C:\\Data\\";
    value += std::string(262 - value.size() - 4, 'x') + ".db;";
    terminal.press(TAB).type(value).then([&] {
        EXPECT_EQ(sm_n_finquire("conn_values", FD_SHLENG), 262);
        EXPECT_EQ(text_view(sm_i_fptr("conn_values", 1)), value);
        // The file keeps a field's length in one byte: the save is refused, and leaves nothing.
        EXPECT_EQ(sm_save_screen(PR_CURRENT_SCREEN, "saved"), SM_FILEIO);
        EXPECT_FALSE(std::filesystem::exists("saved"));
    });
    terminal.press(XMIT);
    app_run_ctrl_nested("^dm_connect('one', 'c')");
    ASSERT_TRUE(dm_is_connection("c"));
    EXPECT_EQ(text_view(option("c", DM_OPTION_USER)), value);
}

TEST_F(DialogsTest, OneOfSeveralConnectionsIsChosen) {
    dbms({"declare a connection for user 'ann' password 'secret'", "declare b connection for user 'bob'",
          "connection b"});
    terminal.then([&] { EXPECT_THAT(terminal.text(), HasSubstr("bob")); });
    terminal.then([] {
        sm_n_putfield("disconnection_name", "a");
        sm_n_fval("disconnection_name");
        EXPECT_EQ(values_of("dm_con_values"), "ann");
    });
    terminal.press(XMIT);
    EXPECT_EQ(dm_handle_connect(4), 0);
    EXPECT_STREQ(dm_cursor_connection(""), "a");

    terminal.press(EXIT);
    EXPECT_EQ(dm_handle_connect(2), -1);
    terminal.then([] { sm_n_gofield("all_connections_check"); }).press({' ', XMIT});
    EXPECT_EQ(dm_handle_connect(2), 0);
    EXPECT_FALSE(dm_is_connection("a") || dm_is_connection("b"));
}

// The dialogs' actions and the trace switches do their work and give KPL no result, whatever they return to C.
TEST_F(DialogsTest, ActionsGiveKplNoResult) {
    int count = KOV_INSTALL_QUERY;
    const installed_function_rec* rows = sm_install(KOV_HOOK_PROTOTYPED, nullptr, &count);
    std::set<std::string> without_result;
    for (int row = 0; row < count; ++row) {
        const std::string_view name = rows[row].name;
        if (rows[row].flags & KOV_FUNC_NO_RESULT) without_result.emplace(name.substr(0, name.find('(')));
    }
    for (const char* name : {"dm_handle_connect", "sm_tm_trace", "dm_trace", "dm_ok_dmcheng", "dm_ok_dmconn",
                             "dm_cancel_dmcheng", "dm_cancel_dmconn", "dm_browse_dmconn"})
        EXPECT_TRUE(without_result.contains(name)) << name;
    for (const char* name : {"dm_connect", "dm_filebox", "dm_kpl_fopen"}) EXPECT_FALSE(without_result.contains(name));

    dbms({"declare a connection for user 'ann'", "declare b connection for user 'bob'"});
    terminal.press(EXIT);
    EXPECT_EQ(output_of("call note(dm_handle_connect(2))"), "0");  // -1 to C: the dialog was left
    EXPECT_TRUE(dm_is_connection("a"));
}

TEST_F(DialogsTest, KplWritesAndReadsLines) {
    EXPECT_EQ(output_of(R"(
        vars f = dm_kpl_fopen("a", "w")
        call note(dm_kpl_fputs(f, "one") ## dm_kpl_fclose(f) ## dm_kpl_fclose(f) ## dm_kpl_fclose(10))
        call note(dm_kpl_fopen("a", "q"))
        f = dm_kpl_fopen("a", "r")
        call note(dm_kpl_fgetline(f) ## dm_kpl_fgetline(f) ## dm_kpl_fclose(f))
        vars slots[11], i
        for i = 1 while i <= 11
            slots[i] = dm_kpl_fopen("a", "r")
        call note(slots[10] ## slots[11])
        for i = 1 while i <= 10
            call dm_kpl_fclose(slots[i])
        call sm_tm_trace(1)
    )"),
              "00-2-1 -1 one\n0 9-2");
    EXPECT_TRUE(is_active("sm_db_trace_off"));
    run("call sm_tm_trace(0)");
}

// Every mode opens as the C library's does. Text and binary differ only on Windows, where text lines end in CR LF; a
// mode the functions do not know, a missing file read and a folder do not open.
TEST_F(DialogsTest, KplOpensFilesInEveryMode) {
#ifdef _WIN32
    const std::string written_end = "\r\n";
    const std::string read_end = "\n";
#else
    const std::string written_end = "\n";
    const std::string read_end = "\r\n";
#endif
    const std::string reads = "call note(dm_kpl_fgetline(f))";
    const std::string writes = R"(call note(dm_kpl_fputs(f, "new")))";
    const std::string both = reads + "\n" + writes;
    struct Case {
        const char* mode;
        const char* before;  // null: no file
        std::string action;
        std::string notes;  // the slot, then what the action answers
        std::string after;
    };
    const Case cases[] = {
        {"r", nullptr, reads, "-1", ""},
        {"r", "old\r\n", both, "0 old" + read_end + " -3", "old\r\n"},
        {"rt", "old\r\n", reads, "0 old" + read_end, "old\r\n"},
        {"rb", "old\r\n", reads, "0 old\r\n", "old\r\n"},
        {"w", "old\n", both, "0  0", "new" + written_end},
        {"wt", nullptr, writes, "0 0", "new" + written_end},
        {"wb", "old\n", writes, "0 0", "new\n"},
        {"a", "old\n", writes, "0 0", "old\nnew" + written_end},
        {"ab", nullptr, writes, "0 0", "new\n"},
        {"r+", "old\n", writes, "0 0", "new" + written_end},
        {"r+b", "old\nend\n", reads, "0 old\n", "old\nend\n"},
        {"rb+", "old\n", writes, "0 0", "new\n"},
        {"r+t", "old\r\n", reads, "0 old" + read_end, "old\r\n"},
        {"w+", "old\n", writes, "0 0", "new" + written_end},
        {"w+b", "old\n", writes, "0 0", "new\n"},
        {"a+", "old\n", writes, "0 0", "old\nnew" + written_end},
        {"a+b", "old\n", writes, "0 0", "old\nnew\n"},
        {"rw", "old\n", reads, "-1", "old\n"},
        {"rbt", "old\n", reads, "-1", "old\n"},
        {"x", nullptr, writes, "-1", ""},
        {"", "old\n", reads, "-1", "old\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mode ") + c.mode);
        std::filesystem::remove("m");
        if (c.before) std::ofstream("m", std::ios::binary) << c.before;
        const std::string opens = "vars f = dm_kpl_fopen(\"m\", \"" + std::string(c.mode) + "\")\ncall note(f)\n";
        EXPECT_EQ(output_of(opens + "if f >= 0\n{\n" + c.action + "\ncall dm_kpl_fclose(f)\n}\n"), c.notes);
        EXPECT_EQ(read_file("m").value_or(""), c.after);
    }
    EXPECT_EQ(output_of(R"(call note(dm_kpl_fopen(".", "r")))"), "-1");
}

}  // namespace
}  // namespace kov::test
