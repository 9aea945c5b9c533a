#include <gtest/gtest.h>

#include <kov/messages.h>
#include <kov/properties.h>

#include "objects/code_pages.h"
#include "objects/ids.h"
#include "objects/names.h"
#include "objects/presentation.h"
#include "objects/screen.h"
#include "runtime/scope_guard.h"

namespace kov {
namespace {

using namespace std::string_view_literals;

TEST(ItemList, KeepsTheStoredFormAndReplacesInPlace) {
    ItemList items;
    ASSERT_EQ(scr_item_list_set(items, "\5\1ab\0\4\32x\0\4\32y\0\3\141*\0rest"sv), 17u);
    EXPECT_EQ(items.texts(ItemCode::choice), (std::vector{"x"sv, "y"sv}));
    EXPECT_EQ(items.text(ItemCode::echo_character), "*");

    EXPECT_TRUE(scr_item_set_text(items, ItemCode::choice, items.text(ItemCode::name)));
    EXPECT_EQ(scr_item_list(items), "\5\1ab\0\5\32ab\0\3\141*\0"sv);
}

TEST(ItemList, RefusesWhatDoesNotFitAndChangesNothing) {
    ItemList items;
    ASSERT_TRUE(scr_item_set_text(items, ItemCode::title, std::string(252, 'x')));
    const std::string before(scr_item_list(items));

    EXPECT_FALSE(scr_item_set_text(items, ItemCode::title, std::string(253, 'y')));
    EXPECT_FALSE(items.set_sub_text(ItemCode::memo, 1, std::string(252, 'y')));
    EXPECT_FALSE(scr_item_list_set(items, "\1\1"sv));
    EXPECT_FALSE(scr_item_list_set(items, "\11\1short"sv));
    EXPECT_EQ(scr_item_list(items), before);
}

TEST(ItemList, SubItemsAndDataInPlace) {
    label_rec object;
    ASSERT_TRUE(scr_item_set_sub(object.items, ItemCode::memo, 2, "two"sv));
    ASSERT_TRUE(scr_item_set_sub(object.items, ItemCode::memo, 1, "one"sv));
    EXPECT_EQ(scr_item_get_sub(object.items, ItemCode::memo, 1)->data, "one");
    EXPECT_FALSE(scr_item_get_sub(object.items, ItemCode::memo, 3));
    ASSERT_TRUE(scr_item_set_sub(object.items, ItemCode::memo, 2, std::nullopt));
    EXPECT_FALSE(scr_item_get_sub(object.items, ItemCode::memo, 2));
    EXPECT_EQ(scr_item_list_length(object.items), 7u);

    EXPECT_FALSE(scr_item_get(object, ItemCode::name));
    scr_item_set_text(object.items, ItemCode::name, "ab");
    const std::optional<std::span<char>> name = scr_item_get(object, ItemCode::name);
    ASSERT_TRUE(name);
    ASSERT_EQ(name->size(), 3u);
    (*name)[0] = 'x';
    EXPECT_EQ(object.object_name(), "xb");
}

TEST(ItemList, AGroupIsReplacedAsAWhole) {
    label_rec object;
    scr_item_set_text(object.items, ItemCode::kpl_source, "old");
    scr_item_set(object.items, ItemCode::kpl_statement_index, "12");
    scr_item_set_text(object.items, ItemCode::name, "kept");
    scr_item_replace_group(object, ItemCode::kpl_source);
    EXPECT_EQ(scr_item_list(object.items), "\7\1kept\0\0"sv);
}

// Each item as text: the sub-code digit and text for memo items, the text alone for others.
std::vector<std::string> item_texts(const ItemList& items) {
    std::vector<std::string> texts;
    for (const item_rec item : items) {
        texts.push_back(item.code == ItemCode::memo ? std::to_string(item.byte(0)) + std::string(item.text(1))
                                                    : std::string(item.text()));
    }
    return texts;
}

TEST(ItemList, NthTextsPadAndNoDataRemoves) {
    ItemList items;
    EXPECT_FALSE(scr_item_set_nth(items, ItemCode::choice, 0, "a"));
    ASSERT_TRUE(scr_item_set_nth(items, ItemCode::choice, 3, "c"));
    ASSERT_TRUE(scr_item_set_nth(items, ItemCode::choice, 1, "a"));
    EXPECT_EQ(scr_item_list(items), "\4\32a\0\3\32\0\4\32c\0\0"sv);
    ASSERT_TRUE(scr_item_set(items, ItemCode::choice, std::nullopt));
    EXPECT_TRUE(items.empty());
}

TEST(ItemList, PutPlacesATextAmongTheItemsOfItsSubCode) {
    ItemList items;
    scr_item_set_text(items, ItemCode::name, "n");
    items.set_sub_text(ItemCode::memo, 1, "a");
    const struct {
        std::uint8_t sub_code;
        int position;
        const char* text;
        std::vector<std::string> after;
    } steps[] = {
        {1, 2, "b", {"n", "1a", "1b"}},              // appended after the last of its sub-code
        {2, 1, "z", {"n", "1a", "1b", "2z"}},        // none of the sub-code yet: at the end
        {1, 1, "A", {"n", "1A", "1b", "2z"}},        // replaced in place
        {1, 9, "c", {"n", "1A", "1b", "1c", "2z"}},  // beyond the last: after it, before other sub-codes
    };
    for (const auto& step : steps) {
        ASSERT_EQ(scr_item_put(items, ItemCode::memo, step.sub_code, step.position, step.text), 0) << step.text;
        EXPECT_EQ(item_texts(items), step.after) << step.text;
    }
    const std::string before(scr_item_list(items));
    EXPECT_EQ(scr_item_put(items, ItemCode::memo, 1, 1, std::string(252, 'x')), item_put_too_long);
    EXPECT_EQ(scr_item_put(items, ItemCode::memo, 1, 0, "x"), -1);
    EXPECT_EQ(scr_item_list(items), before);
}

TEST(ItemList, RebuildTakesOutCodesAndAppendsRuns) {
    ItemList items;
    scr_item_set_text(items, ItemCode::name, "n");
    items.set_texts(ItemCode::choice, {"x", "y"});
    scr_item_set_text(items, ItemCode::title, "t");
    ItemList run;
    scr_item_set_text(run, ItemCode::choice, "z");
    scr_item_set_text(run, ItemCode::title, "u");

    const item_group_rec too_many[] = {{ItemCode::choice}, {ItemCode::title}, {ItemCode::memo}, {ItemCode::name}};
    EXPECT_FALSE(scr_item_list_rebuild(items, too_many));
    EXPECT_EQ(item_texts(items), (std::vector<std::string>{"n", "x", "y", "t"}));

    const item_group_rec groups[] = {{ItemCode::choice, &run}, {ItemCode::title}};
    ASSERT_TRUE(scr_item_list_rebuild(items, groups));
    EXPECT_EQ(item_texts(items), (std::vector<std::string>{"n", "z", "u"}));
    EXPECT_EQ(items.text(ItemCode::title), "u");
}

TEST(PresentationSettings, FlagsShareOneItemThatGoesWithTheLast) {
    label_rec object;
    scr_px_flag_set(object, PxFlag::no_close_item, true);
    scr_px_flag_set(object, PxFlag::keep_image_size, true);
    EXPECT_EQ(scr_item_list(object.items), "\7>\1\4\0\0\x80\0"sv);
    scr_px_flag_set(object, PxFlag::no_close_item, false);
    scr_px_flag_set(object, PxFlag::keep_image_size, false);
    EXPECT_TRUE(object.items.empty());

    scr_item_set_sub(object.items, ItemCode::presentation, 1, "\4");  // too short, as in a damaged file
    EXPECT_TRUE(scr_px_flag_value(object, PxFlag::no_close_item));
    EXPECT_FALSE(scr_px_flag_value(object, PxFlag::keep_image_size));
    const std::string damaged(scr_item_list(object.items));
    EXPECT_FALSE(scr_px_flag_set(object, PxFlag::keep_image_size, true));
    EXPECT_FALSE(scr_px_flag_set(object, PxFlag::no_close_item, false));
    EXPECT_EQ(scr_item_list(object.items), damaged);
}

TEST(PresentationSettings, SizesTakeAPointForTheDecimalCharacter) {
    ASSERT_EQ(sm_msg_set(SM_DECIMAL, ","), 0);
    const ScopeExit point([] { sm_msg_set(SM_DECIMAL, "."); });
    label_rec object;
    const std::string given = "1,5";
    scr_px_flag_set(object, PxSetting::height, given);
    scr_px_flag_set(object, PxSetting::field_box_style, given);
    EXPECT_EQ(scr_px_flag_get(object, PxSetting::height), "1.5");
    EXPECT_EQ(scr_px_flag_get(object, PxSetting::field_box_style), "1,5");
    EXPECT_EQ(given, "1,5");
}

TEST(ObjectIds, DieWithTheirObjectAndAreNotReused) {
    auto object = std::make_unique<label_rec>();
    const ObjectId id = obj_id_of(*object);
    const ObjectId element_id = obj_id_convert(id, ItemAddressing::elements);
    EXPECT_EQ(obj_id_of(*object), id);
    EXPECT_EQ(obj_id_lookup(element_id).addressing, ItemAddressing::elements);

    int calls = 0;
    obj_add_free_callback(*object, [&](object_rec& freed) { calls += obj_from_id(id) == &freed; });
    obj_release_links(*object);
    obj_release_links(*object);
    EXPECT_EQ(calls, 1);

    const ObjectId later_id = obj_id_of(*object);
    object = std::make_unique<label_rec>();
    EXPECT_NE(obj_id_of(*object), id);
    for (const ObjectId stale : {id, element_id, later_id}) EXPECT_EQ(obj_id_convert(stale), PR_E_OBJECT_ID);
}

TEST(Names, TheIndexFollowsAdditionsRenamingAndRemoval) {
    screen_rec screen;
    auto made = std::make_unique<label_rec>(&screen);
    label_rec& label = *made;
    scr_item_set_text(label.items, ItemCode::name, "sync1");
    EXPECT_EQ(obj_unique_name(screen, "sync"), "sync1");

    screen.labels.push_back(std::move(made));
    EXPECT_EQ(obj_unique_name(screen, "sync"), "sync2");

    scr_item_set_text(label.items, ItemCode::name, "other");
    EXPECT_EQ(obj_find_by_name(screen, "sync1"), nullptr);
    EXPECT_EQ(obj_find_by_name(screen, "other"), &label);
    EXPECT_EQ(fld_find_record_by_name(screen, "other"), nullptr);

    screen.labels.front() = std::make_unique<label_rec>(&screen);
    EXPECT_EQ(obj_find_by_name(screen, "other"), nullptr);
}

TEST(CodePages, ConvertBothWaysAndMarkWhatIsMissing) {
    EXPECT_EQ(xml_to_utf8("a\x80\xe9", PV_WINDOWS_1252), "a€é");
    EXPECT_EQ(xml_to_utf8("\xb3", PV_ISO_8859_2), "ł");
    EXPECT_EQ(xml_from_utf8("€ł😀", PV_WINDOWS_1252), "\x80??");
    EXPECT_EQ(xml_to_utf8("\xc0\x80z\xe2\x82", PV_UTF8), "\uFFFDz\uFFFD");
}

}  // namespace
}  // namespace kov
