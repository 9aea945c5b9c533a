#include <cstdio>
#include <cstdlib>
#include <string>

#include <kov/com.h>
#include <kov/properties.h>

#include "com/activex/properties.h"
#include "com/result.h"
#include "com_fixture.h"
#include "objects/item_list.h"
#include "objects/presentation.h"
#include "support/screens.h"

namespace kov::test {
namespace {

using testing::ElementsAre;

TEST(ActiveXColors, TextsAndValues) {
    struct Case {
        const char* text;
        const char* value;
    };
    for (const Case& each : std::initializer_list<Case>{{"#FF0000", "255"},
                                                        {"#0000FF", "16711680"},
                                                        {"&H80000005", "2147483653"},
                                                        {"&hff", "255"},
                                                        {"10/20/30", "1971210"},
                                                        {"4660", "4660"}}) {
        EXPECT_EQ(ax_color_from_text(each.text), each.value) << each.text;
    }
    EXPECT_EQ(ax_color_to_text(255), "255/0/0");
    EXPECT_EQ(ax_color_to_text(0x80000005), "&H80000005 Window");
    EXPECT_EQ(ax_color_to_text(0x8000001E), "&H8000001e MenuBar");
    // Index 25 has no name, and 31 and beyond lie outside the table.
    EXPECT_EQ(ax_color_to_text(0x80000019), "&H80000019");
    EXPECT_EQ(ax_color_to_text(0x8000001F), "&H8000001f");
    EXPECT_EQ(ax_color_to_text(0x12345678), "&H12345678");
}

TEST(ActiveXItems, ParsedAndMade) {
    const auto item = ax_property_parse_item("  (int) Width  = 120");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->type, AxValueType::integer);
    EXPECT_EQ(item->name, "Width");
    EXPECT_EQ(item->value, "120");
    EXPECT_EQ(ax_property_parse_item("(color)Back=#FF0000")->value, "255");
    // An unknown tag is part of the name; an item without "=" or without a name is skipped.
    EXPECT_EQ(ax_property_parse_item("(long)X=1")->name, "(long)X");
    EXPECT_FALSE(ax_property_parse_item("no value"));
    EXPECT_FALSE(ax_property_parse_item(" =1"));

    const std::string made = ax_property_make_item({AxValueType::boolean, "Visible", std::string(300, '1')});
    EXPECT_EQ(made.size(), 251u);
    EXPECT_TRUE(made.starts_with("(bool)Visible=111"));
}

TEST(ActiveXNames, RegisteredOnceEachUpToTheirLimit) {
    const int first = ax_property_register("Caption");
    EXPECT_GE(first, first_ax_property);
    EXPECT_EQ(ax_property_register("CAPTION"), first);
    EXPECT_EQ(ax_property_id("ax_caption"), first);
    EXPECT_EQ(ax_property_id("caption"), 0);
    // The names stay for the run, so the table is filled in a process of its own: later tests still name theirs.
    const auto fill_the_table = [] {
        for (int i = 0; i < max_ax_properties; ++i) ax_property_register("Name" + std::to_string(i));
        std::string faults;
        if (ax_property_register("OneTooMany") != 0) faults += "a name beyond the limit is registered; ";
        if (ax_property_id("ax_OneTooMany") != 0) faults += "a name beyond the limit is known; ";
        if (ax_property_register("Name3") != ax_property_id("ax_name3")) faults += "a known name is registered anew";
        std::fputs(faults.c_str(), stderr);
        std::exit(faults.empty() ? 0 : 1);
    };
    EXPECT_EXIT(fill_the_table(), testing::ExitedWithCode(0), "");
}

class ActiveXPropertyTest : public ComTest {
protected:
    ActiveXPropertyTest() {
        open_screen(R"(
            [[field]]
            name = "control"
            type = "activex"
            line = 0
            column = 0
            length = 10
            clsid = "6D60354E-AFC2-4FF8-AC5E-0F16794E6B44"
            ax_Caption = "Hello"
            ax_Width = 120
            loaded_properties = ["(int)Count=3", "Mode=fast"]
            last_loaded_properties = ["Tail=1"]
            [[field]]
            name = "plain"
            line = 2
            column = 0
            length = 5)");
        control_ = sm_prop_id_widget(PR_CURRENT_SCREEN, "control");
    }

