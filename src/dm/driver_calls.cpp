#include "dm/driver_calls.h"

#include <algorithm>
#include <array>

#include "dm/engine.h"
#include "dm/status/diagnostics.h"
#include "runtime/text.h"

namespace kov {
namespace {

int failure_message(dm_operation_code operation) {
    switch (operation) {
        case DM_OP_CONNECT: return DM_LOGON_DENIED;
        case DM_OP_DATE_TO_LITERAL:
        case DM_OP_DATE_TO_NATIVE:
        case DM_OP_DATE_FROM_NATIVE: return DM_INVALID_DATE;
        case DM_OP_COMMIT: return DM_COMMIT;
        case DM_OP_ROLLBACK: return DM_ROLLBACK;
        case DM_OP_PREPARE: return DM_PARSE_ERROR;
        case DM_OP_PARAMETER_COUNT: return DM_BIND_COUNT;
        case DM_OP_BIND_PARAMETER: return DM_BIND_VAR;
        case DM_OP_COLUMN_COUNT:
        case DM_OP_DESCRIBE_COLUMN:
        case DM_OP_COLUMN_LENGTH:
        case DM_OP_BIND_COLUMN: return DM_DESC_COL;
        case DM_OP_FETCH: return DM_FETCH;
        default: return DM_ABORTED;
    }
}

}  // namespace

int dm_call_driver(dm_operation_code operation) {
    if (operation == DM_OP_DATE_TO_LITERAL || operation == DM_OP_DATE_TO_NATIVE) dm_status_reset();
    dm_restart_notes();
    const int result = dm_current_engine->routine(operation);
    return result == DM_DRIVER_FAILED ? failure_message(operation) : result;
}

int dm_call_driver_on(dm_operation_code operation, void* object) {
    dm_parameters().object = object;
    return dm_call_driver(operation);
}

int dm_call_driver_with(dm_operation_code operation, std::string_view text) {
    // The copy outlasts the call: a driver may answer with a pointer into it.
    std::string& copy = dm_current_engine->text_argument;
    copy = text;
    return dm_call_driver_on(operation, copy.data());
}

int dm_call_driver_with_arguments(dm_operation_code operation, std::span<const std::string> arguments) {
    Engine& engine = *dm_current_engine;
    engine.argument_count = static_cast<int>(arguments.size());
    std::ranges::transform(arguments, engine.arguments, &std::string::c_str);
    const int result = dm_call_driver_on(operation, nullptr);
    engine.argument_count = 0;
    std::ranges::fill(engine.arguments, nullptr);
    return result;
}

int dm_call_driver_text(dm_operation_code operation, void* object, std::string& text) {
    dm_parameters().text = nullptr;
    const int result = dm_call_driver_on(operation, object);
    const OwnedBlock<char> answer(result == 0 ? std::exchange(dm_parameters().text, nullptr) : nullptr);
    text = text_view(answer.get());
    return result;
}

dm_param_block& dm_parameters() { return dm_current_engine->parameters; }

std::span<char, dm_scratch_size> dm_scratch_buffer() {
    alignas(std::max_align_t) static std::array<char, dm_scratch_size> buffer;
    return buffer;
}

void dm_replace_text(char*& member, std::string_view text) { sm_ffree(std::exchange(member, allocate_text(text))); }

}  // namespace kov
