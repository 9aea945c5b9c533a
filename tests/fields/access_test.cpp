#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <kov/cursor.h>
#include <kov/fields.h>
#include <kov/memory.h>
#include <kov/messages.h>
#include <kov/properties.h>
#include <kov/screens.h>
#include <kov/scroll.h>

#include "fields/at_variables.h"
#include "fields/by_object_id.h"
#include "fields/colon_expansion.h"
#include "fields/put.h"
#include "fields/sync_groups.h"
#include "kpl/variable.h"
#include "menus/arrays/scroll_rec.h"
#include "runtime/display_hook.h"
#include "runtime/scope_guard.h"
#include "screen/windows/extension_hooks.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

std::vector<std::string> texts(std::string_view name) { return ref_get_all_texts(*ref_resolve(name)); }

// The expanded text, or the result when there is none.
std::string expand(std::string_view text, int occurrence = 0) {
    std::optional<std::string> out;
    const int result = ref_colon_expand(out, text, 0, occurrence);
    return out ? *out : "result " + std::to_string(result);
}

class Access : public SessionTest {
protected:
    Access() {
        open_form(R"(
            field = [
              {name = "who", line = 0, column = 0, length = 8, text = "Ann"},
              {name = "phone", line = 1, column = 0, length = 8, edit_mask = "999-9999"},
              {name = "price", line = 2, column = 0, length = 9, amount_format = "$#,##0.00", justification = "PV_RIGHT"},
              {name = "short", line = 3, column = 0, length = 4},
              {name = "maybe", line = 4, column = 0, length = 4, null_text = "none", convert_case = "PV_UPPER"},
              {name = "item", line = 5, column = 0, length = 6, elements = 2, max_occurrences = 50, text = ["a", "b", "c"]},
              {name = "qty", line = 5, column = 10, length = 3, elements = 2, max_occurrences = 50, text = ["1", "2", "3"]},
              {name = "fixed", line = 7, column = 0, length = 3, elements = 3, text = ["x", "y"]},
              {name = "notes", type = "multiline_text", line = 10, column = 0, length = 6, elements = 2, max_occurrences = 9, word_wrap = true},
              {name = "size", type = "radio_button", line = 12, column = 0, length = 8, elements = 3, text = ["S", "M", "L"]},
              {name = "extra", type = "check_box", line = 15, column = 0, length = 8, elements = 3, text = ["p", "q", "r"]},
            ]
            sync = [{members = ["item", "qty"]}]
            group = [{name = "sizes", members = ["size"]}, {name = "extras", members = ["extra"], choice = "any"}]
        )",
                  "orders");
    }
};

TEST_F(Access, TheFormsOfAFamilyMeetAtTheSameOccurrence) {
    const int item = sm_n_fldno("item");
    ASSERT_EQ(sm_i_putfield("item", 40, "far too long"), 0);
    EXPECT_STREQ(sm_o_fptr(item, 40), "far to");
    EXPECT_EQ(sm_n_num_occurs("item"), 40);
    EXPECT_EQ(sm_i_fldno("item", 40), 0);

    sm_ascroll(item, 39);
    EXPECT_STREQ(sm_e_fptr("item", 2), "far to");
    EXPECT_STREQ(sm_fptr(sm_i_fldno("item", 40)), "far to");
    EXPECT_STREQ(sm_n_fptr("item[[2]](5,2)"), "to");
    EXPECT_STREQ(sm_i_fptr("qty", 1), "1");
    EXPECT_EQ(sm_n_intval("item->max_occurrences"), 50);
    EXPECT_EQ(sm_n_intval("BIT_TST"), BIT_TST);
}

TEST_F(Access, ATargetThatDoesNotExistChangesNothing) {
    char buffer[16] = "kept";
    for (const char* name :
         {static_cast<const char*>(nullptr), "", "nobody", "who[2]", "who who", "item[51]", "who@nowhere"}) {
        EXPECT_EQ(sm_n_putfield(name, "x"), -1);
        EXPECT_EQ(sm_n_getfield(buffer, name), -1);
        EXPECT_EQ(sm_n_fptr(name), nullptr);
        EXPECT_EQ(sm_n_max_occur(name), 0);
        EXPECT_EQ(sm_n_fval(name), -2);
    }
    for (const int number : {-1, 0, 999}) EXPECT_EQ(sm_putfield(number, "x"), -1);
    EXPECT_EQ(sm_o_putfield(1, -1, "x"), -1);
    EXPECT_EQ(sm_e_putfield("item", 3, "x"), -1);
    EXPECT_EQ(sm_n_putfield("BIT_TST", "x"), -1);
    EXPECT_STREQ(buffer, "kept");
    EXPECT_STREQ(sm_fptr(1), "Ann");
    EXPECT_THAT(messages, IsEmpty());
}

