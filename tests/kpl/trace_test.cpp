#include <kov/cursor.h>
#include <kov/keys.h>
#include <kov/screens.h>

#include "fields/at_variables.h"
#include "kpl/kpl_test.h"
#include "kpl/trace/java_events.h"
#include "kpl/trace/messenger.h"
#include "kpl/trace/passwords.h"
#include "kpl/trace/trace_hook.h"
#include "kpl/variable.h"
#include "objects/application.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "support/screens.h"

namespace kov::test {
namespace {

using testing::HasSubstr;
using testing::Not;

class TraceTest : public KplTest {
protected:
    // A file without its heading, and without the time that each event begins with.
    static std::string events_in(std::string_view path) {
        const std::string text = replace_all(read_file(path).value_or(""), "\r", "");
        std::string events;
        for (std::size_t start = text.find("\n\n") + 2; start < text.size();) {
            const std::string line = text.substr(start, text.find('\n', start) + 1 - start);
            events += line.substr(is_digit(line.front()) ? sizeof "00:00:00" : 0);
            start += line.size();
        }
        return events;
    }
};

TEST_F(TraceTest, Options) {
    const std::pair<const char*, int> cases[] = {
        {" ", SM_MISSARGS},
        {"nonone", SM_VERB_UNKNOWN},
        {"nodump", SM_VERB_UNKNOWN},
        {"everythinggg", SM_VERB_UNKNOWN},
        {"kpl,key", SM_FORMAT},
        {"frames 3", SM_EQUALS},
        {"frames=10x", SM_NUMBER},
        {"frames=99999999999", SM_MALLOC},
        {"dump", SM_NUMBER},
        {"frames=1 dump", SM_NOT_LOADED},
        {"dumpfile='a", SM_QUOTE},
        {"dumpfile='a'b", SM_SYNTAX},
        {"tracefile=no/such", SM_NOFILE},
        {"frames=0 NO kpl core none", 0},
    };
    for (const auto& [options, result] : cases) EXPECT_EQ(sm_trace(options), result) << options;
}

TEST_F(TraceTest, RecorderIsInTheSlotOnlyWhileNeeded) {
    const TraceHook debugger = [](int, int, const void* text, int) {
        note(static_cast<const char*>(text));
        return 0;
    };
    trace_hook = debugger;
    sm_trace("cstr tracefile=log");
    EXPECT_EQ(trace_hook, debugger);
    sm_trace("trace frames=1 notrace");
    trace(ControlStringTrace::start, "seen");
    tool_modes = ToolMode::editor;
    trace(ControlStringTrace::start, "hidden");
    sm_trace("frames=0");
    EXPECT_EQ(std::exchange(trace_hook, nullptr), debugger);
    EXPECT_EQ(notes, "seen");
    EXPECT_EQ(events_in("log"), "ctrl string start  seen\n");
}

TEST_F(TraceTest, ShowsCalls) {
    ASSERT_EQ(sm_trace("kpl function parms trace tracefile = 'a log'"), 0);
    run("call f(1 +   1)\nproc f(a)\nreturn sm_toupper(a)");
    EXPECT_EQ(events_in("a log"), R"(file KPL info      test
KPL proc start     test
KPL                line 1  call f(1 + 1)
file KPL info      test
KPL proc start     f(a)
  parms            ("2")
KPL                line 2  deref a
KPL                line 3  return sm_toupper(a)
proc start         prototyped  sm_toupper
proc end           prototyped  sm_toupper  returned 2
KPL proc end       f(a)
KPL proc end       test
)");
}

TEST_F(TraceTest, ShowsNumbersPassedFromAnExpression) {
    ASSERT_EQ(sm_trace("kpl function parms trace tracefile = 'a log'"), 0);
    run("vars r\nr = f(2 * 3, 'x') + 1\nproc f(a, b)\nreturn a");
    EXPECT_THAT(events_in("a log"), testing::HasSubstr("  parms            (\"6\", \"x\")\n"));
    run("vars r\nr = f(g(2 * 4), g(-1) + 1)\nproc f(a, b)\nreturn a\nproc g(n)\nreturn n");
    EXPECT_THAT(events_in("a log"), testing::HasSubstr("  parms            (\"8\", \"0\")\n"));
}

TEST_F(TraceTest, ShowsScreensAndKeysButNoSecrets) {
    ASSERT_EQ(sm_trace("screen field key dbi function parms trace tracefile=log"), 0);
    install_single_hook(HookKind::key_change, hook_row(
                                                  "watch", +[](int key) { return key; }));
    open_screen(R"(field = [{name = "user", line = 0, column = 0, length = 5},
                            {name = "pin", line = 1, column = 0, length = 5, password_field = true}])",
                "login");
    terminal.type("a ").press(TAB).type("~").press(XMIT);
    sm_input(IN_AUTO);
    run("call note(pin)");
    trace_database(StatementTrace::start, "connect  USER me PASSWORD 'a b' x");
    trace_database(StatementTrace::end);

