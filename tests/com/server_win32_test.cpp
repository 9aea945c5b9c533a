// The engine against our own test objects: type information, arrays, out arguments, events and failures.
#include <kov/com.h>
#include <kov/object_interface.h>
#include <kov/properties.h>

#include "com/result.h"
#include "engine_fixture_win32.h"
#include "fields/globals.h"
#include "mswin/pictures/picture.h"
#include "objects/com_hook.h"
#include "support/paths.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::StartsWith;

constexpr const char* object_clsid = "{6D60354E-AFC2-4FF8-AC5E-0F16794E6B44}";

class ObjectTest : public ServerTest {
protected:
    ObjectTest() {
        EXPECT_EQ(startup_, 0);
        object_ = sm_com_obj_create("KovTest.Object");
        EXPECT_GT(object_, 0);
    }

    // Runs KPL with the object in the variable o.
    std::string kpl(const std::string& source) {
        return output_of("vars o = " + std::to_string(object_) + "\n" + source);
    }

    int object_ = 0;
};

TEST_F(ObjectTest, ClassesAreFoundByProgIdDisplayNameAndClassId) {
    const int by_display_name = sm_com_obj_create(display_name);
    EXPECT_GT(by_display_name, 0);
    EXPECT_GT(sm_c_com_obj_create(object_clsid), 0);
    EXPECT_STREQ(sm_com_get_property(by_display_name, "LiveCount"), "3");
    EXPECT_EQ(sm_com_obj_create("Kovrun Test"), -4);
    EXPECT_EQ(sm_com_result(), com_regdb_e_classnotreg);
}

TEST_F(ObjectTest, PathsDeleteOnlyTheInterfacesTheyMade) {
    EXPECT_EQ(sm_com_set_property(object_, "Child.Child.Name", "grandchild"), 0);
    const int interfaces = ids_of(ObjectKind::dispatch_interface);
    EXPECT_STREQ(sm_com_get_property(object_, "Child.Child.Name"), "grandchild");
    EXPECT_EQ(ids_of(ObjectKind::dispatch_interface), interfaces);

    // The same object twice is one id, which a path through it leaves alone.
    const std::string child = sm_com_get_property(object_, "Child");
    EXPECT_EQ(sm_com_get_property(object_, "Child"), child);
    EXPECT_STREQ(sm_com_get_property(object_, "Child.Child.Name"), "grandchild");
    EXPECT_STREQ(sm_com_get_property(std::stoi(child), "Child.Name"), "grandchild");

    // A property with arguments, read and written through a path.
    EXPECT_EQ(sm_com_set_property(object_, "Child.Item(3)", "three"), 0);
    EXPECT_STREQ(sm_com_get_property(std::stoi(child), "Item(3)"), "three");
}

// A property may answer another dispatch interface of its object, one that gives the object's own when asked for
// IDispatch: its id calls that interface, and stays the same.
TEST_F(ObjectTest, AnotherDispatchInterfaceThatCameBackIsCalledAsItIs) {
    const std::string facet = sm_com_get_property(object_, "Facet");
    EXPECT_STREQ(sm_com_call((facet + ", \"Describe\", 5").c_str()), "facet 2:5");
    EXPECT_EQ(sm_com_get_property(object_, "Facet"), facet);
    EXPECT_STREQ(sm_com_call((std::to_string(object_) + ", \"Describe\", 5").c_str()), "2:5");
}

// Another dispatch interface asked for by its id, as the object's type library describes it, is called as itself.
TEST_F(ObjectTest, AnotherDispatchInterfaceAskedForByItsIdIsCalledAsItself) {
    const char* facet_iid = "{ACA92F4B-1E56-4E24-841D-A82F187D56BA}";
    const int facet = sm_com_get_dispatch(object_, facet_iid);
    ASSERT_GT(facet, 0);
    EXPECT_STREQ(sm_com_call((std::to_string(facet) + ", \"Describe\", 5").c_str()), "facet 2:5");
    EXPECT_EQ(sm_com_get_dispatch(object_, facet_iid), facet);
    EXPECT_EQ(sm_com_get_property(object_, "Facet"), std::to_string(facet));
    // An interface that is no dispatch interface stands for the object's own.
    const int dispatch = sm_com_get_dispatch(object_, "{00020400-0000-0000-C000-000000000046}");
    EXPECT_EQ(sm_com_get_dispatch(object_, "{B196B283-BAB4-101A-B69C-00AA00341D07}"), dispatch);
}