TEST_F(Access, MaskLiteralsAreShownButAreNotPartOfTheValue) {
    for (const char* text : {"5551234", "555-1234"}) {
        sm_n_putfield("phone", text);
        EXPECT_EQ(field_named("phone").first().data, "555-1234");
        EXPECT_STREQ(sm_n_fptr("phone"), "5551234");
    }
    sm_n_putfield("phone", "");
    EXPECT_EQ(field_named("phone").first().data, "   -    ");
    EXPECT_EQ(sm_n_num_occurs("phone"), 0);
}

TEST_F(Access, NumbersAreFormattedAndNeverCut) {
    sm_n_dtofield("price", 1234.5, nullptr);
    EXPECT_EQ(field_named("price").first().data, "$1,234.50");
    EXPECT_EQ(sm_n_dblval("price"), 1234.5);
    EXPECT_EQ(sm_n_intval("price"), 1234);
    sm_n_amt_format("price", "-12345.678");
    EXPECT_STREQ(sm_n_fptr("price"), "-12345.68");
    EXPECT_EQ(sm_n_amt_format("price", "1234567"), -1);

    sm_n_dtofield("short", 2.0 / 3, nullptr);
    EXPECT_EQ(sm_n_itofield("short", 12345), -1);
    EXPECT_STREQ(sm_n_fptr("short"), "0.67");

    std::string slot;
    const reference_rec price = *ref_resolve("price");
    fld_put_ref_double(ref_into_slot(&price, slot, 7), 5);
    EXPECT_EQ(slot, "  $5.00");
    EXPECT_STREQ(sm_n_fptr("price"), "-12345.68");
}

TEST_F(Access, AWriteThroughASubstringChangesOnlyThatPart) {
    const struct {
        const char *name, *text, *result;
    } cases[] = {
        {"who(2,3)", "XY", "aXY ef"},     {"who(2,3)", "WXYZ", "aWXYef"}, {"who(3)", "Z", "abZ"},
        {"who(7,5)", "tail", "abcdefta"}, {"who(9,2)", "Q", "abcdef"},    {"who(2,1)", "", "a cdef"},
    };
    for (const auto& c : cases) {
        sm_n_putfield("who", "abcdef");
        EXPECT_EQ(sm_n_putfield(c.name, c.text), 0) << c.name;
        EXPECT_STREQ(sm_n_fptr("who"), c.result) << c.name << " " << c.text;
    }

    sm_n_putfield("who", "abcdef");
    EXPECT_EQ(sm_n_itofield("who(2,2)", 123), -1);
    EXPECT_EQ(sm_n_itofield("who(2,2)", 12), 0);
    EXPECT_STREQ(sm_n_fptr("who"), "a12def");

    EXPECT_EQ(sm_n_putfield("item[1..2](1,1)", "Z"), 0);
    EXPECT_THAT(texts("item"), ElementsAre("Z", "Z", "c"));
}

TEST_F(Access, ClearingGivesTheNullTextAndABlankDoesNot) {
    sm_n_putfield("maybe", "no");
    EXPECT_EQ(sm_n_is_no("maybe"), 1);
    sm_n_putfield("maybe", " ");
    EXPECT_EQ(sm_n_null("maybe"), 0);
    sm_n_putfield("maybe", nullptr);
    EXPECT_STREQ(sm_n_fptr("maybe"), "NONE");
    EXPECT_EQ(sm_n_null("maybe"), 1);
    EXPECT_EQ(sm_n_num_occurs("maybe"), 0);
}

