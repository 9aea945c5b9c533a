#include <gmock/gmock.h>

#include <span>
#include <string>
#include <vector>

#include <kov/messages.h>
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

// A module registers its class through the service entry by a dotted or a slashed name. A class that is not there,
// or one that does not declare every native of the table, fails with its message, the class named with dots.
TEST_F(JavaModulesTest, AModulesClassIsRegisteredByEitherFormOfItsName) {
    start();
    const std::span<const JNINativeMethod> table = java_module_methods("com.corvane.jni.TMFunctions");
    const auto message = [](int number, const std::string& name) {
        std::string text = sm_msg_get(number);
        return text.replace(text.find("%s"), 2, name);
    };
    struct Case {
        const char* class_name;
        bool registered;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"com.corvane.jni.TMFunctions", true, {}},
        {"com/corvane/jni/TMFunctions", true, {}},
        {"kovtest.Nowhere", false, {message(SM_JAVA_NO_CLASS, "kovtest.Nowhere")}},
        {"kovtest/Probe", false, {message(SM_JAVA_NATIVES, "kovtest.Probe")}},
    };
    for (const Case& each : cases) {
        messages.clear();
        const int answer =
            java_hook_slot(java_op_register_class, each.class_name, table.data(), static_cast<int>(table.size()));
        EXPECT_EQ(answer == 0, each.registered) << each.class_name << " " << answer;
        EXPECT_EQ(messages, each.messages) << each.class_name;
    }
    EXPECT_NE(java_hook_slot, nullptr);
}

TEST_F(JavaModulesTest, ArchiveWithoutDmFunctionsStopsTheStartBeforeTheLaterModules) {
    os::set_environment("ZAVOZI", KOV_TEST_LACKING_BASE);
    EXPECT_EQ(java_bridge_start(), -1);
    EXPECT_THAT(messages, testing::ElementsAre(HasSubstr("com.corvane.jni.DMFunctions")));
    EXPECT_EQ(java_hook_slot, nullptr);
}

}  // namespace
}  // namespace kov::test
