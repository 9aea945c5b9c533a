// The tables of services that driver and model libraries get.
#pragma once

#include <kov/dm_library.h>

namespace kov {

// Both last as long as the program. The transaction manager fills in the services that are its own.
driver_services_vector& dm_driver_services();
model_services_vector& dm_model_services();

}  // namespace kov