TEST_F(Access, OccurrencesAreInsertedDeletedCopiedAndCleared) {
    EXPECT_EQ(sm_i_ioccur("item", 2, 1), 1);
    EXPECT_THAT(texts("qty"), ElementsAre("1", "", "2", "3"));
    EXPECT_EQ(sm_i_doccur("qty", 1, 2), 2);
    EXPECT_THAT(texts("item"), ElementsAre("b", "c"));

    EXPECT_EQ(sm_i_ioccur("fixed", 1, 5), 1);
    EXPECT_THAT(texts("fixed"), ElementsAre("", "x", "y"));
    EXPECT_EQ(sm_n_copyarray("item", "fixed"), 0);
    EXPECT_EQ(sm_i_doccur("fixed", 2, 9), 2);
    EXPECT_THAT(texts("fixed"), IsEmpty());
    EXPECT_THAT(texts("item"), ElementsAre("", "x", "y"));
    EXPECT_THAT(texts("qty"), ElementsAre("2", "3"));

    sm_n_putfield("item[2..4]", "z");
    EXPECT_THAT(texts("item"), ElementsAre("", "z", "z", "z"));
    sm_i_bitop("qty", 2, BIT_SET, N_CPROTECT);
    sm_n_clear_array("item");
    EXPECT_THAT(texts("item"), IsEmpty());
    EXPECT_THAT(texts("qty"), ElementsAre("", "3"));

    // Deleting a negative number is refused; a count beyond the array deletes what there is, answering the count.
    EXPECT_EQ(sm_i_doccur("qty", 1, -1), -1);
    EXPECT_EQ(sm_o_doccur(sm_n_fldno("fixed"), 1, -1), -1);
    EXPECT_THAT(texts("qty"), ElementsAre("", "3"));
    EXPECT_EQ(sm_i_ioccur("qty", 2, std::numeric_limits<int>::min()), std::numeric_limits<int>::max());
    EXPECT_THAT(texts("qty"), IsEmpty());
}

TEST_F(Access, AnOccurrenceKeepsItsStateWhileItScrolls) {
    sm_i_bitop("item", 1, BIT_SET, N_EPROTECT);
    sm_i_achg("item", 3, RED);
    sm_n_ascroll("item", 3);
    EXPECT_EQ(sm_e_bitop("item", 1, BIT_TST, N_EPROTECT), 0);
    EXPECT_EQ(sm_i_bitop("item", 1, BIT_TST, N_EPROTECT), 1);
    EXPECT_EQ(sm_e_finquire("item", 1, FD_SCATTR), RED);

    sm_n_aprotect("item", TPROTECT);
    EXPECT_EQ(sm_i_bitop("item", 1, BIT_TST, N_TPROTECT), 1);
    EXPECT_EQ(sm_i_bitop("item", 50, BIT_TST, N_TPROTECT), 1);
    sm_n_aunprotect("item", ALLPROTECT);
    EXPECT_EQ(sm_a_bitop("item", BIT_TST, N_EPROTECT), 0);

    sm_a_bitop("item", BIT_SET, N_RTJUST);
    EXPECT_EQ(field_named("item").first().data, "     c");
    EXPECT_THAT(texts("item"), ElementsAre("a", "b", "c"));
    EXPECT_EQ(sm_n_bitop("item", BIT_SET, N_WRAP), -1);
}

TEST_F(Access, ChangingTheShapeKeepsTheData) {
    ASSERT_EQ(sm_n_fset("item", FD_ASIZE, 1), 0);
    EXPECT_EQ(sm_n_size_of_array("qty"), 1);
    EXPECT_THAT(texts("qty"), ElementsAre("1", "2", "3"));

    ASSERT_EQ(sm_n_fset("who", FD_TLENG, 2), 0);
    ASSERT_EQ(sm_n_fset("who", FD_LINE, 9), 0);
    EXPECT_STREQ(sm_name(1), "phone");
    EXPECT_STREQ(sm_n_fptr("who"), "Ann");
    EXPECT_EQ(sm_n_fset("who", FD_LINE, 300), -1);
}

TEST_F(Access, AnArrayJoinsASynchronisationGroupWithItsData) {
    sync_group_rec& group = *fld_sync_group_of(field_named("item"));
    sm_i_putfield("fixed", 3, "z");
    sm_n_ascroll("item", 2);
    ASSERT_EQ(fld_sync_add_array(group, field_named("fixed")), 0);
    EXPECT_EQ(sm_n_max_occur("fixed"), 50);
    EXPECT_STREQ(sm_e_fptr("fixed", 1), "y");
    EXPECT_THAT(texts("fixed"), ElementsAre("x", "y", "z"));
    EXPECT_EQ(fld_sync_add_array(group, field_named("notes")), -2);
}

