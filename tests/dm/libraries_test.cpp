#include "dm/dm_test.h"
#include "dm/libraries/loader.h"
#include "runtime/setup/setup.h"
#include "runtime/text.h"

namespace kov::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

class LibraryTest : public DmTest {
protected:
    // "@" stands for the folder of the test libraries.
    static void load(std::string_view ini) {
        ScratchDirectory::write(cfg_ini_file_name(), replace_all(ini, "@", KOV_TEST_LIBRARY_DIR));
        dm_dll_load_all();
    }
};

TEST_F(LibraryTest, ADriverLibraryAnswersStatements) {
    load(
        "[databases]\ninstalled = one\tsample\ndefault = sample\n"
        "[dbms one]\ndriver = never loaded\n"
        "[dbms sample]\ncase = DM_FORCE_TO_UPPER_CASE\nargs = hello\n"
        "driver = $ZAVOZI/../tests/dm/sample_driver.dll\nmodel = @/sample_driver.dll\n");
    EXPECT_THAT(messages, testing::IsEmpty());
    EXPECT_EQ(
        output_of(
            "vars GREETING\ndbms declare s connection\nsql select it\ncall note(GREETING)\ncall note(dm_smp1(4))"),
        "hello 5");
    expect_codes({{"begin", DM_NOTSUPPORTED}, {"sql drop that", DM_PARSE_ERROR}});
    EXPECT_THAT(last_message(), AllOf(HasSubstr("engine sample"), HasSubstr("77      that")));
}

TEST_F(LibraryTest, EachFailureIsShownAndPassedOver) {
    load(
        "[databases]\ninstalled = missing outdated badcase refusing nodriver\ndefault = missing\n"
        "[dbms missing]\ndriver = $ZAVOZIX/none.dll\n"
        "[dbms outdated]\ndriver = @/outdated_driver.dll\n"
        "[dbms badcase]\ncase = sideways\ndriver = @/sample_driver.dll\n"
        "[dbms refusing]\ndriver = @/sample_driver.dll\n");
    EXPECT_THAT(messages, ElementsAre(AllOf(HasSubstr("$ZAVOZIX/none.dll"), HasSubstr("%NLoadLibrary = ")),
                                      HasSubstr("outdated_driver.dll was made"),
                                      msg_format(SM_DLL_OPTION_ERR, "dbms badcase", "case"),
                                      format_text("%s %s", sm_msg_get(DM_INIT_ERROR), sm_msg_get(DM_ARGS_NEEDED)),
                                      format_text("%s: missing", sm_msg_get(DM_NODATABASE))));
    EXPECT_EQ(dm_engines().size(), 1);
    EXPECT_STREQ(dm_cursor_engine(""), "one");
}

}  // namespace
}  // namespace kov::test
