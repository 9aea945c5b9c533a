// The transport settings of the mail system object, and the slots through which the transports send.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
    std::string where_failed;    // the last failure, in words; empty when none
    std::int32_t last_code = 0;  // the last code a transport answered, or the system's error of a failed load
    std::uintptr_t session = 0;  // the open messaging session; 0 when none
    void* window = nullptr;      // owns the transport's dialogs: the application's frame, taken at each logon
};

// What sends mail: the messaging library, or CDO when PV_USE_CDO is set. A slot may be null where no transport is
// built into the program: a send then fails as when the library is missing, with PR_E_MALLOC, a CDO send with
// PR_E_ERROR, and a connect leaves no session.
struct MailTransport {
    void (*start)(mail_settings_rec& settings) = nullptr;  // when the settings are made: loads the library
    int (*send)(mail_object_rec& mail, mail_settings_rec& settings) = nullptr;
    int (*cdo_send)(mail_object_rec& mail, mail_settings_rec& settings) = nullptr;
    void (*logon)(mail_settings_rec& settings) = nullptr;  // leaves `session` open, or 0 with the failure recorded
    void (*logoff)(mail_settings_rec& settings) = nullptr;
    void (*stop)() = nullptr;  // after the settings are freed: unloads the library
};
extern MailTransport mail_transport;
// Fills the slots with the transports this program has; the portable build has none.
void mail_transports_install();

// Made on first use, with the settings of a new run; freed at shut-down.
mail_settings_rec& mail_settings();

// What a transport's failure leaves in the settings when memory ran out.
inline constexpr const char* out_of_memory_text = "malloc failed";

// Sends a message, its header values already taken from the mail system object. Memory running out in the transport
// fails the send with PR_E_MALLOC, over CDO with PR_E_ERROR, and leaves out_of_memory_text.
int mail_transport_send(mail_object_rec& mail);
// Logs off, frees the settings and ends the transport.
void mail_transport_shutdown();
void mail_logoff(mail_settings_rec& settings);

// "<step> failed returning value <name>", or "... unexpected value <code>" for a code without a name.
std::string mail_step_failure(std::string_view step, int code);

// Property handlers of the settings.
int mail_settings_get(prop_request_rec& request);
int mail_settings_set(prop_request_rec& request);

}  // namespace kov
