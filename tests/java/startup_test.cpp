#include <dlfcn.h>
#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <kov/dm.h>
#include <kov/properties.h>

#include "java/options.h"
#include "java/registration.h"
#include "java/vm.h"
#include "java_fixture.h"
#include "kpl/statement_hooks.h"
#include "support/paths.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

TEST(JavaOptions, SplitsAtBlanksOutsideQuotesWithEscapes) {
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {R"(-Da=1 "-Db=two words" -Dc=say\"so)", {"-Da=1", "-Db=two words", "-Dc=say\"so"}},
        {"  \t ", {}},
        {R"('it "is"' "it's")", {"it \"is\"", "it's"}},
        {R"("" x '' y)", {"x", "y"}},
        {R"(a\ b c\\ trailing\)", {"a b", "c\\", "trailing\\"}},
        {R"("unbalanced quote)", {"unbalanced quote"}},
        {R"(x"y z"w)", {"xy zw"}},
    };
    for (const Case& each : cases) EXPECT_EQ(java_split_options(each.text), each.words) << each.text;
    const std::string long_option = "-Dlong=" + std::string(100 * 1024, 'x');
    EXPECT_THAT(java_split_options(long_option + " b"), ElementsAre(long_option, "b"));
}

TEST(JavaOptions, ClassPathJoinsWhatIsConfiguredAndTheArchive) {
    EXPECT_EQ(java_class_path("", "a.jar:b.jar", "/base", ':', '/'), "a.jar:b.jar:/base/config/kov5.jar");
    EXPECT_EQ(java_class_path("given", ";", "/base", ':', '/'), "given:/base/config/kov5.jar");
    EXPECT_EQ(java_class_path("", "", "", ';', '\\'), "");
    EXPECT_EQ(java_class_path("", "x", "C:\\app", ';', '\\'), "x;C:\\app\\config\\kov5.jar");
}

class JavaStartTest : public JavaTest {};

TEST_F(JavaStartTest, VmGetsTheClassPathAndTheSplitOptions) {
    os::set_environment("SMJVMOPT",
                        R"(-Dkov.one=a "-Dkov.two=b c" -Dkov.three=d\"e -Dkov.long=)" + std::string(300, 'z'));
    start();
    EXPECT_EQ(call("kovtest/Probe", "property", "(Ljava/lang/String;)Ljava/lang/String;", "kov.one"), "a");
    EXPECT_EQ(call("kovtest/Probe", "property", "(Ljava/lang/String;)Ljava/lang/String;", "kov.two"), "b c");
    EXPECT_EQ(call("kovtest/Probe", "property", "(Ljava/lang/String;)Ljava/lang/String;", "kov.three"), "d\"e");
    EXPECT_EQ(call("kovtest/Probe", "property", "(Ljava/lang/String;)Ljava/lang/String;", "kov.long"),
              std::string(300, 'z'));
    const std::string path =
        call("kovtest/Probe", "property", "(Ljava/lang/String;)Ljava/lang/String;", "java.class.path");
    EXPECT_EQ(path, std::string(KOV_TEST_ARCHIVE) + ":" + dist_dir() + "/config/kov5.jar");
    EXPECT_EQ(std::getenv("CLASSPATH"), path);
    EXPECT_THAT(messages, IsEmpty());
}

TEST_F(JavaStartTest, IniFileSettingsComeBeforeTheEnvironment) {
    {
        std::ofstream ini("java.ini");
        ini << "[Environment]\nCLASSPATH=;\nSMJVMOPT=-Dkov.from=ini\n";
    }
    cfg_set_ini_file_name("java.ini");
    os::set_environment("SMJVMOPT", "-Dkov.from=environment");
    os::set_environment("CLASSPATH", "ignored.jar");
    // A lone ";" is no class path: the test classes are not found then, so only the archive's are asked for.
    start();
    EXPECT_EQ(java_bridge().env->FindClass("kovtest/Probe"), nullptr);
    java_bridge().env->ExceptionClear();
    const jclass system = java_bridge().env->FindClass("java/lang/System");
    const jmethodID get =
        java_bridge().env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
    const auto value = static_cast<jstring>(
        java_bridge().env->CallStaticObjectMethod(system, get, java_string_from_text(java_bridge().env, "kov.from")));
    EXPECT_EQ(java_string_to_std(java_bridge().env, value), "ini");
    cfg_set_ini_file_name("");
}

