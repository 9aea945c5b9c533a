// Bind markers, and the values that an execution gives them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <kov/dm_driver.h>

namespace kov {

struct Cursor;
struct reference_rec;

struct Parameter : dm_bind_rec {
    Parameter(std::string_view driver_name, std::string_view name_as_written, int offset, int direction_flag);
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;
    ~Parameter() { release(); }

    // Copies the bytes into a zero-filled buffer of at least `room`, with a terminator beyond. 0 or SM_MALLOC.
    int set_value(std::string_view bytes, int room = 0);
    void release();

    const std::string own_name;
    const std::string own_written_name;
    int direction;       // 0, DM_TYPE_OUTPUT or DM_TYPE_INPUT_OUTPUT
    bool given = false;  // in this execution
    bool secret = false;

private:
    void drop_value();

    void* buffer_ = nullptr;
    std::size_t buffer_size_ = 0;
};

// The transaction manager's slot: what a field held when it was selected. A negative occurrence is a deleted row.
inline std::optional<std::string> (*dm_before_image_hook)(const reference_rec& field, std::string_view name,
                                                          int occurrence) = nullptr;

// Finds the markers in the cursor's statement, rewrites them for its engine and makes its parameters. 0 or DM_BAD_ARGS.
int dm_bind_scan(Cursor& cursor);
// Gives the current cursor's parameters the values of a USING list, and binds them. 0 or a message number.
int dm_bind_values(Cursor& cursor, std::string_view values);
// Drops the values; the parameters stay. Destroying a parameter drops its value too.
void dm_bind_release(Cursor& cursor);

}  // namespace kov
