// The opcodes of drop-downs and list boxes, asked of fields that have no control.
#include <gtest/gtest.h>

#include "mswin/context.h"
#include "px/fields/field.h"
#include "px/opcodes.h"
#include "widgets/controls/controls.h"

namespace kov {
namespace {

class ControlOpcodes : public testing::Test {
protected:
    static void SetUpTestSuite() {
        wc_install_combo_boxes();
        wc_install_list_boxes();
    }

    static int send(unsigned code, int argument, void* data) { return mw_handlers().run(code, argument, data); }
};

TEST_F(ControlOpcodes, ADropDownWithoutAControlIsNoObject) {
    px_field_rec field;
    for (const unsigned code : {PX_OP_COMBO_DROP_DOWN.code, PX_OP_COMBO_SELECT.code}) {
        EXPECT_EQ(send(code, 1, &field), px_no_object) << std::hex << code;
        EXPECT_EQ(send(code, 0, nullptr), px_no_object) << std::hex << code;
    }
}

TEST_F(ControlOpcodes, AListWithoutAControlHasNoSelection) {
    px_field_rec field;
    ListSelection selection{.field = &field, .occurrences = {3}, .anchor = 3};
    EXPECT_EQ(send(PX_OP_LIST_GET_SELECTION.code, 0, &selection), px_ok);
    EXPECT_TRUE(selection.occurrences.empty());
    EXPECT_EQ(selection.anchor, 0);
}

}  // namespace
}  // namespace kov