TEST_F(Access, PendingArraysAreTiedTogetherOrDropped) {
    field_rec& fixed = field_named("fixed");
    const auto group_count = [&] { return fixed.owner->sync_groups.size(); };
    const size_t before = group_count();

    ASSERT_EQ(sync_group_add(fixed), 0);
    EXPECT_EQ(sync_group_add(fixed), 0);
    EXPECT_EQ(sync_group_add(field_named("notes")), -2);
    EXPECT_EQ(ldb_copy_all(1), 0);
    EXPECT_EQ(fld_sync_group_of(fixed), nullptr);
    EXPECT_EQ(ldb_copy_all(0), 0);
    EXPECT_EQ(group_count(), before);

    ASSERT_EQ(sync_group_add(fixed), 0);
    EXPECT_EQ(ldb_copy_all(0), 0);
    ASSERT_EQ(group_count(), before + 1);
    const sync_group_rec* group = fld_sync_group_of(fixed);
    ASSERT_NE(group, nullptr);
    EXPECT_NE(group, fld_sync_group_of(field_named("item")));
    EXPECT_EQ(sync_group_add(field_named("notes")), 0);
    EXPECT_EQ(ldb_copy_all(1), 0);

    // Tying the same arrays again, as each SELECT does, keeps their group.
    ASSERT_EQ(sync_group_add(fixed), 0);
    EXPECT_EQ(ldb_copy_all(0), 0);
    EXPECT_EQ(fld_sync_group_of(fixed), group);
    EXPECT_EQ(group_count(), before + 1);
}

// Each SELECT ties a server view's arrays together again. An array tied to them that no table view holds, such as a
// grid's column of amounts, goes on scrolling with them; arrays of two groups come together with all that either held.
TEST_F(Access, ArraysTiedAgainKeepWhatWasTiedToThem) {
    field_rec& item = field_named("item");
    field_rec& qty = field_named("qty");
    field_rec& fixed = field_named("fixed");
    const auto group_count = [&] { return item.owner->sync_groups.size(); };
    const size_t before = group_count();

    ASSERT_EQ(sync_group_add(item), 0);
    EXPECT_EQ(ldb_copy_all(0), 0);
    EXPECT_EQ(fld_sync_group_of(qty), fld_sync_group_of(item));
    EXPECT_EQ(group_count(), before);
    sm_n_ascroll("item", 3);
    EXPECT_STREQ(sm_e_fptr("qty", 1), "3");

    ASSERT_EQ(sync_group_add(fixed), 0);
    ASSERT_EQ(ldb_copy_all(0), 0);
    ASSERT_EQ(group_count(), before + 1);
    ASSERT_EQ(sync_group_add(fixed), 0);
    ASSERT_EQ(sync_group_add(item), 0);
    EXPECT_EQ(ldb_copy_all(0), 0);
    EXPECT_EQ(fld_sync_group_of(item), fld_sync_group_of(fixed));
    EXPECT_EQ(fld_sync_group_of(qty), fld_sync_group_of(fixed));
    EXPECT_EQ(group_count(), before + 1);

    // The ring is the members, however they came; one that leaves it leaves the others scrolling together.
    const size_t members = scrl_ring(*item.scroll).size();
    EXPECT_EQ(scrl_ring(*fixed.scroll).size(), members);
    fld_sync_remove_array(qty);
    EXPECT_EQ(scrl_ring(*qty.scroll).size(), 1u);
    EXPECT_EQ(scrl_ring(*fixed.scroll).size(), members - 1);
    const int shown = qty.scroll->first_shown;
    ASSERT_EQ(sm_n_ascroll("fixed", shown + 1), shown + 1);
    EXPECT_EQ(item.scroll->first_shown, shown + 1);
    EXPECT_EQ(qty.scroll->first_shown, shown);
}

