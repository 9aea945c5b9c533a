#include <gtest/gtest.h>

#include "support/paths.h"
#include "support/scratch_directory.h"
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

}  // namespace
}  // namespace kov::test
