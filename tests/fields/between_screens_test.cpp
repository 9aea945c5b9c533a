#include <gmock/gmock.h>

#include <kov/bundle.h>
#include <kov/fields.h>
#include <kov/inquire.h>
#include <kov/ldb.h>
#include <kov/messages.h>
#include <kov/screens.h>

#include "fields/bundles.h"
#include "fields/reference.h"
#include "runtime/setup/setup.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

std::vector<std::string> texts(std::string_view name) { return ref_get_all_texts(*ref_resolve(name)); }

constexpr std::string_view form = R"(
    field = [
      {name = "who", line = 0, column = 0, length = 12, text = "initial"},
      {name = "item", line = 1, column = 0, length = 4, elements = 2, max_occurrences = 9},
      {name = "pair", line = 3, column = 0, length = 4, elements = 2},
      {name = "size", type = "radio_button", line = 5, column = 0, length = 8, elements = 2, text = ["S", "L"]},
    ]
    group = [{name = "sizes", members = ["size"]}]
)";

class LocalDataBlocks : public SessionTest {
protected:
    LocalDataBlocks() {
        define_screen("block", R"(field = [
            {name = "who", line = 0, column = 0, length = 8},
            {name = "item", line = 1, column = 0, length = 4, max_occurrences = 9},
            {name = "sizes", line = 2, column = 0, length = 2},
            {name = "only_here", line = 3, column = 0, length = 4, text = "42"},
        ])");
        set_string_option(SO_LDBNAME, "block");
        EXPECT_EQ(sm_ldb_init(), 0);
        EXPECT_EQ(current_screen, nullptr);
        open_form(form);
    }
};

TEST_F(LocalDataBlocks, ValuesTravelToAWindowAndBack) {
    EXPECT_STREQ(sm_n_fptr("who"), "initial");
    EXPECT_EQ(sm_n_intval("only_here"), 42);
    sm_n_putfield("who", "Ann");
    sm_i_putfield("item", 3, "c");
    sm_select("sizes", 2);

    open_window(form);
    EXPECT_STREQ(sm_n_fptr("who"), "Ann");
    EXPECT_THAT(texts("item"), ElementsAre("", "", "c"));
    EXPECT_EQ(sm_isselected("size", 2), 1);
    sm_n_putfield("who", "");
    sm_i_doccur("item", 1, 2);
    sm_select("sizes", 1);

    sm_close_window();
    EXPECT_STREQ(sm_n_fptr("who"), "");
    EXPECT_THAT(texts("item"), ElementsAre("c"));
    EXPECT_EQ(sm_isselected("size", 1), 1);
}

TEST_F(LocalDataBlocks, AShorterEntryDoesNotCutTheFieldItCameFrom) {
    sm_n_putfield("who", "Bartholomew");
    open_window(R"(field = [{line = 0, column = 0, length = 1}])");
    EXPECT_STREQ(sm_n_fptr("who"), "Bartholo");
    sm_close_window();
    EXPECT_STREQ(sm_n_fptr("who"), "Bartholomew");
}

TEST_F(LocalDataBlocks, AnEntryFunctionSeesAndChangesTheSharedValue) {
    sm_n_putfield("who", "Ann");
    open_form("kpl = \"who = who ## 'a'\"\n" + std::string(form));
    EXPECT_STREQ(sm_n_fptr("who"), "Anna");
    EXPECT_STREQ(sm_n_fptr("who@@block"), "Anna");
}

