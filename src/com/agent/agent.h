// The interface of an automated GUI test tool: with the option QAP, the run-time loads the tool's agent library and
// registers functions through which test scripts read and set properties of controls, screens and grids, and the
// cells of grids.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace kov {

// The agent's calling convention for what it calls and what calls it. Its library is made for the platform's own.
#define KOV_QAP_CALL __stdcall

// One argument of a call: its value from byte 8.
struct qap_cell_rec {
    std::byte head[8];
    union {
        std::int32_t integer;
        const char* text;
        double real;
    } value;
};
static_assert(sizeof(qap_cell_rec) == 16);

// What the agent hands to a registered function: words of a pointer's size, the addressed window first and the
// arguments fourth.
struct qap_call_rec {
    HWND window;
    void* reserved[2];
    const qap_cell_rec* arguments;
};
static_assert(offsetof(qap_call_rec, arguments) == 3 * sizeof(void*));

using QapFunction = void(KOV_QAP_CALL*)(const qap_call_rec*);

// Registration type codes.
enum QapType : int {
    qap_integer = 17,
    qap_real = 18,
    qap_text = 19,
    qap_text_list = 147,
    qap_integer_argument = 273,
    qap_real_argument = 274,
    qap_text_argument = 275,
};

// Has the agent started with the shell and stopped at its shut-down, when the INI file asks for it.
void agent_install();

}  // namespace kov
