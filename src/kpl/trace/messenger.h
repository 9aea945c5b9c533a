// The debug messenger: a Java object that passes trace lines on to a web socket.
#pragma once

#include <string_view>

#include "kpl/trace/record.h"

namespace kov {

// The Java bridge's slots. The first answers the new object's id, or 0 or less.
inline int (*java_create_hook)(const char* text) = nullptr;
inline void (*java_call_hook)(const char* text) = nullptr;

// The messenger's object id; 0, after a message, when it cannot be made. "default" stands for the URL in the INI file.
int create_messenger(std::string_view url);

void send_to_messenger(int messenger, const TraceRecord& record, std::string_view line);

}  // namespace kov
