#include <gmock/gmock.h>

#include <cstdarg>
#include <string>
#include <vector>

#include <kov/keys.h>

#include "java/bridge.h"
#include "java_fixture.h"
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
    open_form(R"(
[[field]]
name = "first"
line = 0
column = 0
length = 10
)");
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
    open_form(R"(
[[field]]
name = "first"
line = 0
column = 0
length = 100
)");
    start();
    for (const std::string& text : {std::string("x"), std::string("caf\xe9"), std::string(62, 'a') + "\xe9",
                                    std::string(63, 'b') + "\xe9", std::string(99, 'c') + "\xe9"}) {
        EXPECT_EQ(call("kovtest/Peers", "strings", "(Ljava/lang/String;)Ljava/lang/String;", text.c_str()), "0 " + text)
            << text.size();
    }
}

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
