#pragma once

#include <gmock/gmock.h>

#include <string>

#include <kov/dm.h>
#include <kov/properties.h>

#include "com/interface.h"
#include "dm/install.h"
#include "dm/kdb/driver.h"
#include "java/bridge.h"
#include "java/install.h"
#include "java/vm.h"
#include "kpl/kpl_test.h"
#include "runtime/os.h"
#include "runtime/setup/setup.h"
#include "support/screens.h"

namespace kov::test {

// A KPL session whose bridge will start the JDK's VM with the test archive on the class path. A process holds one VM,
// so each test runs in a process of its own.
struct JavaDatabaseStart {
    JavaDatabaseStart() { dm_dbi_init(); }
};

class JavaTest : private JavaDatabaseStart, public KplTest {
protected:
    JavaTest() {
        dm_dbi_init_2();
        dm_init("kdb", kdbdrv_support, DM_DEFAULT_CASE, "");
        set_string_option(SO_JAVALIBRARY, KOV_TEST_LIBJVM);
        os::set_environment("CLASSPATH", KOV_TEST_ARCHIVE);
        com_install();
        java_install();
    }
    ~JavaTest() override { java_bridge_stop(); }

    void start() { ASSERT_EQ(java_bridge_start(), 0) << testing::PrintToString(messages); }

    // A form whose one field "first", at the top left, holds `length` characters.
    static void open_first_field_form(int length = 10) {
        open_form("[[field]]\nname = \"first\"\nline = 0\ncolumn = 0\nlength = " + std::to_string(length) + "\n");
    }

    // The bridge's, or else the one of a VM that the test made itself.
    static JNIEnv* env() { return java_bridge().env ? java_bridge().env : own_env; }
    static inline JNIEnv* own_env = nullptr;

    // The String that a static method of a test class answers, taking String arguments.
    template <typename... Texts>
    static std::string call(const char* class_name, const char* method, const char* signature, Texts... texts) {
        JNIEnv* e = env();
        const jclass type = e->FindClass(class_name);
        EXPECT_NE(type, nullptr) << class_name;
        if (!type) {
            e->ExceptionClear();
            return "";
        }
        const jmethodID id = e->GetStaticMethodID(type, method, signature);
        EXPECT_NE(id, nullptr) << method;
        if (!id) {
            e->ExceptionClear();
            return "";
        }
        const auto result =
            static_cast<jstring>(e->CallStaticObjectMethod(type, id, java_string_from_text(e, texts)...));
        EXPECT_FALSE(e->ExceptionCheck());
        e->ExceptionClear();
        return java_string_to_std(e, result);
    }

    static void call_void(const char* class_name, const char* method) {
        JNIEnv* e = env();
        const jclass type = e->FindClass(class_name);
        const jmethodID id = type ? e->GetStaticMethodID(type, method, "()V") : nullptr;
        ASSERT_NE(id, nullptr) << class_name << "." << method;
        e->CallStaticVoidMethod(type, id);
        EXPECT_FALSE(e->ExceptionCheck());
        e->ExceptionClear();
    }

    static std::string events() { return call("kovtest/Probe", "events", "()Ljava/lang/String;"); }
};

}  // namespace kov::test
