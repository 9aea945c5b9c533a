// The transport settings of the mail system object, and the slot through which a transport sends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "objects/properties.h"

namespace kov {

struct mail_object_rec;

inline constexpr std::int32_t mail_default_port = 9999;

struct mail_settings_rec {
    std::int32_t flags = 0;  // PV_ values of <kov/mail.def>
    std::int32_t port = mail_default_port;
    std::string server;
    std::string user_name;
    std::string password;
    std::string profile;
    std::string where_failed;  // the last failure, in words; empty when none
    std::int32_t last_result = 0;
    bool connected = false;  // a transport session is open
};

// What sends mail: Simple MAPI, or CDO when PV_USE_CDO is set. Each member may be null while no transport is built
// into the program: a send then fails with PR_E_MALLOC and a connect with PR_E_NO_WINDOW, as when the library that
// a transport loads is missing.
struct MailTransport {
    int (*send)(mail_object_rec& mail, mail_settings_rec& settings) = nullptr;
    bool (*logon)(mail_settings_rec& settings) = nullptr;  // true when a session is open afterwards
    void (*logoff)(mail_settings_rec& settings) = nullptr;
};
inline MailTransport mail_transport;

// Made on first use, with the settings of a new run; freed at shut-down.
mail_settings_rec& mail_settings();
void mail_settings_reset();

// Sends a message, its header values already taken from the mail system object.
int mail_transport_send(mail_object_rec& mail);
// Ends any session.
void mail_transport_shutdown();

// Property handlers of the settings (row argument: the property id).
int mail_settings_get(prop_request_rec& request);
int mail_settings_set(prop_request_rec& request);

}  // namespace kov