TEST_F(LocalDataBlocks, StatesDecideWhatABlockTakesPartIn) {
    EXPECT_EQ(sm_ldb_state_set("block", LDB_ACTIVE, 1), 1);
    EXPECT_EQ(sm_ldb_state_set("block", LDB_READ_ONLY, 1), 0);
    EXPECT_EQ(sm_n_putfield("only_here", "1"), -1);
    EXPECT_EQ(sm_n_putfield("who", "Ann"), 0);
    EXPECT_STREQ(sm_n_fptr("who@@*"), "");

    const int second = sm_ldb_load("block");
    EXPECT_EQ(sm_ldb_get_inactive(), second);
    EXPECT_EQ(sm_ldb_next_handle(second), sm_ldb_get_active());
    EXPECT_EQ(sm_n_ldb_h_putfield("who", second, "Bob"), 0);
    EXPECT_EQ(sm_h_ldb_n_fld_get(0, second, "who"), 0);
    EXPECT_STREQ(sm_n_fptr("who"), "Bob");

    EXPECT_EQ(sm_ldb_push(), 1);
    EXPECT_EQ(sm_n_fptr("only_here"), nullptr);
    EXPECT_EQ(sm_ldb_pop(), 0);
    EXPECT_EQ(sm_dd_able(0), 1);
    EXPECT_EQ(sm_n_fptr("only_here"), nullptr);
    sm_dd_able(1);

    EXPECT_EQ(sm_ldb_unload("block"), 0);
    EXPECT_EQ(sm_ldb_h_unload(second), -1);
    EXPECT_EQ(sm_n_putfield("who", "unlinked"), 0);
    EXPECT_EQ(sm_ldb_load("missing"), -1);
}

class Bundles : public SessionTest {
protected:
    Bundles() {
        open_form(form);
        for (int occurrence = 0; const char* text : {"a", "b", "c"}) sm_i_putfield("item", ++occurrence, text);
    }
};

TEST_F(Bundles, ArraysAndValuesTravelToAnotherScreen) {
    ASSERT_EQ(sm_send("data item, item[2..3]"), 0);
    ASSERT_EQ(sm_send("append data 'skipped', 'n' ## (1 + 2)"), 0);
    open_form(form);
    sm_i_putfield("item", 7, "old");

    ASSERT_EQ(sm_receive("keep data item, pair, , who"), 0);
    EXPECT_THAT(texts("item"), ElementsAre("a", "b", "c"));
    EXPECT_THAT(texts("pair"), ElementsAre("b", "c"));
    EXPECT_STREQ(sm_n_fptr("who"), "n3");

    ASSERT_EQ(sm_receive("item 2 data item[4]"), 0);
    EXPECT_THAT(texts("item"), ElementsAre("a", "b", "c", "b", "c"));
    EXPECT_EQ(sm_receive("data who"), SM_NO_BUNDLE);
}

TEST_F(Bundles, AStatementWithAnErrorChangesNothing) {
    ASSERT_EQ(sm_send("bundle 'b' data 'x', 'y'"), 0);
    EXPECT_EQ(sm_send("bundle 'b' data 'z', nobody"), SM_FNUM);
    EXPECT_EQ(sm_send("bundle 'b' 'z'"), SM_SYNTAX);
    EXPECT_EQ(sm_receive("bundle 'b' data who, nobody"), SM_FNUM);
    EXPECT_EQ(sm_receive("bundle 'b' item 3 data who"), SM_BUNDLE_ITEM);
    EXPECT_STREQ(sm_n_fptr("who"), "initial");
    EXPECT_STREQ(sm_get_bundle_data("b", 2, 1), "y");
}

TEST_F(Bundles, ABuiltBundleIsTakenRowByRow) {
    sm_create_bundle("rows");
    sm_append_bundle_item("rows");
    for (const char* text : {"1", "2", "3"}) sm_append_bundle_data("rows", 1, text);
    EXPECT_EQ(sm_append_bundle_data("rows", 2, "x"), -1);
    EXPECT_STREQ(sm_get_next_bundle_name(nullptr), "rows");

    ASSERT_EQ(bnd_receive_text("bundle \"rows\" data pair", true).message, 0);
    EXPECT_EQ(bnd_receive_next("rows"), 2);
    EXPECT_EQ(bnd_receive_next("rows"), 1);
    EXPECT_THAT(texts("pair"), ElementsAre("3"));
    EXPECT_EQ(bnd_receive_next("rows"), 0);
    sm_free_bundle("rows");
    EXPECT_EQ(bnd_receive_next("rows"), -1);
    EXPECT_EQ(bnd_last_error(), SM_NO_BUNDLE);
}

TEST_F(SessionTest, AGlobalTextOutlivesTheCallersCopy) {
    sm_pset(P_SUBMENU_MARK, std::string(40, '>').c_str());
    EXPECT_EQ(sm_pset(P_SUBMENU_MARK, "+"), std::string(40, '>'));
    EXPECT_EQ(sm_pset(-1, "x"), nullptr);
    EXPECT_THAT(messages, IsEmpty());
}

}  // namespace
}  // namespace kov::test
