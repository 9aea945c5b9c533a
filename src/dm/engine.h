// The registered engines, and which of them is current.
#pragma once

#include <bitset>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <kov/dm_driver.h>

#include "dm/chain.h"
#include "runtime/memory.h"

namespace kov {

struct Connection;
struct Cursor;

inline constexpr std::size_t dm_max_name_length = 31;

// Beside the type that a built-in driver answers for a value that a procedure gives back: a number, described as a
// double, that comes as its text with every digit, as an exact decimal column is fetched.
inline constexpr int dm_type_number_as_text = 0x8000;

struct Engine : engine_rec {
    static constexpr int highest_cursor_number = 256;

    Engine(std::string_view name, support_routine routine);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    bool has(dm_engine_flag flag) const { return (flags & flag) != 0; }
    bool has(dm_engine_flag2 flag) const { return (flags2 & flag) != 0; }
    // Those of the statement in progress; each may be null.
    Connection* connection() const;
    Cursor* cursor() const;

    std::span<const dm_keyword> own_options() const { return {option_table, static_cast<std::size_t>(option_count)}; }

    const std::string own_name;
    std::bitset<DM_STMT_LAST_CODE + 1> refused_statements;
    std::bitset<highest_cursor_number + 2> cursor_numbers;
    int cursor_count = 0;
    std::optional<std::string> noted_error;  // the text of the statement's last native error
    std::string text_argument;               // see dm_call_driver_with
    OwnedBlock<void> own_private_area;
    void* driver_library = nullptr;
    void* model_library = nullptr;
    bool closed = false;  // see dm_retire
};

inline Engine* dm_current_engine = nullptr;

// Newest first.
Chain<Engine> dm_engines();
// An empty name means the current engine.
Engine* dm_engine_find(std::string_view name);

// Tells the user why dm_init has failed.
void dm_report_init_error(int error);

// The name of the engine's transaction model, such as "dm_odb1"; empty when the engine is unknown or has no prefix.
std::string dm_engine_model_name(std::string_view engine);
std::string_view dm_engine_model_prefix(std::string_view engine);

// Whether the current engine, if there is one, accepts a statement (a dm_statement_code).
bool dm_cap_test(int statement);
void dm_cap_set(int statement, int accepted);

bool dm_dbi4_compatible();

}  // namespace kov
