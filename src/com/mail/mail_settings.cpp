#include "com/mail/mail_settings.h"

#include <memory>

#include <kov/mail.h>
#include <kov/properties.h>

namespace kov {
namespace {

std::unique_ptr<mail_settings_rec>& settings_record() {
    static std::unique_ptr<mail_settings_rec> record;
    return record;
}

bool accepted_flags(std::int32_t flags) {
    return (flags >= 0 && flags <= (PV_MAPI_NEW_SESSION | PV_MAPI_LOGON_UI | PV_MAPI_PASSWORD_UI)) ||
           flags == PV_USE_CDO || flags == (PV_USE_CDO | PV_USE_CDO_SSH);
}

void logoff(mail_settings_rec& settings) {
    if (settings.connected && mail_transport.logoff) mail_transport.logoff(settings);
    settings.connected = false;
}

std::string* text_setting(mail_settings_rec& settings, int property) {
    switch (property) {
        case PR_MAIL_PROFILE: return &settings.profile;
        case PR_MAIL_PASSWORD: return &settings.password;
        case PR_MAIL_SERVER: return &settings.server;
        case PR_MAIL_USERNAME: return &settings.user_name;
        case PR_MAIL_MAPI_WHERE_FAILED: return &settings.where_failed;
        default: return nullptr;
    }
}

}  // namespace

mail_settings_rec& mail_settings() {
    std::unique_ptr<mail_settings_rec>& record = settings_record();
    if (!record) record = std::make_unique<mail_settings_rec>();
    return *record;
}

void mail_settings_reset() { settings_record().reset(); }

int mail_transport_send(mail_object_rec& mail) {
    mail_settings_rec& settings = mail_settings();
    if (!mail_transport.send) return PR_E_MALLOC;
    return mail_transport.send(mail, settings);
}

void mail_transport_shutdown() {
    if (settings_record()) logoff(*settings_record());
}

int mail_settings_get(prop_request_rec& request) {
    mail_settings_rec& settings = mail_settings();
    PropValue& value = request.value;
    switch (request.property) {
        case PR_MAIL_CONNECTED: value.integer = settings.connected; break;
        case PR_MAIL_FLAGS: value.integer = settings.flags; break;
        case PR_MAIL_PORT: value.integer = settings.port; break;
        case PR_MAIL_MAPI_RC: value.integer = settings.last_result; break;
        default:
            if (const std::string* const text = text_setting(settings, request.property)) value.text = *text;
            break;
    }
    return 0;
}

int mail_settings_set(prop_request_rec& request) {
    mail_settings_rec& settings = mail_settings();
    const PropValue& value = request.value;
    settings.where_failed.clear();
    switch (request.property) {
        case PR_MAIL_CONNECTED:
            if (!value.integer) {
                logoff(settings);
                return 0;
            }
            if (settings.flags & PV_USE_CDO) return PR_E_VALUE;
            if (!settings.connected && mail_transport.logon) settings.connected = mail_transport.logon(settings);
            return settings.connected ? 0 : PR_E_NO_WINDOW;
        case PR_MAIL_FLAGS:
            if (!accepted_flags(value.integer)) return PR_E_VALUE;
            settings.flags = value.integer;
            logoff(settings);
            return 0;
        case PR_MAIL_PORT:
            if (value.integer < 0 || value.integer > 65535) return PR_E_VALUE;
            settings.port = value.integer;
            return 0;
        default:
            if (std::string* const text = text_setting(settings, request.property)) {
                *text = value.text;
                logoff(settings);
                return 0;
            }
            return PR_E_READ_ONLY;
    }
}

}  // namespace kov