TEST_F(ObjectTest, ValuesKeepTheirTypesAndWidths) {
    EXPECT_EQ(kpl(R"k(call note(sm_com_call(o, "Describe", 32767))
call note(sm_com_call(o, "Describe", 32768))
call note(sm_com_call(o, "Describe", -32768))
call note(sm_com_call(o, "Describe", 1.0))
call note(sm_com_call(o, "Describe", "@i4(12)"))
call note(sm_com_call(o, "Describe", "@foo(12)"))
call note(sm_com_call(o, "Wide", 1099511627776))
call note(sm_com_call(o, "Unsigned", 4000000000))
call note(sm_com_call(o, "Flag", 0) ## sm_com_call(o, "NextDay", "2026-12-29"))
call note(sm_com_call(o, "Describe", @bytearray("AB")))
)k"),
              "2:32767 3:32768 3:-32768 5:1 3:12 8:@foo(12) 1099511627776 4000000000 "
              "-112/30/2026 8209[2]:65,66");
    // Without type information a typed text stays text.
    EXPECT_EQ(kpl(R"k(vars u = sm_com_get_property(o, "Untyped")
call note(sm_com_call(u, "Describe", "@i4(12)")))k"),
              "8:@i4(12)");
}

TEST_F(ObjectTest, ArraysGoByReferenceAndComeBackChanged) {
    EXPECT_EQ(kpl(R"k(vars a[5] = {"x", "y", "z"}, u, n
u = sm_com_get_property(o, "Untyped")
call note(sm_com_call(u, "Describe", a) ## " " ## sm_com_call(u, "Describe", a[2]))
n = sm_com_call(u, "Fill", a)
call note(n ## a[1] ## a[2] ## a[3] ## a[4])
n = sm_com_call(o, "FillArray", a)
call note(n ## a[1] ## a[5])
)k"),
              "8200[3]:x,y,z 8:y 4x!y!z!new 5x!!new");
    EXPECT_EQ(kpl(R"k(vars b[4] = {"1", "2", "3"}
call note(sm_com_call(o, "DoubleAll", b) ## " " ## b[1] ## b[2] ## b[3])
call note(sm_com_call(o, "Append", b) ## " " ## b[1] ## b[4])
)k"),
              "12 246 4 2added");
}

TEST_F(ObjectTest, AVariableGoesByReferenceToAnInVariant) {
    // Describe declares its one parameter [in] VARIANT, which takes what an undeclared one would; it tells a value
    // by reference with a "&".
    EXPECT_EQ(kpl(R"k(vars a[5] = {"x", "y", "z"}, s = "text"
call note(sm_com_call(o, "Describe", s))
call note(sm_com_call(o, "Describe", a[2]))
call note(sm_com_call(o, "Describe", a))
call note(sm_com_call(o, "Describe", "s"))
)k"),
              "&8:text &8:y &8200[3]:x,y,z 8:s");
}

TEST_F(ObjectTest, OutParametersAreWrittenBack) {
    EXPECT_EQ(kpl(R"k(vars n, s, v = "before"
call note(sm_com_call(o, "OutParams", n, s, v) ## n ## " " ## s ## " " ## v))k"),
              "42 answer before changed");
}

TEST_F(ObjectTest, TypedArraysAreBuiltColumnByColumn) {
    EXPECT_EQ(kpl(R"k(vars a[5] = {1, 2, 3, 4, 5}, b[5] = {6, 7, 8, 9}, c[6] = {10, 11, 12, 13, 14, 15}, r
r = sm_com_set_property(o, "Shape", "@array2_of_BSTR(a, b, c)")
call note(r ## " " ## sm_com_get_property(o, "Shape"))
r = sm_com_set_property(o, "Shape", "@array1_of_I4(a)")
call note(sm_com_get_property(o, "Shape"))
r = sm_com_set_property(o, "Shape", "@array1_of_VARIANT((VT_I2) 7)")
call note(sm_com_get_property(o, "Shape"))
)k"),
              "0 8200[5x3]:1,2,3,4,5;6,7,8,9,;10,11,12,13,14 8195[5]:1,2,3,4,5 8204[1]:7");
    messages.clear();
    EXPECT_EQ(sm_com_set_property(object_, "Shape", "@array1_of_I4(a, b)"), -1);
    EXPECT_EQ(sm_com_result(), com_e_invalidarg);
}

TEST_F(ObjectTest, APictureIsMeasuredByTheServer) {
    com_picture_bitmap_hook = [](const char* name, int width, int height) -> void* {
        return mw_picture_to_bitmap(name, {width, height}).release();
    };
    const std::string flag = source_dir() + "/tests/fuzz/seeds/picture/flag.png";
    const int picture = sm_com_load_picture(flag.c_str(), 0, 0);
    ASSERT_GT(picture, 0);
    const int scaled = sm_com_load_picture(flag.c_str(), 14, 20);
    EXPECT_EQ(kpl("call note(sm_com_call(o, 'Measure', @obj(" + std::to_string(picture) + ")) ## ' ' ## " +
                  "sm_com_call(o, 'Measure', @obj(" + std::to_string(scaled) + ")))"),
              "7x5 14x20");
    // An id held as a number names the object too.
    EXPECT_EQ(kpl("vars p = " + std::to_string(scaled) + "\ncall note(sm_com_call(o, 'Measure', p) ## ' ' ## " +
                  "sm_com_call(o, 'Measure', " + std::to_string(picture) + "))"),
              "14x20 7x5");
    sm_com_delete_id(picture);
    EXPECT_EQ(sm_com_load_picture("no-such-picture.png", 0, 0), -4);
    EXPECT_EQ(sm_com_result(), com_disp_e_paramnotfound);
    com_picture_bitmap_hook = nullptr;
}

TEST_F(ObjectTest, FailuresReachTheErrorFunctionWithTheirEscapedText) {
    EXPECT_EQ(kpl(R"k(proc failed
parms code hex text
call note(code ## " " ## hex ## " " ## text)
return
)k"
                  "\n"),
              "");
    const std::string failing = std::to_string(object_) + ", \"Fail\", 'bad `x`: y'";
    sm_com_onerror("failed");
    notes.clear();
    EXPECT_EQ(sm_com_call(failing.c_str()), nullptr);
    EXPECT_EQ(sm_com_result(), static_cast<int>(0x80040201));
    EXPECT_EQ(std::string(sm_com_result_msg()), "bad `x`: y");
    EXPECT_EQ(notes, "-2147220991 0x80040201 bad `x`: y");

    // Without an error function the object error handler hears of it, and without one the user, once.
    sm_com_onerror(nullptr);
    sm_obj_onerror("failed");
    notes.clear();
    EXPECT_EQ(sm_com_call(failing.c_str()), nullptr);
    EXPECT_EQ(notes, "2 -2147220991 bad `x`: y");
    sm_obj_onerror(nullptr);
    messages.clear();
    EXPECT_EQ(sm_com_call(failing.c_str()), nullptr);
    EXPECT_THAT(messages, ElementsAre(HasSubstr("bad `x`: y")));
    editor_test_mode = 1;
    EXPECT_EQ(sm_com_call(failing.c_str()), nullptr);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_STREQ(sm_com_get_property(object_, "LiveCount"), "1");
}

TEST_F(ObjectTest, EventsCallTheirHandlersWithTheirArguments) {
    EXPECT_EQ(kpl(R"k(vars r
r = sm_com_set_handler(o, "Ping", "pinged")
r = sm_com_set_handler(o, "change", "changing")
r = sm_com_set_handler(o, "Hand", "handed")
call sm_com_call(o, "Fire", 5, "a\:b")
call sm_com_call(o, "FireChange", 3, "q")
call note(sm_com_get_property(o, "Changed"))
call sm_com_call(o, "FireChange", 4, "again")
call note(sm_com_get_property(o, "Changed"))
call sm_com_call(o, "FireObject")
call note(sm_com_receive_args("x") ## sm_com_receive_args(""))
proc pinged
parms n s
vars x, y
receive_args (x, y)
call note(n ## s ## x ## y ## sm_com_receive_args("{y}") ## y)
return
proc changing
parms n s
vars x, y
call note(sm_com_receive_args("x, y") ## x ## y)
if x == 3
  call note(sm_com_return_args("10, 'back'"))
else
  return_args (x + 1, y ## "!")
call note(sm_receive_args("y") ## y)
return
proc handed
parms p
vars q
call note(p > 0)
call note(sm_com_receive_args("q") ## (q > 0))
return
)k"),
              "5a:b5a:b15 13q 1 010 10 back 14again 05 5 again! 1 11 01");
    EXPECT_EQ(sm_com_set_handler(object_, "NoSuchEvent", "pinged"), -1);
    EXPECT_EQ(sm_com_result(), com_disp_e_membernotfound);
}

TEST_F(ObjectTest, AnEventArrayOfAnotherElementTypeIsReceivedConvertedElementByElement) {
    // Counts declares an array of long and is given an array of strings; in the handler's call text it is empty.
    EXPECT_EQ(kpl(R"k(vars r
r = sm_com_set_handler(o, "Counts", "counted")
call sm_com_call(o, "FireCounts", "4", "56")
call sm_com_call(o, "FireCounts", "7", "x")
proc counted
parms given
vars n[2]
call note("[" ## given ## "] " ## sm_com_receive_args("n") ## " " ## n[1] ## "," ## n[2])
return
)k"),
              "[] 1 4,56 [] 0 ,");
}

// Kind declares an enumeration and is given an object: it is received as the object's interface id.
TEST_F(ObjectTest, AnObjectGivenForAnEnumerationIsReceivedAsItsInterfaceId) {
    EXPECT_EQ(kpl(R"k(vars r
r = sm_com_set_handler(o, "Kind", "kind")
call sm_com_call(o, "FireKind")
proc kind
parms given
vars k
call note(sm_com_receive_args("k") ## " " ## (k == given) ## (k == sm_com_get_property(o, "Child")))
return
)k"),
              "1 11");
}

// Rows gives its handler the object's own array of "a", "b" and "c", counting from 1, and asks for a number of texts
// back: they go into that same array, which takes their number and keeps its lower bound.
TEST_F(ObjectTest, AnArrayReturnedFromAnEventGoesIntoTheCallersOwnArray) {
    EXPECT_EQ(kpl(R"k(vars r
r = sm_com_set_handler(o, "Rows", "rows")
call note(sm_com_call(o, "FireRows", 2))
call note(sm_com_call(o, "FireRows", 3))
call note(sm_com_call(o, "FireRows", 4))
proc rows
parms wanted given
vars w, got[5], two[2] = {"x", "y"}, three[3] = {"p", "q", "r"}, four[4] = {"1", "2", "3", "4"}
call note(sm_com_receive_args("w, got") ## w ## got[1] ## got[2] ## got[3])
if w == 2
  call note(sm_com_return_args("two"))
if w == 3
  call note(sm_com_return_args("three"))
if w == 4
  call note(sm_com_return_args("four"))
return
)k"),
              "12abc 1 00000000 same 1:x,y 13abc 1 00000000 same 1:p,q,r 14abc 1 00000000 same 1:1,2,3,4");
    EXPECT_STREQ(sm_com_get_property(object_, "LiveCount"), "1");
}

// Ping has two parameters, both in.
TEST_F(ObjectTest, AReceivedListThatIsNotClosedSaysWhatIsWrong) {
    EXPECT_EQ(kpl(R"k(vars r
r = sm_com_set_handler(o, "Ping", "pinged")
call sm_com_call(o, "Fire", 5, "five")
proc pinged
vars x, y, z
call note(sm_com_receive_args("(x, y"))
call note(sm_com_receive_args("x, y, z"))
call note(sm_com_receive_args("{x, y"))
call note(sm_com_receive_args("x, y}"))
call note(sm_com_receive_args("x, y)"))
call note(sm_com_receive_args("({x, y}) z"))
call note(sm_com_receive_args("({x, y})") ## x ## y)
return
)k"),
              "32890 32872 32859 32860 32865 32872 15five");
}

TEST_F(ObjectTest, AnEventMayDestroyItsObjectAndFireAnother) {
    EXPECT_EQ(kpl(R"k(vars r, depth
r = sm_com_set_handler(o, "Ping", "pinged")
call sm_com_call(o, "Fire", 1, "outer")
call sm_com_call(o, "FireShort")
proc pinged
parms n s
vars x, y, mine
depth = depth + 1
call note(depth ## s ## sm_com_receive_args("x, y"))
mine = depth
if mine == 1
  call sm_com_call(o, "Fire", 2, "inner")
x = ""
if mine == 1
  call note("back" ## sm_com_receive_args("x, y") ## x ## y)
if depth == 3
  call note("destroyed" ## sm_com_obj_destroy(o, 1))
return
)k"),
              "1outer1 2inner1 back11outer 30 destroyed0");
    EXPECT_EQ(ids_of(ObjectKind::com_object), 0);
    EXPECT_EQ(live_in_server(), 0);
}

TEST_F(ObjectTest, EverythingIsReleasedAtShutDown) {
    EXPECT_GT(live_in_server(), 0);
    sm_com_get_property(object_, "Child.Child.Name");
    sm_com_get_property(object_, "Untyped");
    shut_down();
    EXPECT_EQ(live_in_server(), 0);
    EXPECT_EQ(ids_of(ObjectKind::com_object), 0);
    EXPECT_EQ(ids_of(ObjectKind::dispatch_interface), 0);
    // Nothing more is made through it, not even a picture.
    EXPECT_EQ(sm_com_load_picture("flag.png", 0, 0), -2);
}

TEST_F(ServerTest, TheObjectInterfaceRoutesToComAndStartsTheLocalServer) {
    ASSERT_EQ(startup_, 0);
    EXPECT_EQ(sm_prop_set_int(PR_APPLICATION, PR_CURRENT_COMPONENT_SYSTEM, 11), PR_E_ITEM_RANGE);
    ASSERT_EQ(sm_prop_set_int(PR_APPLICATION, PR_CURRENT_COMPONENT_SYSTEM, 2), 0);
    const int object = sm_obj_create("sm_obj_create  KovTest.Object");
    ASSERT_GT(object, 0);
    EXPECT_EQ(sm_obj_set_property(object, "Name", "routed"), 0);
    EXPECT_STREQ(sm_obj_get_property(object, "Name"), "routed");
    EXPECT_STREQ(sm_obj_call((std::to_string(object) + ", \"Describe\", 5").c_str()), "2:5");
    EXPECT_EQ(sm_receive_args("x"), -1);

    const int server = sm_obj_create_server("KovTest.Server");
    ASSERT_GT(server, 0);
    EXPECT_EQ(sm_obj_set_property(server, "Name", "far"), 0);
    const int running = sm_com_attach("KovTest.Server");
    ASSERT_GT(running, 0);
    EXPECT_STREQ(sm_com_get_property(running, "LiveCount"), "2");
    sm_com_call((std::to_string(running) + ", \"Quit\"").c_str());
    sm_com_delete_id(running);
    sm_com_delete_id(server);
}

using FakedBuildTest = ComTest;

TEST_F(FakedBuildTest, AnOlderOleBuildLeavesComOffAndEachFunctionFailsItsWay) {
    com_ole_build_version_hook = [] { return std::uint32_t{(23u << 16) | 638u}; };
    const HRESULT started = OleInitialize(nullptr);
    EXPECT_EQ(com_startup_hook(started), 2);
    EXPECT_FALSE(com_is_on());
    EXPECT_EQ(sm_com_obj_create("KovTest.Object"), -10);
    EXPECT_EQ(sm_c_com_obj_create(object_clsid), -10);
    EXPECT_EQ(sm_com_attach("KovTest.Object"), 0);
    EXPECT_EQ(sm_com_call("1, Name"), nullptr);
    EXPECT_EQ(sm_com_get_dispatch(1, "{00020400-0000-0000-C000-000000000046}"), 0);
    EXPECT_EQ(sm_com_load_picture("flag.png", 0, 0), -2);
    EXPECT_EQ(sm_com_result(), -1);
    com_ole_build_version_hook = [] { return std::uint32_t{(23u << 16) | 639u}; };
    EXPECT_EQ(com_startup_hook(started), 0);
    EXPECT_TRUE(com_is_on());
    com_request_rec request;
    com_request_hook(ComRequest::shut_down, request);
    com_ole_build_version_hook = nullptr;
    OleUninitialize();
}

}  // namespace
}  // namespace kov::test
