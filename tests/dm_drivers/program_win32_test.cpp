#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include <kov/messages.h>

#include "runtime/format.h"
#include "runtime/os.h"
#include "runtime/setup/setup.h"
#include "runtime/text.h"
#include "support/kdb_connection.h"
#include "support/paths.h"
#include "support/scratch_directory.h"
#include "support/windows/host_keyboard.h"
#include "support/windows/kovrun_test.h"
#include "support/windows/program.h"

namespace kov::test {
namespace {

TEST(Program, RunsOneScriptOnKdbSqliteAndPostgres) {
    const ScratchDirectory directory;
    directory.write("start.kpl", R"kpl(
vars file = sm_fio_open("out.txt", "w"), id[5], name[5]
dbms declare a connection with datasource='sqlite'
call work('a')
dbms declare b connection with datasource='postgres', user='tester', password='se;cret'
call work('b')
dbms engine kdb
dbms declare s connection with database='@system'
dbms sql create database shop
dbms declare c connection with database='shop'
call work('c')
call sm_fio_close(file)
call sm_cancel(0)

proc work(connection)
{
    vars who = "O'Brien"
    dbms connection :connection
    dbms sql create table t (id int, name char(7))
    dbms sql insert into t values (1, :+who)
    dbms declare add cursor for insert into t values (::a, ::b)
    dbms with cursor add execute using 2, who
    dbms close cursor add
    dbms commit
    dbms sql delete from t
    dbms rollback
    dbms sql select * from t order by id
    call sm_fio_puts(@dmrowcount ## ' ' ## id[2] ## name[2], file)
}
)kpl");
    SetEnvironmentVariableA("SMINITKPL", "start.kpl");

    const Program program('"' + dist_dir() + "/kovrun.exe\"");
    EXPECT_TRUE(program.wait_for_exit());
    EXPECT_EQ(read_file("out.txt"), "2 2O'Brien\r\n2 2O'Brien\r\n2 2O'Brien\r\n");
}

// Wine's own setting of the libraries that it does not load for programs of one name, for as long as the object lives.
class HiddenLibrary {
public:
    HiddenLibrary(const std::string& program, const char* library) : key_("Software\\Wine\\AppDefaults\\" + program) {
        HKEY overrides = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (key_ + "\\DllOverrides").c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &overrides, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExA(overrides, library, 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1), ERROR_SUCCESS);
        RegCloseKey(overrides);
    }
    HiddenLibrary(const HiddenLibrary&) = delete;
    HiddenLibrary& operator=(const HiddenLibrary&) = delete;
    ~HiddenLibrary() { RegDeleteTreeA(HKEY_CURRENT_USER, key_.c_str()); }

private:
    std::string key_;
};

// A copy of the program under a name of its own, which finds its libraries and files where the installation has them.
// A setting for that name that a test ended midway leaves in the prefix touches no other program.
std::string program_of_its_own(const ScratchDirectory& directory, const char* name) {
    const std::string copy = directory.path() + "\\" + name;
    EXPECT_TRUE(CopyFileA((dist_dir() + "/kovrun.exe").c_str(), copy.c_str(), FALSE));
    const char* const path = std::getenv("PATH");
    os::set_environment("PATH", dist_dir() + ";" + (path ? path : ""));
    os::set_environment(std::string(setup_variable::base_directory), dist_dir());
    return copy;
}

// On a machine without the ODBC driver manager (hidden from the program here) a data source cannot be connected: the
// connection fails and says why, the data-source list is empty, and the program goes on with its built-in engine.
TEST(Program, WithoutTheOdbcDriverManagerAConnectionFailsAndTheProgramGoesOn) {
    const ScratchDirectory directory;
    directory.write("start.kpl", R"kpl(
vars file = sm_fio_open("out.txt", "w"), code, names[2]
dbms onerror continue
dbms retvar code
dbms declare a connection with datasource='sqlite'
call sm_fio_puts(code ## ' ' ## @dmengerrcode[1] ## ' ' ## @dmengerrmsg[1], file)
call sm_fio_puts(getODBCDataSourceNames("", "names") ## ' [' ## names[1] ## ']', file)
dbms engine kdb
dbms declare s connection with database='@system'
call sm_fio_puts(code, file)
call sm_fio_close(file)
call sm_cancel(0)
)kpl");
    SetEnvironmentVariableA("SMINITKPL", "start.kpl");
    constexpr const char* name = "kovrun-without-odbc.exe";
    const std::string copy = program_of_its_own(directory, name);
    const HiddenLibrary hidden(name, "odbc32");
    const Program program('"' + copy + '"');
    EXPECT_EQ(program.wait_for_exit(), 0u) << program.state();
    const std::string not_found = std::system_category().message(ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(read_file("out.txt"), format_text("%d 126 The library ODBC32.dll cannot be loaded. LoadLibrary = 126.  "
                                                "%s\r\n1 []\r\n0\r\n",
                                                DM_LOGON_DENIED, trim(not_found)));
}

using DatabaseMenu = KovrunTest;

// The frame's title tells whether the menu offers Disconnect, and whether the dialogs made the connection.
constexpr const char* menu_screen = R"(
title = "Main"
kpl = '''
proc ask
    @app()->title = "disconnect " ## \
        sm_n_mnitem_get_int(MNL_APPLIC, "smsysmen", "sm_dbi_menu", "sm_db_disconnect", MNI_ACTIVE) ## \
        " " ## dm_is_connection("dm_kdb0_conn")
'''
[keys]
PF5 = "^ask"
)";

TEST_F(DatabaseMenu, ConnectOpensADatabaseFileAndActivatesDisconnect) {
    kdb_database* system = nullptr;
    ASSERT_EQ(kdb_open(&system, kdb_system_name), kdb_ok);
    EXPECT_EQ(KdbStatement(system, "create database shop").execute(), kdb_ok);
    kdb_close(system);

    start(menu_screen);
    ASSERT_TRUE(screen("Main"));
    press_key(VK_F5);
    ASSERT_TRUE(frame_title_becomes("disconnect 0 0"));

    press_on_keyboard('D', {VK_MENU});
    press_key('C');
    HWND choice = screen("Choose Engine");
    ASSERT_TRUE(choice);
    const auto proposes_a_name = [&] {
        const auto children = child_windows(choice);
        return std::ranges::any_of(children, [](HWND child) { return window_text(child).starts_with("dm_kdb0_conn"); });
    };
    ASSERT_TRUE(wait_until(proposes_a_name));
    press_key(VK_RETURN);
    HWND file_box = program().wait_for_window("#32770");
    ASSERT_TRUE(file_box);
    // The box opens in the program's folder, where the database is. Its name goes alone, with no character typed
    // with Shift: under load the desktop now and then loses a held Shift, and a path typed so names another place.
    const auto has_keyboard = [&] {
        const HWND focus = program().focus();
        return GetForegroundWindow() == file_box && focus && IsChild(file_box, focus);
    };
    ASSERT_TRUE(wait_until(has_keyboard)) << "the file box has no keyboard";
    type_text("shop");
    ASSERT_TRUE(wait_until([&] {
        return std::ranges::any_of(child_windows(file_box, "Edit"),
                                   [](HWND edit) { return window_text(edit) == "shop"; });
    })) << "the file box does not hold the name";
    press_key(VK_RETURN);
    ASSERT_TRUE(wait_until([&] { return !program().window("#32770") && IsWindowEnabled(frame()); }));
    press_key(VK_F5);
    EXPECT_TRUE(frame_title_becomes("disconnect 1 1"));
    press_on_keyboard('D', {VK_MENU});
    EXPECT_TRUE(wait_until([&] { return !child_windows(nullptr, "#32768").empty(); }));
    press_key(VK_ESCAPE);
}

}  // namespace
}  // namespace kov::test
