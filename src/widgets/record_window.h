// The windows of our own classes that each own a record of the class, kept in the window's first extra word.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>

namespace kov {

// What such a window answers `message`. At WM_CREATE `create` makes the record from the creation's parameters, or
// answers null to refuse the window; at WM_DESTROY the record is deleted. Every other message goes to the record's
// `handle`, and what that leaves, or what comes when `Record::of` finds no record, to the default procedure.
template <typename Record, typename Create>
LRESULT wc_record_window_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam, Create create) {
    if (message == WM_CREATE) {
        std::unique_ptr<Record> record = create(*reinterpret_cast<const CREATESTRUCTA*>(lparam));
        if (!record) return -1;
        SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(record.release()));
        return 0;
    }
    Record* record = Record::of(window);
    if (message == WM_DESTROY) {
        SetWindowLongPtrA(window, 0, 0);
        delete record;
        return 0;
    }
    const std::optional<LRESULT> answer = record ? record->handle(message, wparam, lparam) : std::nullopt;
    return answer ? *answer : DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace kov
