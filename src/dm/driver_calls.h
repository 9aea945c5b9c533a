// Calls of the current engine's driver. There must be a current engine.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include <kov/dm_driver.h>

namespace kov {

// 0 or a message number: DM_DRIVER_FAILED becomes the message that suits the operation.
int dm_call_driver(dm_operation_code operation);
// The same with the parameter block's object set first: to a record, or to a terminated copy of a text.
int dm_call_driver_on(dm_operation_code operation, void* object);
int dm_call_driver_with(dm_operation_code operation, std::string_view text);
// The same with the engine's arguments, at most DM_MAX_ARGUMENTS, set for this call alone.
int dm_call_driver_with_arguments(dm_operation_code operation, std::span<const std::string> arguments);
// For the operations that answer with a block of sm_fmalloc, which `text` takes over.
int dm_call_driver_text(dm_operation_code operation, void* object, std::string& text);

// The current engine's.
dm_param_block& dm_parameters();

// Room for the texts that pass to and from a driver. What it holds lasts until the next call into the manager.
inline constexpr std::size_t dm_scratch_size = 2048;
std::span<char, dm_scratch_size> dm_scratch_buffer();

// Replaces one of the `char*` members of the shared records.
void dm_replace_text(char*& member, std::string_view text);

}  // namespace kov