// Members leave their group in every order, also when a field numbered again has put them out of the order of their
// numbers: each that leaves is alone, and the others stay one ring.
TEST_F(SessionTest, ArraysLeaveTheirGroupInAnyOrder) {
    for (const bool numbered_again : {false, true}) {
        std::vector<std::string> order{"a", "b", "c", "d"};
        do {
            open_form(R"(
                field = [
                  {name = "a", line = 0, column = 0, length = 4, elements = 2, max_occurrences = 9},
                  {name = "b", line = 0, column = 10, length = 4, elements = 2, max_occurrences = 9},
                  {name = "c", line = 0, column = 20, length = 4, elements = 2, max_occurrences = 9},
                  {name = "d", line = 0, column = 30, length = 4, elements = 2, max_occurrences = 9},
                ]
                sync = [{members = ["a", "b", "c", "d"]}]
            )",
                      "ring");
            if (numbered_again) {
                ASSERT_EQ(sm_n_fset("a", FD_LINE, 5), 0);
                ASSERT_GT(field_named("a").number(), field_named("d").number());
            }
            std::set<scroll_rec*> staying;
            for (const std::string& name : order) staying.insert(field_named(name).scroll);
            sync_group_rec& group = *fld_sync_group_of(field_named("a"));
            for (const std::string& name : order) {
                SCOPED_TRACE(name + " leaves, numbered again: " + std::to_string(numbered_again));
                field_rec& leaving = field_named(name);
                fld_sync_remove_array(leaving);
                staying.erase(leaving.scroll);
                EXPECT_EQ(fld_sync_group_of(leaving), nullptr);
                EXPECT_EQ(scrl_ring(*leaving.scroll).size(), 1u);
                EXPECT_EQ(group.members.size(), staying.size());
                for (scroll_rec* member : staying) {
                    const std::vector<scroll_rec*> ring = scrl_ring(*member);
                    EXPECT_EQ(std::set<scroll_rec*>(ring.begin(), ring.end()), staying);
                    EXPECT_EQ(ring.size(), staying.size());
                }
            }
            sm_close_window();
        } while (std::ranges::next_permutation(order).found);
    }
}

// When only some arrays of a group can take more rows, they all go back to the rows they had, but those that took
// them keep the items that came with them. The next array to join evens the ring out to the most items.
TEST_F(SessionTest, AnArrayJoiningEvensOutTheItemsOfItsGroup) {
    open_form(R"(
        field = [
          {name = "top", line = 0, column = 0, length = 4, elements = 2, max_occurrences = 250},
          {name = "low", line = 200, column = 0, length = 4, elements = 2, max_occurrences = 250},
          {name = "late", line = 0, column = 10, length = 4, elements = 2, max_occurrences = 250},
        ]
        sync = [{members = ["top", "low"]}]
    )",
              "ring");
    const scroll_rec& top = *field_named("top").scroll;
    const scroll_rec& low = *field_named("low").scroll;
    ASSERT_EQ(sm_n_fset("top", FD_ASIZE, 100), -1);
    ASSERT_EQ(sm_n_size_of_array("low"), 2);
    ASSERT_EQ(top.item_count, 100);
    ASSERT_EQ(low.item_count, 2);

    ASSERT_EQ(fld_sync_add_array(*fld_sync_group_of(field_named("top")), field_named("late")), 0);
    EXPECT_EQ(low.item_count, 100);
    EXPECT_EQ(field_named("late").scroll->item_count, 100);
    ASSERT_EQ(sm_i_putfield("low", 99, "end"), 0);
    ASSERT_EQ(sm_n_ascroll("top", 98), 98);
    EXPECT_STREQ(sm_e_fptr("low", 2), "end");
}

TEST_F(Access, AWordWrappedFieldIsOneTextAndManyLines) {
    sm_n_putfield("notes", "one two three");
    EXPECT_THAT(texts("notes"), ElementsAre("one", "two", "three"));
    EXPECT_EQ(sm_n_ww_write("notes", "TWO", 4), 3);

    char buffer[8];
    EXPECT_EQ(sm_n_getfield(buffer, "notes"), 3);
    EXPECT_EQ(sm_n_ww_read("notes", buffer, sizeof buffer, 4), 7);
    EXPECT_STREQ(buffer, "TWO thr");
    EXPECT_EQ(sm_n_ww_length("who"), -1);
    sm_n_clear_array("notes");
    EXPECT_EQ(sm_n_ww_length("notes"), 0);
}