TEST_F(JavaStartTest, RegistersTheTenTablesAndTheModulesClasses) {
#ifdef _WIN32
    const int expected[] = {3, 2, 10, 17, 2, 5, 19, 265, 29, 1};
#else
    // Without the Windows shell there is no sm_filetypes.
    const int expected[] = {3, 2, 10, 17, 2, 5, 19, 264, 29, 1};
#endif
    ASSERT_EQ(java_native_class_table().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(java_native_class_table()[i].methods.size(), static_cast<std::size_t>(expected[i])) << i;
    }
    EXPECT_EQ(java_module_methods("com.corvane.jni.DMFunctions").size(), 18u);
    EXPECT_EQ(java_module_methods("com.corvane.jni.TMFunctions").size(), 49u);
    EXPECT_EQ(java_module_methods("com.corvane.jni.RWFunctions").size(), 3u);
    ASSERT_NE(dbi_hook, nullptr);
    start();
    EXPECT_TRUE(java_bridge().natives_registered);
    EXPECT_NE(java_hook_slot, nullptr);
    EXPECT_THAT(messages, IsEmpty());
}

TEST_F(JavaStartTest, LibraryThatCannotLoadOrLacksAnEntryStopsQuietly) {
    set_string_option(SO_JAVALIBRARY, "no-such-jvm.so");
    EXPECT_EQ(java_bridge_start(), -1);
    EXPECT_THAT(messages, ElementsAre(HasSubstr("no-such-jvm.so")));
    EXPECT_EQ(java_hook_slot, nullptr);

    messages.clear();
    set_string_option(SO_JAVALIBRARY, "libm.so.6");
    EXPECT_EQ(java_bridge_start(), -1);
    EXPECT_THAT(messages, ElementsAre(AllOf(HasSubstr("JNI_GetDefaultJavaVMInitArgs"), HasSubstr("libm.so.6"))));

    // Without a library named, the default one is not there on this system, and nothing is said.
    messages.clear();
    set_string_option(SO_JAVALIBRARY, "");
    EXPECT_EQ(java_bridge_start(), -1);
    EXPECT_THAT(messages, IsEmpty());
}

TEST_F(JavaStartTest, VmThatRefusesItsOptionsLeavesTheBridgeStopped) {
    os::set_environment("SMJVMOPT", "-XX:MaxHeapSize=many");
    EXPECT_EQ(java_bridge_start(), -1);
    EXPECT_THAT(messages, ElementsAre(sm_msg_get(33230)));
    EXPECT_EQ(java_hook_slot, nullptr);
    EXPECT_EQ(java_bridge().env, nullptr);
    // The application goes on.
    EXPECT_EQ(output_of("call note('running')"), "running");
}

TEST_F(JavaStartTest, FactoryMustImplementTheFactoryInterface) {
    set_string_option(SO_JAVAFACTORY, "kovtest.Probe");
    EXPECT_EQ(java_bridge_start(), -1);
    EXPECT_THAT(messages, ElementsAre(AllOf(HasSubstr("kovtest.Probe"), HasSubstr("FactoryInterface"))));
    EXPECT_EQ(java_hook_slot, nullptr);
    set_string_option(SO_JAVAFACTORY, "");
}

TEST_F(JavaStartTest, OldLibraryGetsTheClassPathInItsOwnBlock) {
    set_string_option(SO_JAVALIBRARY, KOV_TEST_OLD_JVM);
    EXPECT_EQ(java_bridge_start(), -1);
    EXPECT_THAT(messages, ElementsAre(sm_msg_get(SM_JAVA_NO_VM)));
    void* library = dlopen(KOV_TEST_OLD_JVM, RTLD_NOW);
    ASSERT_NE(library, nullptr);
    const auto path = reinterpret_cast<const char* (*)()>(dlsym(library, "stand_in_class_path"));
    EXPECT_EQ(std::string(path()), "old.jar:" + std::string(KOV_TEST_ARCHIVE) + ":" + dist_dir() + "/config/kov5.jar");
}

TEST_F(JavaStartTest, OurOwnVmIsMadeOncePerProcess) {
    start();
    EXPECT_EQ(java_bridge_stop(), 0);
    EXPECT_EQ(java_hook_slot, nullptr);
    EXPECT_EQ(java_bridge_start(), -1);
    EXPECT_THAT(messages, ElementsAre(sm_msg_get(33230)));
}

}  // namespace
}  // namespace kov::test
