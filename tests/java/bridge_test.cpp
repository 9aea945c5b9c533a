#include <dlfcn.h>
#include <gmock/gmock.h>

#include <string>
#include <utility>
#include <vector>

#include <kov/fields.h>
#include <kov/object_interface.h>

#include "com/providers.h"
#include "java_fixture.h"
#include "kpl/trace/java_events.h"
#include "kpl/trace/messenger.h"
#include "kpl/trace/record.h"
#include "objects/ids.h"
#include "support/allocation/failing_allocator.h"
#include "support/paths.h"
#include "support/screens.h"

namespace kov::test {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

class JavaBridgeTest : public JavaTest {
protected:
    static jstring units(std::vector<jchar> text) {
        return env()->NewString(text.data(), static_cast<jsize>(text.size()));
    }

    // Opens a form whose one field, "notes", wraps its words over four lines of five and holds `text`, and starts
    // Java: the field's object id, as the text that Java code is given.
    jstring notes_holding(const char* text) {
        open_form(R"(
[[field]]
name = "notes"
line = 0
column = 0
length = 5
elements = 4
word_wrap = true
)");
        start();
        EXPECT_GE(sm_n_ww_write("notes", text, 0), 0);
        return java_string_from_text(env(),
                                     std::to_string(sm_prop_id_widget(sm_prop_id_screen_num(0), "notes")).c_str());
    }
};

TEST_F(JavaBridgeTest, CharactersBeyondABytePassThroughTheCodePageOrBecomeQuestionMarks) {
    start();
    struct Case {
        std::vector<jchar> units;
        std::string text;
    };
    const Case cases[] = {
        {{'a', 0xe9, 'b'},
         "a\xe9"
         "b"},
        {{'a', 0x0000, 'b'}, "a?b"},
        {{0x0100, 0x0127}, "??"},
        {{0x20ac}, "\x80"},  // the euro sign of the Western code page
        {{0xd83d, 0xde00, 'x'}, "?x"},
        {{0xdc00, 'x', 0xd800}, "?x?"},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(java_string_to_std(env(), units(each.units)), each.text) << each.text;
        EXPECT_STREQ(JavaText(env(), units(each.units)).get(), each.text.c_str()) << each.text;
    }
    // A text kept inside the object, one beyond its room and one that is not plain bytes survive a move.
    for (const std::size_t length : {63, 64}) {
        for (const jchar last : {jchar{0xe9}, jchar{0x0100}}) {
            std::vector<jchar> long_units(length, 'x');
            long_units.back() = last;
            JavaText made(env(), units(long_units));
            JavaText moved(std::move(made));
            EXPECT_EQ(std::string(moved.get()), std::string(length - 1, 'x') + (last == 0xe9 ? "\xe9" : "?"));
        }
    }
    EXPECT_EQ(JavaText(env(), nullptr).get(), nullptr);
    const jstring back = java_string_from_text(env(), "\xe9");
    EXPECT_EQ(env()->GetStringLength(back), 1);
    const jchar* chars = env()->GetStringChars(back, nullptr);
    EXPECT_EQ(chars[0], 0xe9);
    env()->ReleaseStringChars(back, chars);
    EXPECT_EQ(java_string_from_text(env(), static_cast<const char*>(nullptr)), nullptr);
}

TEST_F(JavaBridgeTest, PeerNativesAnswerAndFailAsTheirTwins) {
    open_form(R"(
[[label]]
name = "caption"
line = 0
column = 0
text = "Caption"

[[field]]
name = "first"
line = 1
column = 0
length = 10
)");
    start();
    const int label = sm_prop_id_widget(sm_prop_id_screen_num(0), "caption");
    const int field = sm_prop_id_widget(sm_prop_id_screen_num(0), "first");
    const char* signature = "(Ljava/lang/String;)Ljava/lang/String;";
    EXPECT_EQ(call("kovtest/Peers", "wordWrapped", signature, std::to_string(label).c_str()),
              "RuntimeException Field not found.");
    EXPECT_EQ(call("kovtest/Peers", "wordWrapped", signature, std::to_string(field).c_str()),
              "RuntimeException Failed to determine length of field.");
    EXPECT_EQ(call("kovtest/Peers", "sameServices", "()Ljava/lang/String;"), "true true");
    // A id that names nothing gives a null peer and its message.
    EXPECT_EQ(call("kovtest/Peers", "nothing", "()Ljava/lang/String;"), "null");
    EXPECT_THAT(messages, testing::Contains(HasSubstr("99999")));
}

TEST_F(JavaBridgeTest, WordWrappedTextIsReadFromItsLineOnAsStored) {
    const jstring id = notes_holding("ab\ncdefghijkl");
    const jclass peers = env()->FindClass("kovtest/Peers");
    const jmethodID from =
        env()->GetStaticMethodID(peers, "wordWrappedFrom", "(Ljava/lang/String;I)Ljava/lang/String;");
    const auto read = [&](int line) {
        return java_string_to_std(env(), static_cast<jstring>(env()->CallStaticObjectMethod(peers, from, id, line)));
    };
    // Lines "ab", "cdefg", "hijkl": a line break and a word cut at the edge stay as they are.
    EXPECT_EQ(read(1), "text ab\ncdefghijkl");
    EXPECT_EQ(read(0), "text ab\ncdefghijkl");
    EXPECT_EQ(read(2), "text cdefghijkl");
    EXPECT_EQ(read(3), "text hijkl");
    EXPECT_EQ(read(9), "text ");
}

// Whichever allocation of Field.ww_read runs out of memory, Java hears of it: the text's own buffer throws Java's
// OutOfMemoryError, any other gives null and the out-of-memory message.
TEST_F(JavaBridgeTest, WordWrappedTextThatCannotBeHeldThrowsJavasOutOfMemoryError) {
    const jstring id = notes_holding("ab\ncdefghijklmnopqrstuvwxyz");
    const jclass peers = env()->FindClass("kovtest/Peers");
    const jmethodID read = env()->GetStaticMethodID(peers, "wordWrapped", "(Ljava/lang/String;)Ljava/lang/String;");
    std::vector<std::string> answers;
    for (long nth = 1;; ++nth) {
        messages.clear();
        fail_allocation(nth);
        const auto answer = static_cast<jstring>(env()->CallStaticObjectMethod(peers, read, id));
        const int failed = stop_failing_allocations();
        ASSERT_FALSE(env()->ExceptionCheck()) << nth;
        const std::string text = java_string_to_std(env(), answer);
        if (failed == 0) {
            EXPECT_EQ(text, "text ab\ncdefghijklmnopqrstuvwxyz");
            break;
        }
        if (text == "text null") {
            EXPECT_EQ(messages.size(), 1u) << nth;
        } else {
            answers.push_back(text);
            EXPECT_THAT(messages, IsEmpty()) << nth;
        }
    }
    EXPECT_THAT(answers, testing::ElementsAre("OutOfMemoryError Failed to allocate return buffer."));
}

TEST_F(JavaBridgeTest, TraceMasksPasswords) {
    start();
    static std::vector<std::string> texts;
    trace_hook = [](int event_class, int sub_event, const void* data, int count) {
        if (event_class == static_cast<int>(TraceClass::java) && sub_event == 0) {
            const auto* records = static_cast<const java_trace_arg_rec*>(data);
            for (int i = 0; i < count; ++i) {
                if (records[i].text) texts.push_back(records[i].text);
            }
        }
        return 0;
    };
    call("kovtest/Peers", "secret", "()Ljava/lang/String;");
    trace_hook = nullptr;
    ASSERT_THAT(texts, testing::Contains(HasSubstr("declare c connection")));
    for (const std::string& text : texts) EXPECT_THAT(text, Not(HasSubstr("hunter2")));
}

TEST_F(JavaBridgeTest, MessengerSendsTraceLinesToAWebSocket) {
    start();
    const jclass server = env()->FindClass("kovtest/SocketServer");
    const jint number = env()->CallStaticIntMethod(server, env()->GetStaticMethodID(server, "start", "()I"));
    ASSERT_FALSE(env()->ExceptionCheck());
    const int messenger = create_messenger("ws://127.0.0.1:" + std::to_string(number) + "/trace");
    ASSERT_GT(messenger, 0) << testing::PrintToString(messages);
    TraceRecord record;
    record.text = "a line";
    send_to_messenger(messenger, record, "the line of the trace");
    const jint received = env()->CallStaticIntMethod(server, env()->GetStaticMethodID(server, "await", "(I)I"), 1);
    EXPECT_EQ(received, 1);
    EXPECT_THAT(call("kovtest/SocketServer", "messages", "()Ljava/lang/String;"), HasSubstr("the line of the trace"));
    EXPECT_THAT(messages, IsEmpty());
}

// A VM that the process made itself: the bridge attaches, and leaves it alive when it stops.
TEST_F(JavaBridgeTest, BridgeAttachesToTheProcesssVmAndLeavesItAlive) {
    void* library = dlopen(KOV_TEST_LIBJVM, RTLD_NOW);
    ASSERT_NE(library, nullptr);
    using Create = jint (*)(JavaVM**, void**, void*);
    const auto create = reinterpret_cast<Create>(dlsym(library, "JNI_CreateJavaVM"));
    std::string path = "-Djava.class.path=" + std::string(KOV_TEST_ARCHIVE) + ":" + dist_dir() + "/config/kov5.jar";
    JavaVMOption option{path.data(), nullptr};
    JavaVMInitArgs arguments{JNI_VERSION_1_2, 1, &option, JNI_TRUE};
    JavaVM* vm = nullptr;
    void* own = nullptr;
    ASSERT_EQ(create(&vm, &own, &arguments), JNI_OK);
    own_env = static_cast<JNIEnv*>(own);

    os::set_environment("SMJVMOPT", "-Dkov.applied=yes");
    start();
    EXPECT_FALSE(java_bridge().vm_is_ours);
    EXPECT_EQ(call("kovtest/Probe", "property", "(Ljava/lang/String;)Ljava/lang/String;", "kov.applied"), "");
    open_first_field_form();
    const std::string field = std::to_string(sm_prop_id_widget(sm_prop_id_screen_num(0), "first"));
    const char* keep = "(Ljava/lang/String;)Ljava/lang/String;";
    EXPECT_EQ(call("kovtest/Peers", "keep", keep, field.c_str()), "0");
    ASSERT_TRUE(obj_set_current_provider(java_provider));
    const int list = sm_obj_create("\"java.util.ArrayList\"");
    EXPECT_GT(list, 0);
    java_bridge_stop();
    EXPECT_EQ(java_hook_slot, nullptr);
    JavaVM* found = nullptr;
    jsize count = 0;
    using Created = jint (*)(JavaVM**, jsize, jsize*);
    reinterpret_cast<Created>(dlsym(library, "JNI_GetCreatedJavaVMs"))(&found, 1, &count);
    EXPECT_EQ(count, 1);

    // What was made in the first start fails safely.
    EXPECT_EQ(sm_obj_call((std::to_string(list) + ", \"size\"").c_str()), nullptr);
    EXPECT_EQ(call("kovtest/Peers", "useKept", "()Ljava/lang/String;"), "-1 null -1");
    EXPECT_STREQ(sm_n_fptr("first"), "kept");
    messages.clear();
    start();
    EXPECT_FALSE(java_bridge().vm_is_ours);
    EXPECT_EQ(sm_obj_call((std::to_string(list) + ", \"size\"").c_str()), nullptr);
    EXPECT_THAT(messages, testing::ElementsAre(HasSubstr(sm_msg_get(SM_PR_OBJECT_TYPE))));
}

}  // namespace
}  // namespace kov::test