TEST_F(Access, AGroupsValueIsItsSelection) {
    EXPECT_THAT(texts("sizes"), ElementsAre("1"));
    sm_select("size", 3);
    EXPECT_THAT(texts("sizes"), ElementsAre("3"));
    sm_n_putfield("sizes", "2");
    EXPECT_EQ(sm_isselected("size", 2), 1);
    EXPECT_EQ(sm_isselected("sizes", 3), 0);
    EXPECT_EQ(sm_n_putfield("sizes", "4"), -1);

    sm_select("extras", 3);
    sm_select("extras", 1);
    EXPECT_THAT(texts("extras"), ElementsAre("1", "3"));
    sm_n_clear_array("extras");
    EXPECT_THAT(texts("extras"), IsEmpty());
}

TEST_F(Access, SavedDataComesBackOnlyIntoTheSameShape) {
    sm_n_putfield("notes", "one two");
    sm_select("sizes", 2);
    char* saved = sm_save_data();
    const ScopeExit release([&] { sm_ffree(saved); });
    sm_cl_unprot();
    sm_i_putfield("item", 9, "new");

    EXPECT_EQ(sm_rs_data(1, 2, saved), -1);
    EXPECT_STREQ(sm_n_fptr("who"), "");
    ASSERT_EQ(sm_restore_data(saved), 0);
    EXPECT_THAT(texts("item"), ElementsAre("a", "b", "c"));
    EXPECT_THAT(texts("notes"), ElementsAre("one", "two"));
    EXPECT_THAT(texts("sizes"), ElementsAre("2"));
}

TEST_F(Access, TheDisplayAndTheDatabaseHookHearOfAWriteBeforeItIsMade) {
    static std::vector<std::string> heard;
    const ScopedValue display(display_hook, [](unsigned code, int, void*) {
        if (code == PX_EV_FIELD_TEXT.code) heard.push_back(std::string("display ") + sm_n_fptr("who"));
        return 0;
    });
    const ScopedValue database(database_hook, [](DatabaseEvent event, int, int field, int occurrence, const void*) {
        if (event == DatabaseEvent::text_changing)
            heard.push_back(std::string("database ") + sm_o_fptr(field, occurrence));
        return 0;
    });
    sm_n_putfield("who", "Bob");
    sm_n_bitop("who", BIT_CLR, N_MDT);
    sm_n_1clear_array("fixed");
    EXPECT_THAT(heard, testing::IsSupersetOf({"database Ann", "display Ann", "database x", "database y"}));
    EXPECT_THAT(heard, testing::Not(testing::Contains(testing::AnyOf("database Bob", "database "))));
}

TEST_F(Access, NamesReachOtherScreensAndAtVariables) {
    open_window(R"(field = [{name = "who", line = 0, column = 0, text = "Top"}])");
    EXPECT_STREQ(sm_n_fptr("who@*"), "Top");
    for (const char* name : {"who@orders", "who@#0", "who@#-1", "orders!who"})
        EXPECT_STREQ(sm_n_fptr(name), "Ann") << name;
    EXPECT_STREQ(sm_i_fptr("item@*", 3), "c");
    EXPECT_EQ(sm_n_fldno("orders!who"), 0);

    static int reads;
    reads = 0;
    ASSERT_EQ(ref_register_at_variable("@count", 5, 1,
                                       [](kpl_var_rec* storage) {
                                           reads = storage ? reads + 1 : 0;
                                           if (storage) storage->set_text(1, std::to_string(reads));
                                       }),
              0);
    EXPECT_EQ(ref_register_at_variable("count", 5, 1, [](kpl_var_rec*) {}), AT_VARIABLE_REFUSED);
    EXPECT_EQ(ref_register_at_variable("@count", 256, 1, [](kpl_var_rec*) {}), AT_VARIABLE_REFUSED);
    EXPECT_EQ(sm_n_intval("@count"), 2);
    sm_n_clear_array("@count");
    EXPECT_EQ(sm_n_intval("@count"), 1);
}

