#include "dm/fake_driver.h"

#include <algorithm>
#include <array>

#include "dm/driver_calls.h"
#include "dm/status/diagnostics.h"
#include "runtime/text.h"

namespace kov::test {
namespace {

constexpr int column_size = 40;
constexpr int all_standard_options = (1 << DM_OPTION_COUNT) - 1;
constexpr dm_keyword own_options[] = {{"CONN_STRING", 0}};

constexpr dm_operation_code text_operations[] = {
    DM_OP_EXECUTE_IMMEDIATE,
    DM_OP_PREPARE,
    DM_OP_COMMIT,
    DM_OP_ROLLBACK,
    DM_OP_BEGIN,
    DM_OP_SAVE,
    DM_OP_CANCEL,
    DM_OP_FLUSH,
    DM_OP_BROWSE,
    DM_OP_UPDATE,
    DM_OP_SET_BUFFER,
    DM_OP_SET,
    DM_OP_RESOLVE_TYPE,
    DM_OP_SELECT_SERVER,
    DM_OP_SELECT_DATABASE,
    DM_OP_BLOB_INFO,
    DM_OP_BLOB_WRITE,
    DM_OP_SET_NULL,
    DM_OP_CONNECT,
    DM_OP_PREPARE_COMMIT,
};

// Each engine needs a routine of its own.
std::array<FakeDriver*, 4> drivers;
template <std::size_t slot>
int routine(int operation) {
    return drivers[slot]->call(operation);
}
constexpr support_routine routines[] = {routine<0>, routine<1>, routine<2>, routine<3>};

}  // namespace

FakeDriver::FakeDriver(const std::string& name) : name_(name) {
    const auto slot = static_cast<std::size_t>(std::ranges::find(drivers, nullptr) - drivers.begin());
    drivers.at(slot) = this;
    dm_init(name.c_str(), routines[slot], 0, nullptr);
    Engine& record = engine();
    record.flags = DM_ENGINE_ARRAY_FETCH | DM_ENGINE_REDESCRIBE | DM_ENGINE_IMMEDIATE | DM_ENGINE_MANY_CONNECTED |
                   DM_ENGINE_MANY_DECLARED;
    record.named_cursor_limit = DM_MAX_CURSORS;
    record.cursor_private_size = sizeof(Position);
    record.option_mask = all_standard_options;
    record.option_table = own_options;
    record.option_count = std::size(own_options);
    calls.clear();
}

FakeDriver::~FakeDriver() {
    replaced.clear();
    dm_reset(name_.c_str());
    *std::ranges::find(drivers, this) = nullptr;
}

FakeDriver::Result FakeDriver::numbers(const std::string& column, int count) {
    Result result{{column}, {}};
    for (int number = 1; number <= count; ++number) result.rows.push_back({std::to_string(number)});
    return result;
}

void FakeDriver::fail(dm_operation_code operation, int code, const std::string& text) {
    replaced[operation] = [=, this] {
        note_error(code, text);
        return DM_DRIVER_FAILED;
    };
}

void FakeDriver::note_error(int code, const std::string& text) {
    engine().error.code = code;
    engine().error.text = text.c_str();
    dm_engine_note(DM_NOTE_ERROR);
}

int FakeDriver::count(dm_operation_code operation) const {
    return static_cast<int>(std::ranges::count(calls, int{operation}, &Call::operation));
}

std::string FakeDriver::last(dm_operation_code operation) const {
    const auto call =
        std::find_if(calls.rbegin(), calls.rend(), [&](const Call& c) { return c.operation == operation; });
    return call == calls.rend() ? "none" : std::string(trim(call->connection + "/" + call->cursor + " " + call->text));
}

int FakeDriver::call(int operation) {
    const bool has_text = std::ranges::count(text_operations, operation) > 0;
    calls.push_back({operation, dm_current_connection() ? dm_current_connection()->name : "",
                     dm_current_cursor() ? dm_current_cursor()->name : "",
                     std::string(text_view(has_text ? static_cast<const char*>(dm_parameters().object) : nullptr))});
    const auto replacement = replaced.find(operation);
    return replacement != replaced.end() ? replacement->second() : serve(operation);
}

int FakeDriver::serve(int operation) {
    switch (operation) {
        case DM_OP_EXECUTE_IMMEDIATE: engine().row_count = 1; return 0;
        case DM_OP_EXECUTE: return execute();
        case DM_OP_COLUMN_COUNT:
            dm_parameters().index = results.empty() ? 0 : static_cast<int>(results[position().result].columns.size());
            return 0;
        case DM_OP_DESCRIBE_COLUMN: return describe();
        case DM_OP_FETCH: return fetch();
        case DM_OP_POSITION: return move_to_row();
        default: return 0;
    }
}

int FakeDriver::execute() {
    Cursor& cursor = *dm_current_cursor();
    position() = {cursor.has(DM_CURSOR_MORE_RESULTS) ? position().result + 1 : 0, 0};
    cursor.set(DM_CURSOR_MORE_RESULTS, position().result + 1 < results.size());
    cursor.clear(DM_CURSOR_NO_MORE_ROWS);
    return 0;
}

int FakeDriver::describe() {
    dm_param_block& answer = dm_parameters();
    const std::string& name = results[position().result].columns[static_cast<std::size_t>(answer.index) - 1];
    answer.value = static_cast<int>(copy_text({answer.text, dm_max_name_length + 1}, name));
    answer.index = answer.length = column_size;
    answer.type = DM_TYPE_CHAR | DM_TYPE_NULL;
    return 0;
}

int FakeDriver::fetch() {
    const std::vector<Row>& rows = results[position().result].rows;
    int& count = engine().row_count = 0;
    while (count < dm_parameters().index && position().next_row < rows.size())
        deliver(rows[position().next_row++], count++);
    return count > 0 ? 0 : DM_NO_MORE_ROWS;
}

int FakeDriver::move_to_row() {
    position().next_row = static_cast<std::size_t>(dm_parameters().row);
    deliver(results[position().result].rows.at(position().next_row - 1), 0);
    return 0;
}

void FakeDriver::deliver(const Row& row, int index) {
    const dm_column_rec* column = dm_current_cursor()->columns;
    for (const std::optional<std::string>& value : row) {
        if (column->indicators) column->indicators[index] = value ? 0 : -1;
        if (column->row_length > 0) {
            char* const place = static_cast<char*>(column->data) + index * column->row_length;
            copy_text({place, static_cast<std::size_t>(column->row_length)}, value.value_or(""));
        }
        column = column->next;
    }
}

}  // namespace kov::test
