// The walks over a screen's tree of table views, and the navigation properties that answer from them.
#include "tm/tree.h"

#include <kov/properties.h>

#include "objects/ids.h"
#include "objects/properties.h"
#include "tm/tm_test.h"

namespace kov::test {
namespace {

// A root with children "first" (its links say "N" to parent first) and "second", a child of "first" reached
// through a link without a type, and a sequential grandchild under "second".
std::string tree_screen(int extra_depth = 0) {
    std::string toml;
    int line = 0;
    const auto add_view = [&](const std::string& name) {
        toml += "[[field]]\nname = \"" + name + "_f\"\nline = " + std::to_string(line++) +
                "\ncolumn = 0\nlength = 2\n[[table_view]]\nname = \"" + name + "\"\nmembers = [\"" + name + "_f\"]\n";
    };
    const auto add_link = [&](const std::string& parent, const std::string& child, const std::string& more) {
        toml += "[[field]]\nname = \"" + parent + "_" + child +
                "\"\ntype = \"link\"\nline = " + std::to_string(line++) + "\ncolumn = 10\nlength = 1\nparent = \"" +
                parent + "\"\nchild = \"" + child + "\"\n" + more;
    };
    for (const char* name : {"root", "first", "second", "loose", "deep"}) add_view(name);
    add_link("root", "first", "link_type = \"PV_LNK_SERVER\"\ninsert_order = false\n");
    add_link("root", "second", "link_type = \"PV_LNK_SERVER\"\n");
    add_link("first", "loose", "");
    add_link("second", "deep", "link_type = \"PV_LNK_SEQUENTIAL\"\n");
    std::string parent = "deep";
    for (int level = 0; level < extra_depth; ++level) {
        const std::string child = "d" + std::to_string(level);
        add_view(child);
        add_link(parent, child, "");
        parent = child;
    }
    return toml;
}

std::string names(const TvWalkList& list) {
    std::string text;
    for (const tv_walk_node& node : list.nodes()) {
        text += (text.empty() ? "" : " ") + node.name + ":" + std::to_string(node.depth);
    }
    return text;
}

using TreeTest = TmTest;

TEST_F(TreeTest, EachWalkOrdersTheTreeItsOwnWay) {
    open_screen(tree_screen());
    TvWalkList list;
    ASSERT_EQ(tv_walk_by_order(list, "root", nullptr, WalkOrder::insert_order), 0);
    EXPECT_EQ(names(list), "first:1 loose:2 root:0 second:1 deep:2");
    ASSERT_EQ(tv_walk_by_order(list, "root", nullptr, WalkOrder::delete_order), 0);
    EXPECT_EQ(names(list), "root:0 first:1 loose:2 second:1 deep:2");
    // A link without a type leads into no server view, but the walk of heads goes through it.
    ASSERT_EQ(tv_walk_server_view_members(list, "root", nullptr), 0);
    EXPECT_EQ(names(list), "root:0 first:1 second:1");
    ASSERT_EQ(tv_walk_server_views(list, "root", nullptr), 0);
    EXPECT_EQ(names(list), "root:0 deep:1");
    // A name that is no table view ends its branch quietly.
    ASSERT_EQ(tv_walk_server_views(list, "nothing", nullptr), 0);
    EXPECT_EQ(list.size(), 0u);

    const tv_walk_node* node = nullptr;
    ASSERT_EQ(tv_walk_server_view_members(list, "root", nullptr), 0);
    EXPECT_EQ(list.depth(), -1);
    node = list.step();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->name, "root");
    list.step();
    list.step();
    EXPECT_EQ(list.depth(), 1);
    EXPECT_EQ(list.step(), nullptr);
}

TEST_F(TreeTest, TooDeepATreeFailsEveryWalk) {
    open_screen(tree_screen(79));  // deep is at level 2: 81 levels below the root
    TvWalkList list;
    EXPECT_EQ(tv_walk_by_order(list, "root", nullptr, WalkOrder::update_order), DM_MAX_DEPTH);
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(tv_walk_server_views(list, "root", nullptr), DM_MAX_DEPTH);
    EXPECT_EQ(tv_walk_server_view_members(list, "root", nullptr), 0);  // it stops at the first link without a type
    EXPECT_EQ(tv_walk_by_order(list, "second", nullptr, WalkOrder::update_order), 0);
}

TEST_F(TreeTest, NavigationPropertiesNeedARecordAndWalkOneStepPerOccurrence) {
    open_screen(tree_screen());
    const int root = obj_id_of(*tv_object_find("root"));
    EXPECT_EQ(sm_prop_get_int(root, PR_NUM_TVS_BELOW), PR_E_ERROR);
    EXPECT_EQ(sm_prop_get_int(root, PR_NUM_SORTS), 0);

    start("t root");
    for (const char* name : {"root", "first", "second", "loose", "deep"})
        sm_tm_curinfo_store(TM_TV_NAME_CREATE, name, 0);
    EXPECT_EQ(sm_prop_get_int(root, PR_NUM_TVS_BELOW), 4);
    const char* const expected[] = {"root", "first", "second", "deep"};
    for (int n = 1; n <= 4; ++n) {
        const int id = sm_prop_get_m_int(root, PR_TV_BELOW, n);
        EXPECT_EQ(obj_from_id(id), tv_object_find(expected[n - 1])) << n;
    }
    sm_prop_get_m_int(root, PR_TV_BELOW, 5);
    EXPECT_EQ(sm_prop_error(), PR_E_INDEX);
    // Back to the start: the walk begins again.
    EXPECT_EQ(obj_from_id(sm_prop_get_m_int(root, PR_TV_BELOW, 1)), tv_object_find("root"));

    EXPECT_EQ(sm_prop_get_int(root, PR_NUM_SV_FIELDS), 3);
    EXPECT_EQ(sm_prop_get_int(root, PR_NUM_SVS_BELOW), 2);
    EXPECT_EQ(obj_from_id(sm_prop_get_m_int(root, PR_FIELD_BELOW, 4)), &field_named("deep_f"));
    EXPECT_EQ(obj_from_id(sm_prop_get_int(root, PR_SV)), tv_object_find("root"));
    EXPECT_EQ(sm_prop_set_int(root, PR_SV, 0), PR_E_READ_ONLY);
    // The application answers for the current transaction's root.
    EXPECT_EQ(sm_prop_get_int(PR_APPLICATION, PR_NUM_TVS_BELOW), 4);
    EXPECT_EQ(prop_num_items({root, PR_TV_BELOW}), 4);
    EXPECT_EQ(prop_num_items({root, PR_BI_STATUS}), 0);
}

TEST_F(TreeTest, KeySourcesAreWidgetsOrConstants) {
    open_screen(orders_screen);
    tm_item_set(*tv_object_find("orders"), DM_PKEY, "branch", 1);
    tm_item_set(field_named("orders_link"), DM_RELATIONS, "'ACME' branch join", 1);
    const int orders = obj_id_of(*tv_object_find("orders"));
    start("t");
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "cust", 0);
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "orders", 0);
    sm_tm_set_cur_link(link_find("orders_link"));
    EXPECT_EQ(sm_prop_get_int(orders, PR_NUM_KEY_COLUMNS), PR_E_NO_KEYSTRUCT);
    tv_current_record()->select_mode = SelectMode::update;
    ASSERT_EQ(sm_bi_initialize(), 0) << sm_tm_pinquire(TM_MSG_TEXT);
    EXPECT_EQ(sm_prop_get_int(orders, PR_NUM_KEY_COLUMNS), 2);
    EXPECT_EQ(obj_from_id(sm_prop_get_m_int(orders, PR_KEY_FIELD, 1)), &field_named("order_no"));
    EXPECT_EQ(sm_prop_get_m_int(orders, PR_KEY_FIELD, 2), 0);
    EXPECT_STREQ(sm_prop_get_m_str(orders, PR_KEY_CONSTANT, 2), "'ACME'");
    EXPECT_EQ(sm_prop_get_m_str(orders, PR_KEY_CONSTANT, 1), nullptr);  // an empty text
    EXPECT_EQ(sm_prop_error(), 0);
    EXPECT_EQ(obj_from_id(sm_prop_get_int(orders, PR_PARENT_LINK)), &field_named("orders_link"));
    EXPECT_EQ(obj_from_id(sm_prop_get_int(orders, PR_PARENT)), tv_object_find("cust"));
}

}  // namespace
}  // namespace kov::test

namespace kov::test {
namespace {

TEST_F(TreeTest, ClearingASelectionEmptiesTheSelectMembersOfTheServerView) {
    open_screen(orders_screen);
    for (int row = 1; row <= 3; ++row) {
        sm_i_putfield("order_no", row, "1");
        sm_i_putfield("product", row, "p");
        sm_i_putfield("price", row, "9");
    }
    tm_item_set(field_named("price"), DM_INSELECT, "Y");
    start("t");
    sm_tm_curinfo_store(TM_SV_NAME_CREATE, "orders", 0);
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "orders", 0);
    EXPECT_EQ(tm_clear_select_members(2), 0);
    char text[16];
    sm_i_getfield(text, "order_no", 2);
    EXPECT_STREQ(text, "");
    sm_i_getfield(text, "price", 2);
    EXPECT_STREQ(text, "");
    sm_i_getfield(text, "product", 3);
    EXPECT_STREQ(text, "p");
    EXPECT_EQ(tm_clear_select_members(-1), 0);
    sm_i_getfield(text, "product", 3);
    EXPECT_STREQ(text, "");
}

}  // namespace
}  // namespace kov::test
