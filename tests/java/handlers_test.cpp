#include <gmock/gmock.h>

#include <atomic>
#include <new>
#include <string>
#include <vector>

#include <kov/cursor.h>
#include <kov/fields.h>
#include <kov/keys.h>
#include <kov/messages.h>
#include <kov/options.h>
#include <kov/screens.h>

#include "java_fixture.h"
#include "kpl/calc/value.h"
#include "kpl/trace/java_events.h"
#include "objects/ids.h"
#include "objects/item_list.h"
#include "objects/middleware_hooks.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "support/screens.h"
#include "support/scripted_mouse.h"

namespace kov::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

constexpr const char* form = R"(
java_tag = "kovtest.KeyProbe"

[[field]]
name = "first"
type = "single_line_text"
line = 0
column = 0
length = 10
java_tag = "kovtest.Refuser"

[[field]]
name = "button"
type = "push_button"
line = 1
column = 0
text = "Go"
java_tag = "kovtest.ButtonFiller"

[[field]]
name = "target"
line = 2
column = 0
length = 30
)";

// A field `name` at the start of `line`, `length` characters long.
std::string line_field(const std::string& name, int line, int length) {
    return "\n[[field]]\nname = \"" + name + "\"\nline = " + std::to_string(line) +
           "\ncolumn = 0\nlength = " + std::to_string(length) + "\n";
}

// A text "first" at the top and a push button "Go" under it whose handler is `tag`; `more` adds fields after them.
std::string text_then_button(int length, const std::string& tag, const std::string& more = "") {
    return R"(
[[field]]
name = "first"
type = "single_line_text"
line = 0
column = 0
length = )" +
           std::to_string(length) +
           R"(

[[field]]
name = "button"
type = "push_button"
line = 1
column = 0
text = "Go"
java_tag = ")" +
           tag + "\"\n" + more;
}

class JavaHandlerTest : public JavaTest {
protected:
    struct Traced {
        int sub_event;
        std::string name;
    };

    static int record_trace(int event_class, int sub_event, const void* data, int) {
        if (event_class != static_cast<int>(TraceClass::java)) return 0;
        if (sub_event == static_cast<int>(JavaTrace::handler_start)) {
            traced.push_back({sub_event, static_cast<const JavaHandlerTrace*>(data)->event_name});
        } else if (sub_event == static_cast<int>(JavaTrace::handler_end)) {
            traced.push_back({sub_event, static_cast<const char*>(data)});
        }
        return 0;
    }

    static inline std::vector<Traced> traced;

    // The form of the handler whose threads write the fields "first" (five characters would cut their values) and
    // "second", with the bridge started.
    void open_workers_form() {
        open_form(
            text_then_button(5, "kovtest.Workers", line_field("first_value", 2, 20) + line_field("second", 3, 20)));
        sm_n_putfield("first_value", "");
        java_start_hook();
    }
};

TEST_F(JavaHandlerTest, ButtonEntryFillsAnotherFieldThroughItsHandlerWhichIsKept) {
    trace_hook = record_trace;
    traced.clear();
    open_form(form);
    ASSERT_NE(java_hook_slot, nullptr) << "the first event of a tagged object starts the bridge";
    terminal.type("fine").press(TAB).then([] { EXPECT_STREQ(sm_n_fptr("target"), "handler 1 entry 1"); });
    terminal.press({BACK, TAB}).then([] { EXPECT_STREQ(sm_n_fptr("target"), "handler 1 entry 2"); });
    terminal.press(EXIT);
    EXPECT_EQ(sm_input(IN_DATA), EXIT);
    trace_hook = nullptr;
    EXPECT_THAT(events(), HasSubstr("screen entry"));
    EXPECT_THAT(events(), HasSubstr("validate fine|entry 1"));
    EXPECT_THAT(messages, IsEmpty());
    // Each delivered event has one start and one end, of the same name.
    ASSERT_FALSE(traced.empty());
    ASSERT_EQ(traced.size() % 2, 0u);
    for (std::size_t i = 0; i < traced.size(); i += 2) {
        EXPECT_EQ(traced[i].sub_event, static_cast<int>(JavaTrace::handler_start));
        EXPECT_EQ(traced[i + 1].sub_event, static_cast<int>(JavaTrace::handler_end));
        EXPECT_EQ(traced[i].name, traced[i + 1].name);
    }
}