    int id(const char* name) { return sm_prop_name_to_id(name); }
    std::string get(const char* name) {
        const char* value = sm_prop_get_str(control_, id(name));
        return value ? value : "(null)";
    }
    std::vector<std::string> stored(std::uint8_t sub_code = 74) {
        std::vector<std::string> texts;
        for (const item_rec& item : obj_from_id(control_)->items) {
            if (item.code == ItemCode::presentation && item.byte(0) == sub_code) texts.emplace_back(item.text(1));
        }
        return texts;
    }

    int control_ = 0;
};

TEST_F(ActiveXPropertyTest, StoredPropertiesAreReadAndWrittenByTheirNames) {
    EXPECT_THAT(stored(), ElementsAre("Caption=Hello", "(int)Width=120"));
    EXPECT_EQ(std::string(sm_prop_get_str(control_, PR_CLSID)), "6D60354E-AFC2-4FF8-AC5E-0F16794E6B44");
    EXPECT_EQ(get("ax_caption"), "Hello");
    EXPECT_EQ(sm_prop_get_int(control_, id("ax_Width")), 120);

    EXPECT_EQ(sm_prop_set_str(control_, id("ax_BackColor"), "#FF0000"), 0);
    EXPECT_EQ(sm_prop_set_str(control_, id("ax_Width"), "abc"), 0);
    EXPECT_EQ(sm_prop_set_str(control_, id("ax_Caption"), "Bye"), 0);
    EXPECT_THAT(stored(), ElementsAre("Caption=Bye", "(int)Width=0", "BackColor=#FF0000"));

    // A new item is a colour only when it says so; the type of a stored item decides how a value is kept.
    ItemList& items = obj_from_id(control_)->items;
    scr_item_put(items, ItemCode::presentation, 74, 4, "(color)ForeColor=#FF0000");
    scr_item_put(items, ItemCode::presentation, 74, 5, "(bool)Enabled=-1");
    scr_item_put(items, ItemCode::presentation, 74, 6, "(color)Face=&H80000005");
    ax_property_register_object(*obj_from_id(control_));
    EXPECT_EQ(get("ax_ForeColor"), "255/0/0");
    EXPECT_EQ(get("ax_Face"), "&H80000005 Window");
    EXPECT_EQ(get("ax_Enabled"), "1");
    EXPECT_EQ(sm_prop_set_str(control_, id("ax_Enabled"), "0"), 0);
    EXPECT_EQ(sm_prop_set_str(control_, id("ax_ForeColor"), "0/255/0"), 0);
    EXPECT_EQ(get("ax_ForeColor"), "0/255/0");
    EXPECT_EQ(stored()[4], "(bool)Enabled=0");
}

TEST_F(ActiveXPropertyTest, PropertiesOnlyTheControlReadsArePackedUnderTheirOwnCodes) {
    EXPECT_THAT(stored(73), ElementsAre("(int)Count=3", "Mode=fast"));
    EXPECT_THAT(stored(77), ElementsAre("Tail=1"));
    // The "ax_" names reach only the first kind.
    EXPECT_EQ(sm_prop_get_str(control_, id("ax_Mode")), nullptr);
    for (const char* wrong :
         {"type = \"activex\"\nloaded_properties = [\"no value\"]", "loaded_properties = [\"A=1\"]"}) {
        EXPECT_THROW(compile_screen(std::string("[[field]]\nname = \"x\"\nlength = 5\n") + wrong), std::exception)
            << wrong;
    }
}

TEST_F(ActiveXPropertyTest, FaultsAreRefusedAndOtherWidgetsHaveNone) {
    EXPECT_EQ(sm_prop_set_str(control_, id("ax_Caption"), std::string(250, 'x').c_str()), PR_E_VALUE);
    EXPECT_EQ(sm_com_result(), com_e_invalidarg);
    EXPECT_EQ(get("ax_Caption"), "Hello");
    EXPECT_EQ(sm_prop_get_str(control_, id("ax_Unknown")), nullptr);

    const int plain = sm_prop_id_widget(PR_CURRENT_SCREEN, "plain");
    EXPECT_EQ(sm_prop_get_str(plain, id("ax_Caption")), nullptr);
    EXPECT_EQ(sm_prop_error(), PR_E_NOT_APPLICABLE);
    EXPECT_EQ(sm_com_result(), com_type_e_wrongtypekind);
}

TEST_F(ActiveXPropertyTest, TheComFunctionsReachThemWhileComIsOff) {
    EXPECT_STREQ(sm_com_get_property(control_, "Caption"), "Hello");
    EXPECT_EQ(sm_com_set_property(control_, "Caption", "Set"), 0);
    EXPECT_EQ(get("ax_Caption"), "Set");
}

}  // namespace
}  // namespace kov::test
