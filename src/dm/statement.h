// The statement in progress. Application code that runs inside it (a handler, a field's validation) may run
// statements of its own; after each of them the engine, connection and cursor are current again as they were.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <kov/dm_driver.h>

namespace kov {

struct Connection;
struct Cursor;
struct Engine;

enum class Prefix { none, engine, connection, cursor };

struct Statement {
    std::string_view text;    // with its prefix
    std::string_view proper;  // without it
    std::string_view name;    // its keywords, such as "DECLARE CURSOR"
    Prefix prefix = Prefix::none;
    Engine* engine_to_restore = nullptr;
    std::string_view declared_name;           // what DECLARE declares
    std::optional<std::uint32_t> entry_time;  // for the event function
    bool delegating = false;                  // the compatibility engine is at work for it
    bool delegated = false;                   // the compatibility engine returned it
};

// The current engine with its current connection and cursor. It must not outlast the statement that took it.
struct Selection {
    static Selection current();
    // What has been closed since is left out.
    void restore() const;

    Engine* engine = nullptr;
    Connection* connection = nullptr;
    Cursor* cursor = nullptr;
};

// Makes a text the statement in progress. At the end the engine to restore is current, or, inside another statement,
// all is as that one had it.
class [[nodiscard]] StatementScope {
public:
    explicit StatementScope(std::string_view text);
    StatementScope(const StatementScope&) = delete;
    StatementScope& operator=(const StatementScope&) = delete;
    ~StatementScope();

private:
    // What the outer statement has yet to read in its engine's record.
    struct Outcome {
        dm_param_block parameters{};
        int error_code = 0;
        int row_count = 0;
        int serial = 0;
    };

    void resume_outer();

    Statement statement_;
    Statement* outer_;
    Selection selection_;
    Outcome outcome_;
};

// Between statements it is an empty one.
Statement& dm_statement();
// How many statements have begun in this run, those that run inside another included: code that hears of one
// statement's outcome can tell afterwards whether another statement followed it.
std::uint64_t dm_statements_begun();
inline Prefix dm_prefix() { return dm_statement().prefix; }

// The statement's text as it may be shown or handed out: without its passwords.
std::string dm_shown_statement();

// Takes over an engine, connection or cursor that has been closed. It stays in memory, marked `closed`, until the
// outermost statement ends, so code that has run the application's code can still ask.
void dm_retire(std::shared_ptr<void> record);

}  // namespace kov