// A component of the bridge may discard the loader and the class tag factory; the next event of a tagged object makes
// them again and reaches the handler it had. A factory that can no longer be made stops the bridge, and the
// application goes on without its handlers.
TEST_F(JavaHandlerTest, ALoaderDiscardedByAComponentIsMadeAgainByTheNextEvent) {
    open_form(form);
    terminal.type("fine").press(TAB).then([] { EXPECT_STREQ(sm_n_fptr("target"), "handler 1 entry 1"); });
    terminal.press(BACK).then([] {
        EXPECT_EQ(java_hook_slot(java_op_discard_loader), 0);
        EXPECT_EQ(java_bridge().loader, nullptr);
    });
    terminal.press(TAB).then([] {
        EXPECT_STREQ(sm_n_fptr("target"), "handler 1 entry 2");
        EXPECT_NE(java_bridge().factory, nullptr);
    });
    terminal.press(BACK).then([] {
        java_hook_slot(java_op_discard_loader);
        EXPECT_EQ(java_hook_slot(java_op_vm_start), 0);
        EXPECT_NE(java_bridge().loader, nullptr);
        java_hook_slot(java_op_discard_loader);
        set_string_option(SO_JAVAFACTORY, "kovtest.Probe");
    });
    terminal.press(TAB).then([] {
        EXPECT_STREQ(sm_n_fptr("target"), "handler 1 entry 2");
        EXPECT_EQ(java_hook_slot, nullptr);
    });
    terminal.press(EXIT);
    EXPECT_EQ(sm_input(IN_DATA), EXIT);
    set_string_option(SO_JAVAFACTORY, "");
    // The bridge is not started again: a process makes one VM.
    EXPECT_THAT(messages, ElementsAre(AllOf(HasSubstr("kovtest.Probe"), HasSubstr("FactoryInterface")),
                                      sm_msg_get(SM_JAVA_NO_VM)));
    EXPECT_EQ(output_of("call note('going on')"), "going on");
}

// The start of the VM's side that an event makes, and the factory asked for a handler, run the application's Java
// code, which may close the screen: the event then has no object, and no handler is kept or called.
TEST_F(JavaHandlerTest, AnEventWhoseHandlersLookupClosesItsScreenCallsNoHandler) {
    open_form(form);
    const auto closed_at_its_entry = [](screen_rec& window) {
        const ObjectId id = obj_id_of(window);
        call_void("kovtest/Probe", "clear");
        EXPECT_EQ(java_hook_slot(static_cast<int>(JavaEvent::screen_entry), &window, 0), 0);
        EXPECT_EQ(obj_from_id(id), nullptr);
        EXPECT_THAT(events(), HasSubstr("closing 0"));
        EXPECT_THAT(events(), testing::Not(HasSubstr("screen entry " + std::to_string(id))));
    };
    screen_rec& started = open_window("java_tag = \"kovtest.KeyProbe\"\n" + line_field("only", 0, 5));
    java_hook_slot(java_op_discard_loader);
    set_string_option(SO_JAVAFACTORY, "kovtest.ClosingFactory");
    closed_at_its_entry(started);
    set_string_option(SO_JAVAFACTORY, "");
    ASSERT_NE(java_bridge().factory, nullptr);

    screen_rec& asked = open_window(line_field("only", 0, 5), "asked");
    scr_item_set_text(asked.items, ItemCode::java_tag, "kovtest.KeyProbe!");
    closed_at_its_entry(asked);
}

// A handler's end that the trace cannot record leaves the handler's answer: the accepted text is left for the
// button, whose entry handler runs. The trace runs short only once the screen is open: an open in which memory ran out
// fails whole.
TEST_F(JavaHandlerTest, AnEndThatTheTraceCannotHoldKeepsTheHandlersAnswer) {
    open_form(form);
    trace_hook = [](int event_class, int sub_event, const void*, int) -> int {
        if (event_class == static_cast<int>(TraceClass::java) &&
            sub_event == static_cast<int>(JavaTrace::handler_end)) {
            throw std::bad_alloc();
        }
        return 0;
    };
    terminal.type("fine").press(TAB).then([] { EXPECT_STREQ(sm_n_fptr("target"), "handler 1 entry 1"); });
    terminal.press(EXIT);
    EXPECT_EQ(sm_input(IN_DATA), EXIT);
    trace_hook = nullptr;
    EXPECT_THAT(events(), HasSubstr("validate fine|entry 1"));
    EXPECT_THAT(messages, testing::Contains(HasSubstr(sm_msg_get(SM_MALLOC))));
}

TEST_F(JavaHandlerTest, PressingAButtonActivatesIt) {
    open_form(form);
    terminal.type("fine").press({TAB, ACTIVATE, EXIT});
    sm_input(IN_DATA);
    EXPECT_THAT(events(), HasSubstr("activate 1"));
}

TEST_F(JavaHandlerTest, DoubleClickingATextReachesItsHandlerWithTheOccurrence) {
    options[MB_LINES_PROT] = 0;
    open_form(form);
    ScriptedMouse mouse{terminal};
    mouse.double_click(0, 1);
    terminal.press(EXIT);
    sm_input(IN_DATA);
    EXPECT_THAT(events(), HasSubstr("double click 1"));
}

