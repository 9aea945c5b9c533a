// What the screen manager does with each character and logical key.
#pragma once

#include <array>
#include <cstdint>

#include "screen/keys/key_codes.h"

namespace kov {

// An option byte is the routing (EXECUTE, RETURN) and, above it, the group bits that steer field navigation.
inline constexpr int key_routing_mask = EXECUTE | RETURN;
inline constexpr int key_group_mask = 0xFC;

// The option byte in force; 0 for a key that is neither a character nor a logical key.
int key_option(int key);
inline int key_routing(int key) { return key_option(key) & key_routing_mask; }
inline int key_group(int key) { return key_option(key) & key_group_mask; }
// What KEY_XLATE makes of a logical key; any other key stays itself.
int key_remap(int key);

// Builds the tables from the video description, dropping every change made with sm_keyoption.
void key_init_option_tables();

// Whether the playback, filter and record hooks are in use.
bool key_filter_active();

struct KeyOptionTables {
    std::array<std::uint8_t, last_logical_key + 1> options{};
    std::array<int, last_logical_key - first_logical_key + 1> remap{};
};

// Gives every key its default options until the scope ends, for the run-time's own dialogs.
class [[nodiscard]] DefaultKeyOptions {
public:
    DefaultKeyOptions();
    DefaultKeyOptions(const DefaultKeyOptions&) = delete;
    DefaultKeyOptions& operator=(const DefaultKeyOptions&) = delete;
    ~DefaultKeyOptions();

private:
    KeyOptionTables saved_;
};

// Gives one key a routing, and no remapping, until the scope ends.
class [[nodiscard]] ScopedKeyRouting {
public:
    ScopedKeyRouting(int key, int routing);
    ScopedKeyRouting(const ScopedKeyRouting&) = delete;
    ScopedKeyRouting& operator=(const ScopedKeyRouting&) = delete;
    ~ScopedKeyRouting();

private:
    int key_;
    int routing_;
    int remap_;
};

}  // namespace kov
