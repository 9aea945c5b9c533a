// The slot through which the screen manager and the portable COM functions reach the automation engine. The engine
// fills it when OLE has started and empties it at shut-down; while it is empty COM is off.
#pragma once

#include <cstdint>

#include "objects/ids.h"

namespace kov {

enum class ComRequest : int {
    get_property = 0,        // node, name (a member path), arguments; answers the value in `result`
    put_property = 1,        // node, name, arguments, value
    create_from_clsid = 2,   // name: a class id of 36 or 38 characters; answers the object id
    create_from_name = 3,    // name: a class name; with `license`, through the licensed class factory
    release_interfaces = 4,  // object_id: a COM object, whose interface ids all go
    release_record = 5,      // object: a record of kind 13 or 14 whose id is being deleted
    call_method = 6,         // object_id, name, arguments; answers the value in `result`
    set_handler = 7,         // object_id, name: the event, value: the handler text
    shut_down = 8,
    hresult_text = 9,  // object_id: the HRESULT; answers its text in `result`
    release_all = 10,
    receive_args = 11,     // arguments: the variables of the current incoming call to fill
    return_args = 12,      // arguments: the values to give back to it
    create_server = 13,    // name: a class name, started as a running server
    other_interface = 14,  // object_id, name: an interface id; answers the interface's object id
    attach_running = 15,   // name: a class name whose running instance is wanted
};

// One request. Texts handed in are the caller's; `result` is the engine's, valid until its next conversion.
struct com_request_rec {
    obj_id_node_rec node{};  // the target of codes 0 and 1; filled by the engine for codes 4, 6, 7 and 14
    const char* name = nullptr;
    const char* arguments = nullptr;
    const char* value = nullptr;
    const char* license = nullptr;
    const char* result = nullptr;
    std::int32_t object_id = 0;  // in for codes 4, 6, 7, 9 and 14; out for 2, 3, 13, 14 and 15
    object_rec* object = nullptr;
};

// Answers 0, or -1 on failure, as each code states.
using ComRequestHook = int (*)(ComRequest code, com_request_rec& request);
inline ComRequestHook com_request_hook = nullptr;

// Set by the engine where COM exists. The shell calls it once it has tried to start OLE, with the HRESULT of that
// attempt; it answers 0 when COM is on, 2 when it stays off. The shell keeps OLE until its own closing.
inline int (*com_startup_hook)(std::int32_t ole_started) = nullptr;

inline bool com_is_on() { return com_request_hook != nullptr; }

// Set by the Windows shell: a named picture rendered into a new bitmap (an HBITMAP that the caller owns), at its own
// size where an extent is 0; null when there is no such picture.
// Set by the Windows shell: lets go of what OLE holds for it, as COM shuts down.
inline void (*ole_shutdown_hook)() = nullptr;

// Set by COM: takes the names of an ActiveX widget's stored properties once its screen has been read.
inline void (*ax_register_object_hook)(const object_rec& widget) = nullptr;

inline void* (*com_picture_bitmap_hook)(const char* name, int width, int height) = nullptr;

}  // namespace kov