    const std::string events = events_in("log");
    for (const char* line :
         {"screen entry       login\n", "field entry        form login  user\n", "getkey             a\n",
          "getkey             \" \"\n", "getkey             TAB\n", "getkey             *\n",
          "  parms            (97)\n", "DB end             connect USER me PASSWORD **** x\n"}) {
        EXPECT_THAT(events, HasSubstr(line));
    }
    for (const char* secret : {"~", "126"}) EXPECT_THAT(events, Not(HasSubstr(secret)));
}

TEST(Passwords, AreMasked) {
    EXPECT_EQ(mask_passwords("Password\t\"x\\\" y\" z"), "Password\t**** z");
    EXPECT_EQ(mask_passwords("'UID=me;PWD={a;b};X=1' password = pw"), "'UID=me;PWD=****;X=1' password = ****");
    EXPECT_EQ(mask_passwords("pwd my_password x password"), "pwd my_password x password");
}

TEST_F(TraceTest, DumpHoldsTheNewestEventsAndWhatIsOpen) {
    ASSERT_EQ(sm_trace("field cstr dumpfile=dump"), 0);
    open_screen("", "base");
    const screen_rec& window = open_window("field = [{name = 'a', line = 0, column = 0, length = 5, elements = 2}]");
    const ScreenHandle handle = window.handle;
    trace(ControlStringTrace::start, "^running");
    trace(FieldTrace::entry, *window.element(1), 1);
    trace(FieldTrace::exit, *window.element(2), 2);
    ASSERT_EQ(sm_trace("nofield frames=2 frames=9"), 0);
    sm_close_window();
    open_window("", "top");

    ASSERT_EQ(sm_trace("dump"), 0);
    EXPECT_EQ(events_in("dump"), format_text("Form stack (top form first)\n\nform top\nform base\n\n"
                                             "Event stack (newest last)\n\nctrl string start  ^running\n\n"
                                             "Event trace (newest last)\n\nfield entry        form #%d  a  occ 1\n"
                                             "field exit         form #%d  a  occ 2\n\n",
                                             handle, handle));
}

TEST_F(TraceTest, JavaCalls) {
    ASSERT_EQ(sm_trace("java trace tracefile=log"), 0);
    const std::string long_text(50, 'x');
    const java_trace_arg_rec values[] = {{.function_name = "f", .text = long_text.c_str(), .type = JavaTraceType::text},
                                         {.real = 2, .type = JavaTraceType::real}};
    trace_event(TraceClass::java, JavaTrace::call, values, 2);
    trace_event(TraceClass::java, JavaTrace::result, &values[1]);
    EXPECT_EQ(events_in("log"), "Java entry         f(\"" + long_text.substr(0, 37) +
                                    "...\", 2.)\n"
                                    "Java return        f returned 2.\n");
}

TEST_F(TraceTest, Messenger) {
    EXPECT_EQ(sm_trace("cstr trace websocket=default"), 0);
    EXPECT_THAT(messages,
                testing::ElementsAre("Failed to create java object for: com.corvane.websocket.DebugMessenger"));
    EXPECT_EQ(trace_hook, nullptr);

    const ScopedValue java(java_create_hook, [](const char*) { return 5; });
    const ScopedValue calls(java_call_hook, [](const char* text) {
        note(text);
        trace(ControlStringTrace::end);
    });
    Flags<AppFlag> in_web = application().flags;
    in_web.set(AppFlag::in_web);
    const ScopedValue web(application().flags, in_web);
    ref_register_at_variable("@cgi_http_cookie", 80, 1, [](kpl_var_rec* cookies) {
        cookies->set_text(1, "WebSocketURL=ws:%22; JSESSIONID=%27%22");
    });
    sm_trace("websocket=ws://host");
    trace(ControlStringTrace::start, "'");
    EXPECT_THAT(notes, testing::StartsWith(
                           R"(5, "setUrl", "ws\:\"" 5, 'sendTraceMessage(String)', '{"channelId" : "\'\\\"", )"));
    EXPECT_THAT(notes, testing::EndsWith(R"(ctrl string start  \'\\n"}')"));
}

}  // namespace
}  // namespace kov::test
