#include "com/mail/mail_settings.h"

#include <memory>
#include <new>

#include <kov/mail.h>
#include <kov/properties.h>

#include "runtime/format.h"

namespace kov {
namespace {

std::unique_ptr<mail_settings_rec>& settings_record() {
    static std::unique_ptr<mail_settings_rec> record;
    return record;
}

constexpr std::int32_t highest_port = 65535;

bool accepted_flags(std::int32_t flags) {
    return (flags >= 0 && flags <= (PV_MAPI_NEW_SESSION | PV_MAPI_LOGON_UI | PV_MAPI_PASSWORD_UI)) ||
           flags == PV_USE_CDO || flags == (PV_USE_CDO | PV_USE_CDO_SSH);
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

struct CodeName {
    int code;
    std::string_view name;
};
constexpr CodeName code_names[] = {
    {1, "MAPI_E_USER_ABORT"},
    {2, "MAPI_E_FAILURE"},
    {3, "MAPI_E_LOGIN_FAILURE"},
    {4, "MAPI_E_DISK_FULL"},
    {5, "MAPI_E_INSUFFICIENT_MEMORY"},
    {9, "MAPI_E_TOO_MANY_FILES"},
    {10, "MAPI_E_TOO_MANY_RECIPIENTS"},
    {11, "MAPI_E_ATTACHMENT_NOT_FOUND"},
    {12, "MAPI_E_ATTACHMENT_OPEN_FAILURE"},
    {14, "MAPI_E_UNKNOWN_RECIPIENT"},
    {15, "MAPI_E_BAD_RECIPTYPE"},
    {18, "MAPI_E_TEXT_TOO_LARGE"},
    {19, "MAPI_E_INVALID_SESSION"},
    {20, "MAPI_E_TYPE_NOT_SUPPORTED"},
    {21, "MAPI_E_AMBIGUOUS_RECIPIENT"},
    {23, "MAPI_E_NETWORK_FAILURE"},
    {25, "MAPI_E_INVALID_RECIPS"},
    {26, "MAPI_E_NOT_SUPPORTED"},
};

}  // namespace

MailTransport mail_transport;

void mail_logoff(mail_settings_rec& settings) {
    if (settings.session && mail_transport.logoff) mail_transport.logoff(settings);
    settings.session = 0;
}

mail_settings_rec& mail_settings() {
    std::unique_ptr<mail_settings_rec>& record = settings_record();
    if (!record) {
        record = std::make_unique<mail_settings_rec>();
        if (mail_transport.start) mail_transport.start(*record);
    }
    return *record;
}

std::string mail_step_failure(std::string_view step, int code) {
    std::string text = format_text("%s failed returning ", step);
    for (const CodeName& known : code_names) {
        if (known.code == code) return text + "value " + std::string(known.name);
    }
    return text + format_text("unexpected value %d", code);
}

int mail_transport_send(mail_object_rec& mail) {
    mail_settings_rec& settings = mail_settings();
    const bool cdo = (settings.flags & PV_USE_CDO) != 0;
    try {
        if (cdo) {
            settings.where_failed.clear();
            return mail_transport.cdo_send ? mail_transport.cdo_send(mail, settings) : PR_E_ERROR;
        }
        if (!mail_transport.send) return PR_E_MALLOC;
        return mail_transport.send(mail, settings);
    } catch (const std::bad_alloc&) {
        // A text this short takes no memory of its own.
        settings.where_failed = out_of_memory_text;
        return cdo ? PR_E_ERROR : PR_E_MALLOC;
    }
}

void mail_transport_shutdown() {
    if (std::unique_ptr<mail_settings_rec>& record = settings_record()) {
        mail_logoff(*record);
        record.reset();
    }
    if (mail_transport.stop) mail_transport.stop();
}

int mail_settings_get(prop_request_rec& request) {
    mail_settings_rec& settings = mail_settings();
    PropValue& value = request.value;
    switch (request.property) {
        case PR_MAIL_CONNECTED: value.integer = settings.session != 0; break;
        case PR_MAIL_FLAGS: value.integer = settings.flags; break;
        case PR_MAIL_PORT: value.integer = settings.port; break;
        case PR_MAIL_MAPI_RC: value.integer = settings.last_code; break;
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
                mail_logoff(settings);
                return 0;
            }
            if (settings.flags & PV_USE_CDO) return PR_E_VALUE;
            if (!settings.session && mail_transport.logon) mail_transport.logon(settings);
            return settings.session ? 0 : PR_E_NO_WINDOW;
        case PR_MAIL_FLAGS:
            if (!accepted_flags(value.integer)) return PR_E_VALUE;
            settings.flags = value.integer;
            mail_logoff(settings);
            return 0;
        case PR_MAIL_PORT:
            if (value.integer < 0 || value.integer > highest_port) return PR_E_VALUE;
            settings.port = value.integer;
            return 0;
        default:
            if (std::string* const text = text_setting(settings, request.property)) {
                try {
                    *text = value.text;
                } catch (const std::bad_alloc&) {
                    settings.where_failed = out_of_memory_text;
                    return PR_E_MALLOC;
                }
                mail_logoff(settings);
                return 0;
            }
            return PR_E_READ_ONLY;
    }
}

}  // namespace kov
