#include "runtime/setup/key_tables.h"

#include <span>
#include <string>

#include <kov/keys.h>

#include "mswin/input/keyboard.h"
#include "mswin/input/virtual_keys.h"

namespace kov {
namespace {

// A character; or, with modifiers, a virtual key.
struct KeyRow {
    const char* label;
    int code;
    std::optional<VirtualModifiers> modifiers;
    int key;
};

constexpr std::nullopt_t character = std::nullopt;
constexpr VirtualModifiers plain{};
constexpr VirtualModifiers shift = VirtualModifier::shift;
constexpr VirtualModifiers ctrl = VirtualModifier::control;
constexpr VirtualModifiers shift_ctrl = shift | ctrl;
constexpr VirtualModifiers ctrl_alt = ctrl | VirtualModifier::alt;

constexpr int control(char letter) { return letter - 'A' + 1; }

// Three rows are not what their labels say, and are kept so. Alt+F4 closes the frame by way of Windows.
constexpr KeyRow general_keys[] = {
    {"Alt F4", VK_XBUTTON1, ctrl, CLAPP},
    {"Esc", VK_ESCAPE, character, EXIT},
    {"Ctrl E", control('E'), character, EXIT},
    {"Ctrl T", control('T'), character, XMIT},
    {"F1", VK_F1, plain, HELP},
    {"Ctrl F1", VK_F1, ctrl, FHLP},
    {"Ctrl H", control('H'), character, BKSP},
    {"Tab", '\t', character, TAB},
    {"Enter", '\r', character, NL},
    {"Shift Tab", VK_TAB, shift, BACK},
    {"Del", VK_DELETE, plain, DELE},
    {"Ins", VK_INSERT, plain, INS},
    {"Ctrl P", control('P'), character, LP},
    {"Ctrl Del", VK_DELETE, ctrl, FERA},
    {"Ctrl PgDn", VK_NEXT, ctrl, CLR},
    {"PgDn", VK_NEXT, plain, SPGU},
    {"PgUp", VK_PRIOR, plain, SPGD},
    {"ShAlt RtArrow", VK_RIGHT, ctrl_alt, LSHF},
    {"ShAlt LfArrow", VK_LEFT, ctrl_alt, RSHF},
    {"LfArrow", VK_LEFT, plain, LARR},
    {"RtArrow", VK_RIGHT, plain, RARR},
    {"UpArrow", VK_UP, plain, UARR},
    {"DnArrow", VK_DOWN, plain, DARR},
    {"Ctrl LfArrow", VK_LEFT, ctrl, LWRD},
    {"Ctrl RtArrow", VK_RIGHT, ctrl, RWRD},
    {"Ctrl PgUP", VK_PRIOR, ctrl, REFR},
    {"Ctrl L", control('L'), character, EMOH},
    {"ShCtrl Ins", VK_INSERT, shift_ctrl, INSL},
    {"ShCtrl Del", VK_DELETE, shift_ctrl, DELL},
    {"Ctrl Z", control('Z'), character, ZOOM},
    {"Ctrl S", control('S'), character, SFTS},
    {"ShCtrl M", 'M', shift_ctrl, MTGL},
    {"Ctrl G", control('G'), character, DBUG},
    {"Home", VK_HOME, plain, BOLN},
    {"End", VK_END, plain, EOLN},
    {"Ctrl Home", VK_HOME, ctrl, BOFD},
    {"Ctrl End", VK_END, ctrl, EOFD},
    {"Ctrl Tab", VK_TAB, ctrl, NCARD},
    {"ShCtrl Tab", VK_TAB, shift_ctrl, PCARD},
    {"ShF8", VK_F8, shift, ADDM},
    {"Ctrl Space", VK_SPACE, ctrl, EXT},
    {"Shift UpArrow", VK_UP, shift, EXTU},
    {"Shift DnArrow", VK_DOWN, shift, EXTD},
    {"Shift LfArrow", VK_LEFT, shift, EXTL},
    {"Shift RtArrow", VK_RIGHT, shift, EXTR},
    {"ShCtrl LfArrow", VK_LEFT, shift_ctrl, EXTWL},
    {"ShCtrl RtArrow", VK_RIGHT, shift_ctrl, EXTWR},
    {"Shift Home", VK_HOME, shift, EXTLB},
    {"Shift End", VK_END, shift, EXTLE},
    {"Shift PgUp", VK_PRIOR, shift, EXTPU},
    {"Shift PgDn", VK_NEXT, shift, EXTPD},
    {"ShCtrl Home", VK_HOME, shift_ctrl, EXTFB},
    {"ShCtrl End", VK_END, shift_ctrl, EXTFE},
    {"Ctrl W", control('W'), character, SLWRD},
    {"Ctrl A", control('A'), character, SLALL},
};

constexpr KeyRow word_wrap_keys[] = {
    {"Tab", '\t', character, WTAB},
    {"Enter", '\r', character, WNL},
    {"Shift Tab", VK_TAB, shift, TAB},
    {"Ctrl Enter", '\n', character, NL},
};

std::vector<KeyEntry> entries_of(std::span<const KeyRow> rows) {
    std::vector<KeyEntry> entries;
    for (const KeyRow& row : rows) {
        entries.push_back({row.modifiers ? virtual_key_sequence(row.code, *row.modifiers)
                                         : std::string(1, static_cast<char>(row.code)),
                           row.key, row.label});
    }
    return entries;
}

}  // namespace

std::vector<KeyEntry> mw_key_table() {
    std::vector<KeyEntry> entries = entries_of(general_keys);
    for (int code = VK_F1; code <= VK_F12; ++code) {
        const int step = (code - VK_F1) * (PF2 - PF1);
        const std::string label = "F" + std::to_string(code - VK_F1 + 1);
        if (code != VK_F1) entries.push_back({virtual_key_sequence(code, plain), PF1 + step, label});
        if (code != VK_F8) entries.push_back({virtual_key_sequence(code, shift), SPF1 + step, "Sh" + label});
    }
    return entries;
}

std::vector<KeyEntry> mw_word_wrap_key_table() { return entries_of(word_wrap_keys); }

}  // namespace kov
