// The statement in progress. Application code that runs inside it (a handler, a field's validation) may run
// statements of its own; after each of them the engine, connection and cursor are current again as they were.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kov {

struct Engine;

enum class Prefix { none, engine, connection, cursor };

struct Statement {
    std::string_view text;  // with its prefix
    std::string_view name;  // its keywords, such as "DECLARE CURSOR"
    Prefix prefix = Prefix::none;
    Engine* engine_to_restore = nullptr;
};

// Between statements it is an empty one.
Statement& dm_statement();
inline Prefix dm_prefix() { return dm_statement().prefix; }

// The statement's text as it may be shown or handed out: without its passwords.
std::string dm_shown_statement();

// Takes over an engine, connection or cursor that has been closed. It stays in memory, marked `closed`, until the
// outermost statement ends, so code that has run the application's code can still ask.
void dm_retire(std::shared_ptr<void> record);

}  // namespace kov
