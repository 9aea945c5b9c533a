#include <gmock/gmock.h>
#include <jvmti.h>

#include <cstdarg>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <kov/fields.h>
#include <kov/keys.h>
#include <kov/messages.h>
#include <kov/properties.h>

#include "java/bridge.h"
#include "java/peers.h"
#include "java/registration.h"
#include "java_fixture.h"
#include "kpl/functions/registry.h"
#include "kpl/trace/java_events.h"
#include "kpl/trace/trace_hook.h"
#include "support/screens.h"

namespace kov::test {
namespace {

using testing::HasSubstr;
using testing::Not;

class JavaNativesTest : public JavaTest {};

std::vector<int> operations;

// The bridge's entry, noting the text operations that the natives ask of it.
int noting_entry(int operation, ...) {
    operations.push_back(operation);
    std::va_list arguments;
    va_start(arguments, operation);
    int answer = -1;
    switch (operation) {
        case java_op_string_from_text:
        case java_op_document_from_text: {
            auto* out = va_arg(arguments, jstring*);
            auto* env = va_arg(arguments, JNIEnv*);
            answer = java_event_hook(operation, out, env, va_arg(arguments, const char*));
            break;
        }
        case java_op_string_to_text:
        case java_op_document_to_text: {
            auto* out = va_arg(arguments, char**);
            auto* env = va_arg(arguments, JNIEnv*);
            answer = java_event_hook(operation, out, env, va_arg(arguments, jstring));
            break;
        }
        case java_op_free_text: answer = java_event_hook(operation, va_arg(arguments, char*)); break;
        default: break;
    }
    va_end(arguments);
    return answer;
}

TEST_F(JavaNativesTest, XmlDocumentsUseTheDocumentOperationsAndDtofieldConvertsByItself) {
    open_first_field_form();
    start();
    operations.clear();
    java_hook_slot = noting_entry;
    const std::string answer = call("kovtest/Peers", "documents", "()Ljava/lang/String;");
    java_hook_slot = java_event_hook;
    EXPECT_EQ(answer, "done");
    EXPECT_THAT(operations, testing::ElementsAre(25, 26, 24,        // sm_n_xml_export: its result is a document
                                                 27, 24,            // sm_xml_import
                                                 25, 27, 24, 24,    // sm_n_xml_import: the second text
                                                 25, 25, 24, 24));  // sm_n_putfield; sm_n_dtofield asks nothing
}

// Short texts are converted in place and long ones on the heap; both reach the run-time and come back whole.
TEST_F(JavaNativesTest, TextsOfEveryLengthReachTheFieldAndComeBack) {
    open_first_field_form(100);
    start();
    for (const std::string& text : {std::string("x"), std::string("caf\xe9"), std::string(62, 'a') + "\xe9",
                                    std::string(63, 'b') + "\xe9", std::string(99, 'c') + "\xe9"}) {
        EXPECT_EQ(call("kovtest/Peers", "strings", "(Ljava/lang/String;)Ljava/lang/String;", text.c_str()), "0 " + text)
            << text.size();
    }
}

// What kovtest.Peers.strings answers for a text: the result of sm_n_putfield and then sm_n_fptr.
std::string put_and_read(JNIEnv* env, jstring text) {
    const jclass type = env->FindClass("kovtest/Peers");
    const jmethodID strings = env->GetStaticMethodID(type, "strings", "(Ljava/lang/String;)Ljava/lang/String;");
    const auto answer = static_cast<jstring>(env->CallStaticObjectMethod(type, strings, text));
    EXPECT_FALSE(env->ExceptionCheck());
    return java_string_to_std(env, answer);
}

// The bridge's own entry is not asked for texts: the native makes them as the entry does, and every kind of text
// comes out as when a forwarding entry is called for it.
TEST_F(JavaNativesTest, TextsComeBackAsTheEntryMakesThem) {
    open_first_field_form(100);
    start();
    const std::u16string cases[] = {
        u"",
        std::u16string(63, u'a'),
        std::u16string(64, u'b'),
        std::u16string(65, u'c'),
        std::u16string(62, u'd') + u"\u00e9",
        std::u16string(62, u'e') + u"\u20ac",
        std::u16string(63, u'f') + u"\u0100",
        std::u16string(u"g\0h", 3),
        u"\U0001F600 \xd800",
    };
    for (const std::u16string& units : cases) {
        const jstring text = env()->NewString(reinterpret_cast<const jchar*>(units.data()), jsize(units.size()));
        operations.clear();
        const std::string own = put_and_read(env(), text);
        EXPECT_THAT(operations, testing::IsEmpty());
        java_hook_slot = noting_entry;
        const std::string forwarded = put_and_read(env(), text);
        java_hook_slot = java_event_hook;
        EXPECT_EQ(own, forwarded) << units.size();
        EXPECT_EQ(own, "0 " + java_string_to_std(env(), text)) << units.size();
    }
    EXPECT_EQ(put_and_read(env(), nullptr), "0 ");
}

// For as long as it lives, copying a string's characters out runs out of memory.
class StarvedStrings {
public:
    StarvedStrings() {
        EXPECT_EQ(java_bridge().vm->GetEnv(reinterpret_cast<void**>(&tools_), JVMTI_VERSION_1_2), JNI_OK);
        EXPECT_EQ(tools_->GetJNIFunctionTable(&real_), JVMTI_ERROR_NONE);
        jniNativeInterface starving = *real_;
        starving.GetStringRegion = [](JNIEnv*, jstring, jsize, jsize, jchar*) { throw std::bad_alloc(); };
        EXPECT_EQ(tools_->SetJNIFunctionTable(&starving), JVMTI_ERROR_NONE);
    }
    StarvedStrings(const StarvedStrings&) = delete;
    StarvedStrings& operator=(const StarvedStrings&) = delete;
    ~StarvedStrings() {
        tools_->SetJNIFunctionTable(real_);
        tools_->Deallocate(reinterpret_cast<unsigned char*>(real_));
    }

private:
    jvmtiEnv* tools_ = nullptr;
    jniNativeInterface* real_ = nullptr;
};

// Whether the message arrived while its thread held the bridge monitor, as every call into the run-time must.
std::vector<bool> message_held;
int note_message_hold(int, const char*, int) {
    JNIEnv* env = java_bridge().env;
    const jclass thread = env->FindClass("java/lang/Thread");
    const jmethodID holds = env->GetStaticMethodID(thread, "holdsLock", "(Ljava/lang/Object;)Z");
    message_held.push_back(env->CallStaticBooleanMethod(thread, holds, java_bridge().monitor) == JNI_TRUE);
    return 1;
}

template <typename Native>
Native registered(const char* class_name, const char* method) {
    const char* current = nullptr;
    for (const java_native_class_row& row : java_native_class_table()) {
        if (row.class_name) current = row.class_name;
        if (std::strcmp(current, class_name) != 0) continue;
        for (const JNINativeMethod& each : row.methods) {
            if (std::strcmp(each.name, method) == 0) return reinterpret_cast<Native>(each.fnPtr);
        }
    }
    ADD_FAILURE() << method;
    return nullptr;
}

// A text argument that memory cannot hold fails the call with the out-of-memory message: the field keeps its value,
// and Java is not told that it was put.
TEST_F(JavaNativesTest, ATextThatCannotBeHeldFailsTheCall) {
    open_first_field_form();
    start();
    ASSERT_EQ(sm_n_putfield("first", "kept"), 0);
    const jstring name = java_string_from_text(env(), "first");
    const jstring text = java_string_from_text(env(), "lost");
    using Putfield = jint(JNICALL*)(JNIEnv*, jclass, jstring, jstring);
    using Dtofield = jint(JNICALL*)(JNIEnv*, jclass, jstring, jdouble, jstring);
    using PeerPutfield = jint(JNICALL*)(JNIEnv*, jobject, jint, jstring);
    const auto putfield = registered<Putfield>("com.corvane.jni.CFunctions", "sm_n_putfield");
    const auto dtofield = registered<Dtofield>("com.corvane.jni.CFunctions", "sm_n_dtofield");
    const auto peer_putfield = registered<PeerPutfield>("com.corvane.jni.Field", "putfield");
    const jobject peer = java_peer_of(env(), sm_prop_id_widget(sm_prop_id_screen_num(0), "first"));
    ASSERT_NE(peer, nullptr);
    messages.clear();
    {
        const StarvedStrings starved;
        EXPECT_EQ(putfield(env(), nullptr, name, text), -1);
        EXPECT_EQ(dtofield(env(), nullptr, name, 2.5, text), -1);
        EXPECT_EQ(peer_putfield(env(), peer, 1, text), -1);
    }
    EXPECT_STREQ(sm_n_fptr("first"), "kept");
    EXPECT_THAT(messages, testing::Contains(HasSubstr(sm_msg_get(SM_MALLOC))));
    // The text is made outside the monitor, but the message that it could not be is shown inside it.
    install_single_hook(HookKind::message, hook_row("note_message_hold", note_message_hold));
    {
        const StarvedStrings starved;
        EXPECT_EQ(putfield(env(), nullptr, name, text), -1);
        EXPECT_EQ(peer_putfield(env(), peer, 1, text), -1);
    }
    EXPECT_THAT(message_held, testing::ElementsAre(true, true));
}

// A trace whose record of a result cannot be held loses that record, not the result: the native's outcome is its
// function's, and the out-of-memory message is shown, holding the monitor.
TEST_F(JavaNativesTest, ATraceOfAResultThatRunsOutOfMemoryLeavesTheResult) {
    open_first_field_form();
    start();
    using Putfield = jint(JNICALL*)(JNIEnv*, jclass, jstring, jstring);
    using Fptr = jstring(JNICALL*)(JNIEnv*, jclass, jstring);
    using PeerPutfield = jint(JNICALL*)(JNIEnv*, jobject, jint, jstring);
    using PeerGetfield = jstring(JNICALL*)(JNIEnv*, jobject, jint);
    const auto putfield = registered<Putfield>("com.corvane.jni.CFunctions", "sm_n_putfield");
    const auto fptr = registered<Fptr>("com.corvane.jni.CFunctions", "sm_n_fptr");
    const auto peer_putfield = registered<PeerPutfield>("com.corvane.jni.Field", "putfield");
    const auto peer_getfield = registered<PeerGetfield>("com.corvane.jni.Field", "getfield");
    const jobject peer = java_peer_of(env(), sm_prop_id_widget(sm_prop_id_screen_num(0), "first"));
    ASSERT_NE(peer, nullptr);
    const jstring name = java_string_from_text(env(), "first");
    install_single_hook(HookKind::message, hook_row("note_message_hold", note_message_hold));
    trace_hook = [](int event_class, int sub_event, const void*, int) -> int {
        if (event_class == static_cast<int>(TraceClass::java) && sub_event == static_cast<int>(JavaTrace::result)) {
            throw std::bad_alloc();
        }
        return 0;
    };
    EXPECT_EQ(putfield(env(), nullptr, name, java_string_from_text(env(), "put")), 0);
    EXPECT_STREQ(sm_n_fptr("first"), "put");
    EXPECT_EQ(java_string_to_std(env(), fptr(env(), nullptr, name)), "put");
    EXPECT_EQ(peer_putfield(env(), peer, 1, java_string_from_text(env(), "by peer")), 0);
    EXPECT_EQ(java_string_to_std(env(), peer_getfield(env(), peer, 1)), "by peer");
    trace_hook = nullptr;
    EXPECT_STREQ(sm_n_fptr("first"), "by peer");
    EXPECT_THAT(message_held, testing::ElementsAre(true, true, true, true));
}

// sm_cancel ends the process; without the Windows shell there is no sm_filetypes. Those that wait get keys.
TEST_F(JavaNativesTest, EveryNativeTakingATextFailsOnNullWithoutACrash) {
    open_first_field_form();
    start();
    for (int i = 0; i < 50; ++i) terminal.press(EXIT);
    const std::string called =
        call("kovtest/NullCaller", "callAll", "(Ljava/lang/String;)Ljava/lang/String;", "sm_cancel,sm_filetypes");
    EXPECT_THAT(called, HasSubstr("sm_n_putfield"));
    EXPECT_THAT(called, Not(HasSubstr("threw")));
}

}  // namespace
}  // namespace kov::test
