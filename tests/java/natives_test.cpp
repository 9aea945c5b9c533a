#include <gmock/gmock.h>

#include <string>

#include <kov/keys.h>

#include "java_fixture.h"
#include "support/screens.h"

namespace kov::test {
namespace {

using testing::HasSubstr;
using testing::Not;

class JavaNativesTest : public JavaTest {};

// sm_cancel ends the process; without the Windows shell there is no sm_filetypes. Those that wait get keys.
TEST_F(JavaNativesTest, EveryNativeTakingATextFailsOnNullWithoutACrash) {
    open_form(R"(
[[field]]
name = "first"
line = 0
column = 0
length = 10
)");
    start();
    for (int i = 0; i < 50; ++i) terminal.press(EXIT);
    const std::string called =
        call("kovtest/NullCaller", "callAll", "(Ljava/lang/String;)Ljava/lang/String;", "sm_cancel,sm_filetypes");
    EXPECT_THAT(called, HasSubstr("sm_n_putfield"));
    EXPECT_THAT(called, Not(HasSubstr("threw")));
}

}  // namespace
}  // namespace kov::test
