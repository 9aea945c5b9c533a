#include "screen/keys/key_options.h"

#include <numeric>
#include <utility>

#include "kpl/functions/registry.h"
#include "runtime/boundary.h"
#include "runtime/setup/video.h"

namespace kov {
namespace {

// Group bits, as field navigation reads them.
constexpr int group_erasing = 0x04;
constexpr int group_positioning = 0x10;
constexpr int group_tabbing = 0x80;

KeyOptionTables base_tables;
KeyOptionTables working_tables;
int filter_setting = 1;

constexpr int default_logical_option(int key) {
    switch (key) {
        case CLWIN:
        case CLAPP: return RETURN;
        case EXIT:
        case XMIT:
        case MNBR:
        case MDBL: return EXECUTE | RETURN;
        case BKSP: return EXECUTE | group_positioning | group_erasing;
        case TAB:
        case BACK: return EXECUTE | group_tabbing;
        case NL:
        case CLR:
        case SPGU:
        case SPGD:
        case DARR:
        case UARR: return EXECUTE | group_positioning;
        case EOLN + 1: return KEY_IGNORE;  // no key has this code
        default: return key >= EXTD ? EXECUTE | group_positioning : EXECUTE;
    }
}

int default_character_option(int character) {
    if (character == ' ') return EXECUTE | group_positioning | group_erasing;
    const auto& characters = video_setup().characters;
    const bool deliverable = characters ? (*characters)[character].display_byte != 0 : character != 0;
    return deliverable ? EXECUTE : KEY_IGNORE;
}

bool has_option(int key) { return key_is_character(key) || key_is_logical(key); }

int exchange_option_bits(int key, int mask, int value) {
    std::uint8_t& option = working_tables.options[key];
    return std::exchange(option, static_cast<std::uint8_t>((option & ~mask) | (value & mask))) & mask;
}

}  // namespace

int key_option(int key) { return has_option(key) ? working_tables.options[key] : 0; }

int key_remap(int key) { return key_is_logical(key) ? working_tables.remap[key - first_logical_key] : key; }

void key_init_option_tables() {
    for (int key = 0; key <= last_logical_key; ++key) {
        const int option = key_is_character(key) ? default_character_option(key) : default_logical_option(key);
        base_tables.options[key] = static_cast<std::uint8_t>(option);
    }
    std::iota(base_tables.remap.begin(), base_tables.remap.end(), first_logical_key);
    working_tables = base_tables;
}

bool key_filter_active() {
    return filter_setting != 0 && (single_hook(HookKind::key_playback) || single_hook(HookKind::key_record) ||
                                   single_hook(HookKind::key_filter));
}

DefaultKeyOptions::DefaultKeyOptions() : saved_(std::exchange(working_tables, base_tables)) {}

DefaultKeyOptions::~DefaultKeyOptions() { working_tables = saved_; }

ScopedKeyRouting::ScopedKeyRouting(int key, int routing)
    : key_(key), routing_(sm_keyoption(key, KEY_ROUTING, routing)), remap_(sm_keyoption(key, KEY_XLATE, key)) {}

ScopedKeyRouting::~ScopedKeyRouting() {
    sm_keyoption(key_, KEY_ROUTING, routing_);
    sm_keyoption(key_, KEY_XLATE, remap_);
}

}  // namespace kov

using namespace kov;

int sm_keyoption(int key, int kind, int value) try {
    if (!has_option(key)) return -1;
    switch (kind) {
        case KEY_ROUTING: return exchange_option_bits(key, key_routing_mask, value);
        case KEY_GROUP: return exchange_option_bits(key, key_group_mask, value);
        case KEY_XLATE:
            return key_is_logical(key) ? std::exchange(working_tables.remap[key - first_logical_key], value) : -1;
        default: return -1;
    }
}
KOV_BOUNDARY(-1)

int sm_keyfilter(int on) try { return on < 0 ? filter_setting : std::exchange(filter_setting, on); }
KOV_BOUNDARY(-1)
