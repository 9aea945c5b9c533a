#include <gtest/gtest.h>

#include "support/windows/kovrun_test.h"

namespace kov::test {
namespace {

using ApplicationLibrary = KovrunTest;

TEST_F(ApplicationLibrary, IsLoadedFromKplAndCallsBack) {
    ASSERT_TRUE(CopyFileA(KOV_TEST_LIBRARY, "scaling.dll", TRUE));
    start(R"toml(
        entry_function = "on_entry"
        kpl = '''
        proc on_entry
            call sm_slib_load("scaling.dll")
            call sm_slib_install("scale_field(s,i)", 1, 0)
            call scale_field("quantity", 6)
        '''
        [[field]]
        name = "quantity"
        length = 5
        text = "7"
    )toml");
    EXPECT_TRUE(frame_title_becomes("42"));
}

}  // namespace
}  // namespace kov::test