TEST_F(JavaHandlerTest, RefusingValidationKeepsTheCursorAndAThrowingOneRefuses) {
    open_form(form);
    terminal.type("bad").press(TAB).then([] { EXPECT_EQ(sm_getcurno(), 1); });
    terminal.press({BKSP, BKSP, BKSP}).type("throw").press(TAB).then([] { EXPECT_EQ(sm_getcurno(), 1); });
    terminal.press(EXIT);
    sm_input(IN_DATA);
    EXPECT_THAT(messages, testing::Contains(HasSubstr("validation failed on purpose")));
    EXPECT_THAT(events(), AllOf(HasSubstr("validate bad"), HasSubstr("validate throw")));
}

TEST_F(JavaHandlerTest, ScreenKeysReachTheScreenHandler) {
    open_form(form);
    terminal.press({PF1, EXIT});
    sm_input(IN_DATA);
    EXPECT_THAT(events(), HasSubstr("key " + std::to_string(PF1)));
}

TEST_F(JavaHandlerTest, ThrowingHandlerIsShownAndTheApplicationGoesOn) {
    open_form(text_then_button(10, "kovtest.Thrower"));
    java_start_hook();
    terminal.press({TAB, BACK, EXIT});
    EXPECT_EQ(sm_input(IN_DATA), EXIT);
    EXPECT_THAT(messages, testing::Contains(HasSubstr("handler failed on purpose")));
    EXPECT_EQ(output_of("call note('going on')"), "going on");
}

TEST_F(JavaHandlerTest, GridEventsGetTheGridTheFieldAndTheOccurrence) {
    open_form(R"(
[[field]]
name = "first"
type = "single_line_text"
line = 0
column = 0
length = 5

[[field]]
name = "cell"
type = "single_line_text"
length = 5
max_occurrences = 3

[[box]]
name = "grid"
type = "grid"
line = 2
column = 0
lines = 6
columns = 20
members = ["cell"]
java_tag = "kovtest.GridProbe"
)");
    java_start_hook();
    const int grid = sm_prop_id_widget(sm_prop_id_screen_num(0), "grid");
    const int cell = sm_prop_id_widget(sm_prop_id_screen_num(0), "cell");
    terminal.press({TAB, EXIT});
    sm_input(IN_DATA);
    const std::string expected = std::to_string(grid) + " " + std::to_string(cell) + " 1";
    EXPECT_THAT(events(), HasSubstr("entry " + expected));
    EXPECT_THAT(events(), HasSubstr("row " + expected));
}

TEST_F(JavaHandlerTest, ThrowingGridValidationRefusesTheScreen) {
    open_form(R"(
[[field]]
name = "cell"
type = "single_line_text"
length = 5
max_occurrences = 3

[[box]]
name = "grid"
type = "grid"
line = 1
column = 0
lines = 6
columns = 20
members = ["cell"]
java_tag = "kovtest.GridThrower"
)");
    java_start_hook();
    ASSERT_EQ(sm_i_putfield("cell", 1, "x"), 0);
    EXPECT_NE(sm_s_val(), 0);
    EXPECT_THAT(events(), HasSubstr("grid validate 1"));
    EXPECT_THAT(messages, testing::Contains(HasSubstr("grid validation failed on purpose")));
}

TEST_F(JavaHandlerTest, GroupSelectsThroughItsPeerAndItsAnswerIsNotTaken) {
    open_form(R"(
[[field]]
name = "choice"
type = "radio_button"
line = 0
column = 0
text = ["a", "b", "c"]
elements = 3

[[field]]
name = "other"
type = "single_line_text"
line = 4
column = 0
length = 5

[[group]]
name = "choices"
members = ["choice"]
java_tag = "kovtest.GroupSelector"
)");
    java_start_hook();
    terminal.press({EXIT});
    sm_input(IN_DATA);
    EXPECT_THAT(events(), HasSubstr("selected true of 1"));
    EXPECT_EQ(sm_isselected("choices", 2), 1);
}

TEST_F(JavaHandlerTest, HandlerRunsStatementsOnAKdbDatabaseAndReadsFields) {
    open_form(text_then_button(5, "kovtest.Database", line_field("name", 2, 20)));
    java_start_hook();
    terminal.press({TAB, EXIT});
    sm_input(IN_DATA);
    EXPECT_THAT(events(), HasSubstr("000000000 nut 1"));
}

TEST_F(JavaHandlerTest, TwoThreadsOfAHandlerEachReadTheirOwnValues) {
    open_workers_form();
    terminal.press({TAB, EXIT});
    sm_input(IN_DATA);
    EXPECT_THAT(events(), HasSubstr("mismatches 0"));
}

