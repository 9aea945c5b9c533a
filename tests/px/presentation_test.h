#pragma once

#include <gmock/gmock.h>

#include <kov/cursor.h>
#include <kov/fields.h>
#include <kov/keys.h>
#include <kov/properties.h>

#include "px/fields/field.h"
#include "px/forms/sync.h"
#include "px/input/queue.h"
#include "support/presentation/recording_windows.h"
#include "support/screens.h"

namespace kov::test {

class PresentationTest : public testing::Test, public PresentationSession {
protected:
    static void type(std::string_view text) {
        for (const char c : text) px_inq_put(c);
    }

    // Lets the screen manager read what has been queued, and what the user then does.
    void work() {
        user.push_back([] { px_inq_put(PF12); });
        EXPECT_EQ(sm_input(IN_AUTO), PF12);
    }

    static px_field_rec& record(std::string_view name) { return px_array_of(field_named(name))->first(); }
    static std::string text_of(const char* name, int occurrence = 1) { return sm_i_fptr(name, occurrence); }
};

}  // namespace kov::test
