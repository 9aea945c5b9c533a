#include "menus/menu/menu_file.h"

#include <gtest/gtest.h>

#include <kov/messages.h>

namespace kov {
namespace {

using namespace std::string_literals;

std::string block(char tag, char count, const std::string& body) {
    return std::string{tag, 0, 0, static_cast<char>(body.size() + 6), 0, count} + body;
}

int read(const std::string& blocks, menu_script_rec& script, char minor_version = 1) {
    const std::string ident = "QZ\0\x0C\0\0\x06"s + minor_version + "\x0C\0\0\0"s;
    return menu_read_menu_file(*qz_mem_create(ident + blocks + block('\xFF', 0, "")), script);
}

const std::string first_menu = block(1, 0, "\x19\x80\4\1a\0\3\x63?\4\2T\0\0pad"s);
const std::string item_words = "\0\2\xFF\xFF\x61\x01\x81\0"s;

TEST(MenuFile, IsReadFromItsBytes) {
    menu_script_rec script;
    const std::string items = item_words +
                              "\4\x08"
                              "b\0\4\x0F\xFF\xFB\0"s +
                              item_words +
                              "\4\x08"
                              "c\0\0"s;
    ASSERT_EQ(read(first_menu + block(2, 2, items) + block(2, 0, "") + block(7, 1, "other") +
                       block(1, 0, "\0\0\4\1b\0\0"s) + block(1, 0, "\0\x40\4\1c\0\0"s),
                   script),
              0);
    ASSERT_EQ(script.menus.size(), 3u);
    const menu_rec& menu = *script.menus[0];
    EXPECT_EQ(menu.title, "T");
    EXPECT_TRUE(menu.flags.has(MenuFlag::tear_off));
    ASSERT_EQ(menu.items.size(), 2u);
    const menu_item_rec& item = *menu.items[0];
    EXPECT_EQ(std::tuple(item.type, item.mnemonic, item.accelerator, item.order), std::tuple(2, -1, 0x6101, -5));
    EXPECT_TRUE(item.flags.has_all({MenuFlag::on_toolbar, MenuFlag::active}));
    EXPECT_EQ(item.submenu, script.menus[1].get());
    EXPECT_EQ(menu.items[1]->order, 100);
    EXPECT_EQ(menu.items[1]->submenu, nullptr) << "an external menu is not linked";
}

TEST(MenuFile, OldAndDamagedOnesAreRefused) {
    menu_script_rec old;
    EXPECT_EQ(read(first_menu, old, 0), SM_BAD_VERSION);
    for (const std::string& blocks :
         {block(2, 1, item_words + '\0'), block(1, 0, "\0\0\1\0"s), block(1, 0, "\0\0\x40\1a\0"s),
          first_menu + block(2, 2, item_words + '\0'), first_menu + block(2, 1, item_words + "\3\x0F\1\0"s),
          first_menu + "\2\0\1\0\0\0"s}) {
        menu_script_rec script;
        EXPECT_EQ(read(blocks, script), menu_file_damaged);
    }
}

TEST(MenuFile, ReadingFailuresAreWorded) {
    const struct {
        int code;
        int message;
        int answer;
    } cases[] = {{menu_file_damaged, SM_MALLOC, -5},
                 {-5, SM_MENU_BAD_DATA, -1},
                 {-3, SM_MENU_NOT_FOUND, -2},
                 {menu_file_foreign, SM_MENU_READ, -4},
                 {SM_BAD_VERSION, SM_MENU_READ, -4}};
    for (const auto& [code, message, answer] : cases) {
        std::string text;
        EXPECT_EQ(menu_format_read_error(text, code, "main.mnu"), answer) << code;
        EXPECT_EQ(text, std::string(sm_msg_get(message)) + " (main.mnu)") << code;
        EXPECT_EQ(menu_format_read_error(text, code), answer);
        EXPECT_EQ(text, sm_msg_get(message));
    }
    std::string untouched = "kept";
    EXPECT_EQ(menu_format_read_error(untouched, 0, "main.mnu"), 0);
    EXPECT_EQ(untouched, "kept");
}

}  // namespace
}  // namespace kov
