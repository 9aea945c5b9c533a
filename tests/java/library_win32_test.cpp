#include <gmock/gmock.h>

#include <string>

#include <kov/messages.h>

#include "com/interface.h"
#include "java/install.h"
#include "java/vm.h"
#include "kpl/kpl_test.h"
#include "objects/java_hook.h"
#include "runtime/setup/setup.h"

namespace kov::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class JavaLibraryTest : public KplTest {
protected:
    JavaLibraryTest() {
        com_install();
        java_install();
    }
};

TEST_F(JavaLibraryTest, WithoutAJvmTheStartFailsQuietly) {
    set_string_option(SO_JAVALIBRARY, "");
    EXPECT_EQ(java_bridge_start(), -1);
    EXPECT_THAT(messages, IsEmpty());
    EXPECT_EQ(java_hook_slot, nullptr);
}

TEST_F(JavaLibraryTest, NamedLibraryThatCannotLoadIsNamed) {
    set_string_option(SO_JAVALIBRARY, "C:\\nowhere\\jvm.dll");
    EXPECT_EQ(java_bridge_start(), -1);
    EXPECT_THAT(messages, ElementsAre(HasSubstr("C:\\nowhere\\jvm.dll")));
}

TEST_F(JavaLibraryTest, LibraryWithoutTheCreatingEntryIsNamedWithIt) {
    set_string_option(SO_JAVALIBRARY, std::string("Z:") + KOV_TEST_PARTIAL_JVM);
    EXPECT_EQ(java_bridge_start(), -1);
    EXPECT_THAT(messages, ElementsAre(AllOf(HasSubstr("JNI_CreateJavaVM"), HasSubstr("partial_jvm"))));
    EXPECT_EQ(java_hook_slot, nullptr);
}

}  // namespace
}  // namespace kov::test
