// Events of COM objects: a sink on the object's default source interface calls the KPL handler attached to each
// event, and while a handler runs its event is the current incoming call, whose arguments KPL receives and returns.
#pragma once

#include <string_view>

#include "com/engine/records_win32.h"

namespace kov {

// Connects a sink to the object's default source interface; null when the object has none (it then has no events).
com_event_conn_rec* com_event_connect(com_object_rec& owner);
// Frees the connection and the objects its events made; one whose event is running goes when that event returns.
void com_event_conn_free(com_event_conn_rec* connection);

// The sink, when the IID is the connection's event interface; else E_NOINTERFACE.
HRESULT com_event_query(com_event_conn_rec* connection, REFIID iid, void** result);

// E_NOINTERFACE without events, DISP_E_MEMBERNOTFOUND for an unknown event (names compared without case).
HRESULT com_event_handler_set(com_event_conn_rec* connection, std::string_view event, std::string_view handler);

// The current incoming call's arguments into KPL targets, or KPL values into its out parameters: 1 when done, 0
// when there is no incoming call (or its arguments cannot be read), else a message number.
int com_receive_args(std::string_view text);
int com_return_args(std::string_view text);

}  // namespace kov
