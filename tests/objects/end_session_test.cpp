#include "screen/properties/end_session.h"

#include <kov/properties.h>

#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

TEST_F(SessionTest, TheApplicationDecidesWhetherTheSessionMayEnd) {
    open_screen("lines = 2\ncolumns = 9\nkpl = '''\nproc decide(w, l)\nreturn w + l\n'''");
    EXPECT_EQ(app_query_end_session(0, 0), 1);
    sm_prop_set("@app()", PR_QUERYENDSESSION, "decide", PR_ENDSESSION_FUNC, "decide", 0);
    EXPECT_EQ(app_query_end_session(0, 0), 0);
    EXPECT_EQ(app_query_end_session(0, 1), 1);
    EXPECT_EQ(app_end_session(1, 4), 5);
}

}  // namespace
}  // namespace kov::test
