#include "screen/properties/end_session.h"

#include <kov/properties.h>

#include "objects/application.h"
#include "runtime/scope_guard.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

// The application object outlives the screen manager, so the test gives back the settings it found.
TEST_F(SessionTest, TheApplicationDecidesWhetherTheSessionMayEnd) {
    const ScopedValue query(application().query_end_session, "");
    const ScopedValue end(application().end_session_function, "");
    open_screen("lines = 2\ncolumns = 9\nkpl = '''\nproc decide(w, l)\nreturn w + l\n'''");
    EXPECT_EQ(app_query_end_session(0, 0), 1);
    sm_prop_set("@app()", PR_QUERYENDSESSION, "decide", PR_ENDSESSION_FUNC, "decide", 0);
    EXPECT_EQ(app_query_end_session(0, 0), 0);
    EXPECT_EQ(app_query_end_session(0, 1), 1);
    EXPECT_EQ(app_end_session(1, 4), 5);
}

}  // namespace
}  // namespace kov::test
