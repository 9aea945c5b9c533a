// The portable face of COM: what the engine and the rest of the run-time need of the sm_com_ functions.
#pragma once

#include "objects/object.h"

namespace kov {

// Registers COM as object provider 2; the engine does so once OLE has started.
void com_register_provider();

// The engine's answer to sm_com_QueryInterface; empty while COM is off. Answers an HRESULT.
inline int (*com_query_interface_hook)(object_rec& object, const void* interface_id, void** result) = nullptr;

// Installs the KPL functions (again for each session) and, once, the property of the current provider, the deletion
// of COM and external objects, the statements receive_args and return_args, and the shut-down of COM with the
// screen manager.
void com_install();

}  // namespace kov
