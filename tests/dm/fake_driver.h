#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dm/cursor.h"

namespace kov::test {

// A driver that keeps a log of its calls and serves the same results to every SELECT. Any operation can be replaced.
class FakeDriver {
public:
    using Row = std::vector<std::optional<std::string>>;
    struct Result {
        std::vector<std::string> columns;  // all of them nullable texts
        std::vector<Row> rows;
    };
    struct Call {
        int operation;
        std::string connection, cursor;
        std::string text;  // the object, of the operations that pass a text
    };

    // Registers an engine with the features of a well-equipped database. At most four exist at a time.
    explicit FakeDriver(const std::string& name);
    FakeDriver(const FakeDriver&) = delete;
    FakeDriver& operator=(const FakeDriver&) = delete;
    ~FakeDriver();

    Engine& engine() const { return *dm_engine_find(name_); }
    // One column that holds the numbers from 1.
    static Result numbers(const std::string& column, int count);

    // From now on the operation fails with this native error.
    void fail(dm_operation_code operation, int code = 1, const std::string& text = "refused");
    void note_error(int code, const std::string& text);

    int count(dm_operation_code operation) const;
    // The newest call of the operation, as "connection/cursor text"; "none" without one.
    std::string last(dm_operation_code operation) const;

    // What the driver does unless `replaced` has the operation.
    int serve(int operation);
    int call(int operation);

    std::vector<Result> results;
    std::map<int, std::function<int()>> replaced;
    std::vector<Call> calls;

private:
    struct Position {
        std::size_t result;
        std::size_t next_row;
    };

    Position& position() const { return *static_cast<Position*>(engine().current_cursor->driver_data); }
    int execute();
    int describe();
    int fetch();
    int move_to_row();
    void deliver(const Row& row, int index);

    std::string name_;
};

}  // namespace kov::test
