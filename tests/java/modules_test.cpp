#include <gmock/gmock.h>

#include <string>

#include <kov/report.h>
#include <kov/tm.h>

#include "java/registration.h"
#include "java_fixture.h"
#include "rw/startup.h"

namespace kov::test {
namespace {

using testing::HasSubstr;

// With the transaction manager and the report writer started as the program starts them.
class JavaModulesTest : public JavaTest {
protected:
    JavaModulesTest() {
        dm_dbi6_init();
        EXPECT_EQ(rw_init(), 0);
    }
};

TEST_F(JavaModulesTest, TransactionManagerAndReportWriterRegisterTheirClasses) {
    start();
    const std::string answers = call("kovtest/Peers", "modules", "()Ljava/lang/String;");
    // Java reaches the same functions as C: a command the transaction manager answers alike, and a report that
    // cannot run, whose error text is kept.
    const int command = sm_tm_command("SELECT");
    const int report = sm_rw_runreport("nosuch.rpt");
    EXPECT_NE(report, 0);
    EXPECT_EQ(answers, std::to_string(command) + " " + std::to_string(report) + " true");
}

TEST_F(JavaModulesTest, ArchiveWithoutDmFunctionsStopsTheStartBeforeTheLaterModules) {
    os::set_environment("ZAVOZI", KOV_TEST_LACKING_BASE);
    EXPECT_EQ(java_bridge_start(), -1);
    EXPECT_THAT(messages, testing::ElementsAre(HasSubstr("com.corvane.jni.DMFunctions")));
    EXPECT_EQ(java_hook_slot, nullptr);
}

}  // namespace
}  // namespace kov::test
