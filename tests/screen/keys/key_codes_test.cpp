#include "screen/keys/key_codes.h"

#include <gtest/gtest.h>

#include "screen/keys/key_options.h"

namespace kov {
namespace {

TEST(KeyCodes, NamesGiveCodes) {
    const std::pair<const char*, int> cases[] = {
        {"XMIT", 0x104},   {"slall", 0x144},  {"PF3", 0x6301},      {"pf3", 0x6301},
        {"SPF31", 0x5F01}, {"SFT2", 0x6205},  {"APP0", 0x6002},     {"APP32", 0x4002},
        {"APP63", 0x5F02}, {"ALTZ", 0x5A03},  {"x", 'x'},           {"Shift-PF1", 0x4101},
        {"shift-a", 'A'},  {"Ctrl-a", 1},     {"Alt-x", 0x5803},    {"CTRL+SHIFT+PF2", 0x4241},
        {"Alt-=", ALSYS},  {"Ctrl--", 0x42D}, {"Shift&TAB", 0x309}, {"Ctrl-ALTA", 0xC61},
        {"PF32", -1},      {"APP64", -1},     {"PF", -1},           {"NOSUCH", -1},
        {"Ctrl-", -1},     {"", -1},          {nullptr, -1},        {"PF99999999999", -1},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(sm_key_integer(name), code) << (name ? name : "null");
}

TEST(KeyCodes, CodesGiveNames) {
    const std::pair<int, const char*> cases[] = {
        {1, "Ctrl-A"},    {'a', "a"},       {XMIT, "XMIT"},   {AUTO, "AUTO"}, {0x6541, "Ctrl-PF5"},
        {0x6121, "SPF1"}, {APP40, "APP40"}, {ALTQ, "ALTQ"},   {0x130, ""},    {0xF09, "Alt-Ctrl-Shift-TAB"},
        {JCTL, ""},       {0x7FFE, ""},     {SFT31, "SFT31"},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(key_code_to_name(code), name) << code;
    EXPECT_EQ(key_internal_name(PX_KEY_APP_FOCUS), "PX_KEY_APP_FOCUS");
}

TEST(KeyCodes, LabelsSpellTheModifiersOut) {
    const std::pair<int, int> cases[] = {{ALTX, 0x800 | 'x'}, {SPF2, PF2 | 0x20}, {'A', 0x200 | 'a'},
                                         {3, 0x400 | 'c'},    {27, 0x400 | '['},  {XMIT, XMIT}};
    for (const auto& [code, label] : cases) {
        EXPECT_EQ(key_code_to_label(code), label) << code;
        EXPECT_EQ(key_normalize(label), code) << code;
    }
}

TEST(KeyOptions, ChangesReturnTheOldValueAndDialogsGetTheDefaults) {
    key_init_option_tables();
    EXPECT_EQ(key_option(' '), 21);
    EXPECT_EQ(key_option(EXT), 1);
    EXPECT_EQ(key_option(SLALL), 17);
    EXPECT_EQ(sm_keyoption(TAB, KEY_GROUP, 0), 0x80);
    EXPECT_EQ(sm_keyoption(TAB, KEY_ROUTING, RETURN), EXECUTE);
    EXPECT_EQ(sm_keyoption(NL, KEY_XLATE, XMIT), NL);
    EXPECT_EQ(sm_keyoption('2', KEY_XLATE, XMIT), -1);
    EXPECT_EQ(sm_keyoption(PF1, KEY_ROUTING, 0), -1);
    {
        const DefaultKeyOptions defaults;
        EXPECT_EQ(key_option(TAB), 0x81);
        EXPECT_EQ(key_remap(NL), NL);
    }
    EXPECT_EQ(key_option(TAB), RETURN);
    EXPECT_EQ(key_remap(NL), XMIT);
}

}  // namespace
}  // namespace kov