TEST_F(Access, TheCurrentWidgetIsReachedByItsObjectName) {
    constexpr const char* memo = "@screen('@current')!@widget('@current')->memo8";
    ASSERT_EQ(sm_n_putfield(memo, "DETECT_CAPS_LOCK"), 0);
    EXPECT_STREQ(sm_prop_get_str(sm_prop_id_widget(sm_prop_id_screen("@current", 0), "who"), PR_MEMO8),
                 "DETECT_CAPS_LOCK");
    EXPECT_STREQ(sm_n_fptr(memo), "DETECT_CAPS_LOCK");
    EXPECT_EQ(expand(":@widget('@current')->name is :(@screen('@current')!@widget('@current')->memo8)"),
              "who is DETECT_CAPS_LOCK");
}

TEST_F(Access, YesAndNoAreTheFirstLetterInEitherCase) {
    const int who = sm_prop_id_widget(sm_prop_id_screen("@current", 0), "who");
    const auto answers = [&] {
        return std::pair(sm_n_is_yes("who") * 2 + sm_n_is_no("who"),
                         fld_is_yes_by_object_id({who, 1}) * 2 + fld_is_no_by_object_id({who, 1}));
    };
    constexpr int yes = 2, no = 1, neither = 0;
    const std::pair<const char*, int> cases[] = {{"yes", yes},    {"Yes", yes},  {"no", no},     {"Nein", no},
                                                 {"ja", neither}, {"", neither}, {" y", neither}};
    for (const auto& [text, answer] : cases) {
        sm_n_putfield("who", text);
        EXPECT_EQ(answers(), std::pair(answer, answer)) << text;
    }

    sm_msg_set(SM_YES, "ja");
    for (const auto& [text, answer] : {std::pair("Jawohl", yes), {"jein", yes}, {"yes", neither}}) {
        sm_n_putfield("who", text);
        EXPECT_EQ(answers(), std::pair(answer, answer)) << text;
    }
    sm_msg_set(SM_YES, "");
    sm_n_putfield("who", "Y");
    EXPECT_EQ(sm_n_is_yes("who"), 1);

    EXPECT_EQ(fld_is_yes_by_object_id({who + 1000, 1}) + fld_is_no_by_object_id({who + 1000, 1}), 0);
    EXPECT_EQ(sm_is_yes(999) + sm_n_is_no("nobody") + sm_i_is_yes("item", 99), 0);
}

TEST_F(Access, ColonExpansion) {
    sm_n_putfield("short", ":who");
    const std::pair<const char*, const char*> cases[] = {
        {"Hi :who! Bye :who.", "Hi Ann! Bye Ann."},
        {":(who)a :who(2,1) :who(see below) :who@example.com", "Anna n Ann(see below) Ann@example.com"},
        {":item|:item[2]|:item[2..3]|:#1", "a b c|b|b c|Ann"},
        {":short :*short", ":who Ann"},
        {":who->length :orders!who", "8 Ann"},
        {R"(::who \:who 12:30 a: b c:\\x :)", R"(:who :who 12:30 a: b c:\\x :)"},
    };
    for (const auto& [text, expanded] : cases) EXPECT_EQ(expand(text), expanded);
    EXPECT_EQ(expand(":item :who", 3), "c Ann");

    const std::pair<const char*, int> results[] = {
        {"at 12:30", COLON_NOTHING_TO_EXPAND},
        {"a :nobody", SM_FNUM},
        {":item[99]", SM_FNUM},
        {":+short", SM_DBI_NOT_INST},
    };
    for (const auto& [text, result] : results) {
        std::optional<std::string> out = "stale";
        const char* error_at = nullptr;
        EXPECT_EQ(ref_colon_expand(out, text, 0, 0, &error_at), result) << text;
        EXPECT_FALSE(out) << text;
        if (result > 0) {
            EXPECT_EQ(error_at, std::strchr(text, ':')) << text;
        }
    }
    sm_n_putfield("who", ":*who");
    EXPECT_EQ(expand(":*who"), "result " + std::to_string(SM_EXPANSION_DEPTH));

    const ScopedValue hook(sql_value_hook, [](SqlValueExpansion& value) {
        value.literal = (value.comparison ? "= '" : "'") + std::string(value.value) + "'";
        return 0;
    });
    EXPECT_EQ(expand(":+qty[2], a :=short"), "'2', a = ':who'");
}

}  // namespace
}  // namespace kov::test
