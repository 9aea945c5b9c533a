// The two transports of the Windows build: the messaging library and CDO.
#pragma once

#include <string>

namespace kov {

struct mail_object_rec;
struct mail_settings_rec;

// The messaging library, loaded by this name when the settings are first used.
inline std::string mail_mapi_library = "mapi32.dll";

// Sends through CDO over SMTP with the server settings; 0, or PR_E_ERROR with the failure recorded.
int mail_cdo_send(mail_object_rec& mail, mail_settings_rec& settings);

}  // namespace kov
