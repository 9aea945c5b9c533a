// What the application does when the Windows session ends, as its properties "queryendsession" and "endsession_func"
// say. The parameters are those of the two messages.
#pragma once

#include <cstdint>

namespace kov {

// 1 when the session may end and 0 when not, or the answer of the application's function.
int app_query_end_session(std::int32_t wparam, std::int32_t lparam);

// Calls the application's function and answers its result. Without one, shuts the screen manager down if the session
// really ends, and answers 0.
int app_end_session(std::int32_t wparam, std::int32_t lparam);

}  // namespace kov
