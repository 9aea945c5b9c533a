// Java handlers: the object that the class tag factory gives for an object's java tag, and the method of it that each
// event calls.
#pragma once

#include <cstdarg>

namespace kov {

struct calc_value_rec;
struct screen_rec;

// An event of JavaEvent with its arguments; the answer is the handler's for field and grid events, else 0.
int java_handle_event(int event, std::va_list arguments);

// A method of a screen's handler, for a transaction monitor or middleware layer: 1 when it ran, else 0.
int java_screen_method(screen_rec* screen, const char* method, calc_value_rec* value);

// Forgets the method ids of the handler classes.
void java_forget_handler_methods();

}  // namespace kov