// The trace hook is the run-time's own and serves one caller at a time: natives of several threads trace their
// calls and results one after the other.
TEST_F(JavaHandlerTest, NativesOfTwoThreadsTraceOneAtATime) {
    open_workers_form();
    static std::atomic<int> inside;
    static std::atomic<int> overlaps;
    static std::atomic<int> calls;
    inside = overlaps = calls = 0;
    trace_hook = [](int event_class, int sub_event, const void*, int) {
        const bool native =
            sub_event == static_cast<int>(JavaTrace::call) || sub_event == static_cast<int>(JavaTrace::result);
        if (event_class != static_cast<int>(TraceClass::java) || !native) return 0;
        if (inside.fetch_add(1) != 0) ++overlaps;
        ++calls;
        // Long enough for another thread to come in, were it let.
        for (int spin = 0; spin < 200; ++spin) inside.load();
        inside.fetch_sub(1);
        return 0;
    };
    terminal.press({TAB, EXIT});
    sm_input(IN_DATA);
    trace_hook = nullptr;
    EXPECT_THAT(events(), HasSubstr("mismatches 0"));
    EXPECT_GE(calls.load(), 4 * 10000);
    EXPECT_EQ(overlaps.load(), 0);
}

TEST_F(JavaHandlerTest, TabCardGetsItsCardAndTabEvents) {
    open_form(R"(
[[field]]
type = "tab_card"
name = "one"
text = "One"
java_tag = "kovtest.CardProbe"

[[field]]
type = "tab_card"
name = "two"
text = "Two"

[[field]]
name = "on_one"
type = "single_line_text"
line = 3
column = 3
length = 5
card = "one"

[[box]]
type = "tab_control"
name = "tabs"
line = 1
column = 1
lines = 8
columns = 30
members = ["one", "two"]
)");
    java_start_hook();
    const std::string card = std::to_string(sm_prop_id_widget(sm_prop_id_screen_num(0), "one"));
    terminal.press({BACK, TAB, EXIT});
    sm_input(IN_DATA);
    EXPECT_THAT(events(), HasSubstr("card entry " + card));
    EXPECT_THAT(events(), HasSubstr("tab entry " + card));

    // Moving off a card does not validate it; asking for it reaches cardValidate.
    EXPECT_THAT(events(), testing::Not(HasSubstr("validate " + card)));
    EXPECT_EQ(sm_n_fval("one"), 0);
    EXPECT_THAT(events(), HasSubstr("validate " + card));
}

TEST_F(JavaHandlerTest, TagThatNamesNoHandlerOfTheKindIsReported) {
    open_form(R"(
[[field]]
name = "first"
type = "single_line_text"
line = 0
column = 0
length = 10
java_tag = "kovtest.Probe"
)");
    java_start_hook();
    messages.clear();
    terminal.press(EXIT);
    sm_input(IN_DATA);
    EXPECT_THAT(messages, testing::Contains(AllOf(HasSubstr("getTextHandler"), HasSubstr("kovtest.Probe"))));
}

TEST_F(JavaHandlerTest, ScreenMethodsServeATransactionMonitorOrAMiddlewareLayer) {
    static std::vector<int> requests;
    requests.clear();
    open_form(form);
    ASSERT_NE(java_hook_slot, nullptr);
    screen_rec* screen = current_screen;
    calc_value_rec value = calc_value_rec::of_string("");
    // Without either component nothing is called.
    EXPECT_EQ(java_hook_slot(java_op_screen_method, screen, "greet", &value), 0);

    xa_hook = [](XaRequest request, int, void*) {
        requests.push_back(static_cast<int>(request));
        return 0;
    };
    EXPECT_EQ(java_hook_slot(java_op_screen_method, screen, "greet", &value), 1);
    EXPECT_EQ(value.text, "hello " + std::to_string(obj_id_of(*screen)) + " with services");
    EXPECT_EQ(java_hook_slot(java_op_screen_method, screen, "absent", &value), 0);
    xa_hook = nullptr;

    middleware_hook = [](MiddlewareRequest, void*) { return 0; };
    calc_value_rec number = calc_value_rec::of_integer(0);
    EXPECT_EQ(java_hook_slot(java_op_screen_method, screen, "count", &number), 1);
    EXPECT_EQ(number.integer, 5);
    middleware_hook = nullptr;
    EXPECT_THAT(messages, IsEmpty());
}

TEST_F(JavaHandlerTest, ComponentsOutsideAreOfferedTheLoaderAndTheServiceRecord) {
    static std::vector<int> requests;
    requests.clear();
    xa_hook = [](XaRequest request, int, void*) {
        requests.push_back(static_cast<int>(request));
        return 0;
    };
    middleware_hook = [](MiddlewareRequest request, void*) {
        requests.push_back(static_cast<int>(request));
        return 0;
    };
    start();
    xa_hook = nullptr;
    middleware_hook = nullptr;
    EXPECT_THAT(requests, testing::ElementsAre(35, 130, 21));
}

}  // namespace
}  // namespace kov::test
