#include <gtest/gtest.h>

#include "support/paths.h"
#include "support/scratch_directory.h"
#include "support/windows/program.h"

namespace kov::test {
namespace {

TEST(InitialKpl, WritesAFileAndEndsTheProgram) {
    const ScratchDirectory directory;
    directory.write("start.kpl", R"kpl(
vars file = sm_fio_open("out.txt", "w")
call sm_slib_install("MulDiv(i,i,i)", 1, 0)
call sm_fio_puts("answer " ## MulDiv(14, 6, 2) ## " " ## sm_filetypes("Texts", "*.txt"), file)
call sm_fio_close(file)
call sm_cancel(0)
)kpl");
    SetEnvironmentVariableA("SMINITKPL", "start.kpl");

    const Program program('"' + dist_dir() + "/kovrun.exe\"");
    EXPECT_TRUE(program.wait_for_exit());
    EXPECT_EQ(read_file("out.txt"), "answer 42 0\r\n");
}

}  // namespace
}  // namespace kov::test
