// The one entry through which the presentation interface reaches the window system.
#pragma once

#include <memory>
#include <type_traits>

namespace kov {

// Results of opcodes and notices.
inline constexpr int px_ok = 0;
inline constexpr int px_failed = -1;
inline constexpr int px_no_object = -2;  // no such object, record or window
inline constexpr int px_no_geometry = -3;
inline constexpr int px_empty_bounds = -4;
inline constexpr int px_not_handled = -6;
inline constexpr int px_cannot_create = -7;
inline constexpr int px_no_selection = -8;
inline constexpr int px_no_window = -9;
inline constexpr int px_system_failure = -10;
inline constexpr int px_cannot_answer = -12;
inline constexpr int px_not_applicable = -14;
inline constexpr int px_window_not_made = -17;
inline constexpr int px_handled = -18;

// An unknown opcode does nothing and answers 0. Window procedures may run inside a call and re-enter the interface.
using WindowSystemDispatch = int (*)(unsigned opcode, int argument, void* data);

WindowSystemDispatch px_get_dispatch();
void px_set_dispatch(WindowSystemDispatch dispatch);

// An opcode, with the type of its data.
template <typename Data = void>
struct Opcode {
    unsigned code;
};

template <typename Data>
int px_send(Opcode<Data> opcode, int argument = 0, std::type_identity_t<Data>* data = nullptr) {
    return px_get_dispatch()(opcode.code, argument, const_cast<std::remove_const_t<Data>*>(data));
}

template <typename Data>
requires(!std::is_void_v<Data>) int px_send(Opcode<Data> opcode, int argument, std::type_identity_t<Data>& data) {
    return px_send(opcode, argument, &data);
}

// Base of what the window system keeps beside a record of the interface, in its member `wdata`. The window system
// sets and resets it while handling the record's create and free opcodes.
struct WindowData {
    virtual ~WindowData() = default;
};
using WindowDataSlot = std::unique_ptr<WindowData>;

// Null when the record is null or has none.
template <typename Data, typename Record>
Data* window_data(const Record* record) {
    return record ? static_cast<Data*>(record->wdata.get()) : nullptr;
}

}  // namespace kov
