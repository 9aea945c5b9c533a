// Memory running out while a setting of the mail system object is stored.
#include <gtest/gtest.h>

#include <string>

#include <kov/mail.h>
#include <kov/properties.h>

#include "com/mail/mail_object.h"
#include "objects/properties.h"
#include "screen/dialogue/screen_manager.h"
#include "support/allocation/failing_allocator.h"
#include "support/session_test.h"

namespace kov {
namespace {

const bool mail_registered = (rt_add_area_lifecycle(mail_startup, mail_shutdown), true);

using MailMemory = test::SessionTest;

// Whichever allocation of the exported setter fails, the setting fails and keeps its old text; where the setting's own
// copy fails, it answers PR_E_MALLOC and the system object says so.
TEST_F(MailMemory, ATextSettingThatRunsOutOfMemoryKeepsTheOldTextAndSaysSo) {
    ASSERT_TRUE(mail_registered);
    ASSERT_EQ(prop_store({PR_MAIL_SYSTEM, PR_MAIL_SERVER}, PropValue(std::string("old.example"))), 0);
    const std::string server(200, 's');
    bool said_so = false;
    for (long nth = 1;; ++nth) {
        test::fail_allocation(nth);
        const int result = sm_prop_set_str(PR_MAIL_SYSTEM, PR_MAIL_SERVER, server.c_str());
        if (test::stop_failing_allocations() == 0) {
            EXPECT_EQ(result, 0);
            break;
        }
        EXPECT_LT(result, 0) << nth;
        EXPECT_EQ(prop_fetch_str({PR_MAIL_SYSTEM, PR_MAIL_SERVER}), "old.example") << nth;
        if (prop_fetch_str({PR_MAIL_SYSTEM, PR_MAIL_MAPI_WHERE_FAILED}) != "malloc failed") continue;
        EXPECT_EQ(result, PR_E_MALLOC) << nth;
        said_so = true;
    }
    EXPECT_TRUE(said_so);
    EXPECT_EQ(prop_fetch_str({PR_MAIL_SYSTEM, PR_MAIL_SERVER}), server);
}

}  // namespace
}  // namespace kov
