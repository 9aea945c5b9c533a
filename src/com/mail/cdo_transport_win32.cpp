// Sending over SMTP through CDO: a configuration object with the server settings, and a message object.
#include <windows.h>

// The interfaces that CDO's header uses come first, so that they stay outside its namespace.
// clang-format off
#include <oaidl.h>
#include <ocidl.h>
#include <adoint.h>
#include <cdosys.h>
// clang-format on

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include <kov/mail.h>
#include <kov/properties.h>

#include "com/engine/records_win32.h"
#include "com/mail/mail_object.h"
#include "com/mail/mail_settings.h"
#include "com/mail/mail_transports.h"
#include "com/result.h"
#include "runtime/format.h"

namespace kov {
namespace {

using CDO::IBodyPart;
using CDO::IBodyParts;
using CDO::IConfiguration;
using CDO::IMessage;

constexpr GUID configuration_class = {0xCD000002, 0x8B95, 0x11D1, {0x82, 0xDB, 0x00, 0xC0, 0x4F, 0xB1, 0x62, 0x5D}};
constexpr GUID configuration_interface = {0xCD000022, 0x8B95, 0x11D1, {0x82, 0xDB, 0x00, 0xC0, 0x4F, 0xB1, 0x62, 0x5D}};
constexpr GUID message_class = {0xCD000001, 0x8B95, 0x11D1, {0x82, 0xDB, 0x00, 0xC0, 0x4F, 0xB1, 0x62, 0x5D}};
constexpr GUID message_interface = {0xCD000020, 0x8B95, 0x11D1, {0x82, 0xDB, 0x00, 0xC0, 0x4F, 0xB1, 0x62, 0x5D}};

constexpr std::int32_t send_using_port = 2;
constexpr std::int32_t standard_smtp_port = 25;
constexpr std::int32_t basic_authentication = 1;
constexpr std::int32_t anonymous = 0;

struct ErrorText {
    std::uint32_t hresult;
    std::string_view text;
};
constexpr ErrorText error_texts[] = {
    {0x80040201, "An exception was raised and not handled."},
    {0x80040202, "The object has no open data source."},
    {0x80040203, "The object cannot use this kind of data source."},
    {0x80040204, "The property name is not valid."},
    {0x80040205, "The property is not supported."},
    {0x80040206, "The object is not active."},
    {0x80040207, "The object cannot hold the state of other objects."},
    {0x80040208, "The requested information is not available."},
    {0x80040209, "The server has no default drop directory."},
    {0x8004020A, "The SMTP server name is required, and was not found in the configuration source."},
    {0x8004020B, "The NNTP server name is required, and was not found in the configuration source."},
    {0x8004020C, "The message has no recipient."},
    {0x8004020D, "The message names neither a sender nor a From address."},
    {0x8004020E, "The server refused the sender's address."},
    {0x8004020F, "The server refused the recipients' addresses."},
    {0x80040210, "Posting to the NNTP server failed."},
    {0x80040211, "Sending to the SMTP server failed."},
    {0x80040212, "The connection to the server was dropped."},
    {0x80040213, "The transport failed to connect to the server."},
    {0x80040214, "The posting is not valid."},
    {0x80040215, "The server refused the authentication."},
    {0x80040216, "The content type is not valid."},
    {0x80040217, "Logging on to the server failed."},
    {0x80040218, "The resource was not found on the HTTP server."},
    {0x80040219, "The HTTP server forbids access to the resource."},
    {0x8004021A, "The HTTP request failed."},
    {0x8004021B, "A multipart body part holds no data of its own."},
    {0x8004021C, "The encoding is not valid for a multipart body part."},
    {0x8004021E, "The property was not found."},
    {0x80040220, "The send option is not valid."},
    {0x80040221, "The post option is not valid."},
    {0x80040222, "No pickup directory is configured."},
    {0x80040223, "Not all messages were deleted."},
    {0x80040227, "The property is read-only."},
    {0x80040228, "The property cannot be deleted."},
    {0x80040229, "The data are not valid."},
    {0x8004022A, "The property is not a header field."},
    {0x8004022B, "The character set is not valid."},
    {0x8004022C, "The stream is not bound to a data source."},
    {0x8004022D, "The content properties were not found."},
    {0x8004022E, "The content properties are in the wrong character set."},
    {0x8004022F, "The content properties could not be parsed."},
    {0x80040230, "The content properties could not be converted."},
    {0x80040231, "No directories were given."},
    {0x80040232, "The directories cannot be reached."},
    {0x80040233, "The sender is not valid."},
    {0x80040234, "An object cannot be bound to itself."},
    {0x80044000, "The first argument is not valid."},
    {0x80044001, "The second argument is not valid."},
    {0x80044002, "The third argument is not valid."},
    {0x80044003, "The fourth argument is not valid."},
    {0x80044004, "The fifth argument is not valid."},
    {0x800CCE05, "The requested item was not found."},
    {0x800CCE1D, "The content transfer encoding is not valid."},
};

constexpr std::array<std::string_view, 6> accepted_encodings = {
    "7bit", "8bit", "base64", "binary", "quoted-printable", "uuencode"};

// A failed COM step: recorded in the settings and told to the application as any COM failure.
void report(mail_settings_rec& settings, HRESULT hresult, std::string_view step) {
    std::string description;
    for (const ErrorText& known : error_texts) {
        if (known.hresult == static_cast<std::uint32_t>(hresult)) description = known.text;
    }
    if (description.empty()) description = com_hresult_text(hresult);
    settings.where_failed =
        format_text("COM function %s failed 0x%X  %s", step, static_cast<std::uint32_t>(hresult), description);
    com_set_result(hresult, description);
}

// The message's values in one walk.
struct Collected {
    std::string to, cc, bcc;
    const std::string* from = nullptr;
    const std::string* reply_to = nullptr;
    const std::string* subject = nullptr;
    const std::string* text = nullptr;
    std::vector<const mail_item_rec*> attachments;
    const std::string* bad_encoding = nullptr;
};

void join(std::string& list, const std::string& text) {
    if (!list.empty()) list += ", ";
    list += text;
}

Collected collect(const mail_object_rec& mail) {
    Collected collected;
    for (const mail_item_rec& item : mail.mail_items.all()) {
        switch (item.code) {
            case MailItemCode::to: join(collected.to, item.text); break;
            case MailItemCode::cc: join(collected.cc, item.text); break;
            case MailItemCode::bcc: join(collected.bcc, item.text); break;
            case MailItemCode::from: collected.from = &item.text; break;
            case MailItemCode::reply_to: collected.reply_to = &item.text; break;
            case MailItemCode::subject: collected.subject = &item.text; break;
            case MailItemCode::text: collected.text = &item.text; break;
            case MailItemCode::attachment:
                if (!item.encoding.empty() &&
                    std::ranges::find(accepted_encodings, item.encoding) == accepted_encodings.end()) {
                    collected.bad_encoding = &item.encoding;
                    return collected;
                }
                collected.attachments.push_back(&item);
                break;
            default: break;
        }
    }
    return collected;
}

// A carriage return goes before each line feed that has none.
std::string with_line_ends(std::string_view text) {
    std::string result;
    result.reserve(text.size() + text.size() / 16);
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\n' && (at == 0 || text[at - 1] != '\r')) result += '\r';
        result += text[at];
    }
    return result;
}

// A VARIANT that clears itself.
struct Variant {
    VARIANT value;
    Variant() { VariantInit(&value); }
    ~Variant() { VariantClear(&value); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    static void integer(Variant& v, std::int32_t number) {
        v.value.vt = VT_I4;
        v.value.lVal = number;
    }
    static void text(Variant& v, std::string_view value) {
        v.value.vt = VT_BSTR;
        v.value.bstrVal = com_new_bstr(value);
    }
    static void yes(Variant& v) {
        v.value.vt = VT_BOOL;
        v.value.boolVal = VARIANT_TRUE;
    }
};

// Sets one field of the configuration; false when it failed, which has been reported.
bool set_field(mail_settings_rec& settings, Fields& fields, const wchar_t* name, const Variant& value) {
    Variant key;
    key.value.vt = VT_BSTR;
    key.value.bstrVal = SysAllocString(name);
    ADOField* raw = nullptr;
    HRESULT hresult = fields.get_Item(key.value, &raw);
    const ComPtr<ADOField> field(raw);
    if (FAILED(hresult) || !field) {
        report(settings, FAILED(hresult) ? hresult : E_POINTER, "IFields get_Item");
        return false;
    }
    hresult = field->put_Value(value.value);
    if (FAILED(hresult)) {
        report(settings, hresult, "IField put_Value");
        return false;
    }
    return true;
}

// What a failed step leaves for the caller.
struct StepFailed {
    HRESULT hresult;
    const char* step;
};

void check(HRESULT hresult, const char* step) {
    if (FAILED(hresult)) throw StepFailed{hresult, step};
}

// Sets a text property of the message when the text is there.
template <typename Setter>
void put_text(IMessage& message, Setter setter, const std::string* text, const char* step) {
    if (!text) return;
    const Bstr value(*text);
    check((message.*setter)(value.text), step);
}

int configure(mail_settings_rec& settings, Fields& fields) {
    bool all_set = true;
    const auto set = [&](const wchar_t* name, auto&& fill) {
        Variant value;
        fill(value);
        all_set = set_field(settings, fields, name, value) && all_set;
    };
    set(cdoSendUsingMethod, [](Variant& v) { Variant::integer(v, send_using_port); });
    set(cdoSMTPServer, [&](Variant& v) { Variant::text(v, settings.server); });
    if (settings.flags & PV_USE_CDO_SSH) set(cdoSMTPUseSSL, [](Variant& v) { Variant::yes(v); });
    if (settings.port != standard_smtp_port) {
        set(cdoSMTPServerPort, [&](Variant& v) { Variant::integer(v, settings.port); });
    }
    const bool has_user = !settings.user_name.empty();
    set(cdoSMTPAuthenticate, [&](Variant& v) { Variant::integer(v, has_user ? basic_authentication : anonymous); });
    if (has_user) {
        set(cdoSendUserName, [&](Variant& v) { Variant::text(v, settings.user_name); });
        if (!settings.password.empty()) set(cdoSendPassword, [&](Variant& v) { Variant::text(v, settings.password); });
    }
    return all_set ? 0 : PR_E_ERROR;
}

// The objects of one send, released in this order whatever happens.
struct Objects {
    ComPtr<IBodyPart> body_part;
    ComPtr<IMessage> message;
    ComPtr<Fields> fields;
    ComPtr<IConfiguration> configuration;

    ~Objects() {
        body_part.reset();
        if (message) {
            IBodyParts* raw = nullptr;
            if (SUCCEEDED(message->get_Attachments(&raw)) && raw) {
                const ComPtr<IBodyParts> attachments(raw);
                attachments->DeleteAll();
            }
        }
        fields.reset();
        configuration.reset();
        message.reset();
    }
};

template <typename Interface>
void create(const GUID& class_id, const GUID& interface_id, ComPtr<Interface>& object, const char* step) {
    void* raw = nullptr;
    check(CoCreateInstance(class_id, nullptr, CLSCTX_INPROC_SERVER, interface_id, &raw), step);
    object.reset(static_cast<Interface*>(raw));
}

// The configuration with the server settings; false when a field failed, which has been reported.
bool make_configuration(mail_settings_rec& settings, Objects& objects) {
    create(configuration_class, configuration_interface, objects.configuration, "CoCreateInstance IConfiguration");
    Fields* raw_fields = nullptr;
    check(objects.configuration->get_Fields(&raw_fields), "IConfiguration get_Fields");
    objects.fields.reset(raw_fields);
    if (configure(settings, *objects.fields) != 0) return false;
    check(objects.fields->Update(), "IFields Update");
    objects.fields.reset();
    return true;
}

void put_headers(IMessage& message, const Collected& collected, const mail_object_rec& mail) {
    put_text(message, &IMessage::put_From, collected.from, "IMessage put_From");
    const auto list = [](const std::string& text) { return text.empty() ? nullptr : &text; };
    put_text(message, &IMessage::put_To, list(collected.to), "IMessage put_To");
    put_text(message, &IMessage::put_CC, list(collected.cc), "IMessage put_CC");
    put_text(message, &IMessage::put_BCC, list(collected.bcc), "IMessage put_BCC");
    put_text(message, &IMessage::put_ReplyTo, collected.reply_to, "IMessage put_ReplyTo");
    put_text(message, &IMessage::put_Subject, collected.subject, "IMessage put_Subject");
    if (collected.text) {
        const std::string body = with_line_ends(*collected.text);
        put_text(message, &IMessage::put_TextBody, &body, "IMessage put_TextBody");
    }
    if (mail.flags.has(MailFlag::receipt)) check(message.put_MDNRequested(VARIANT_TRUE), "IMessage put_MDNRequested");
}

// Each attachment by its path; the body part of the last one stays with the objects for the clean-up.
void add_attachments(Objects& objects, const Collected& collected) {
    IMessage& message = *objects.message;
    for (const mail_item_rec* attachment : collected.attachments) {
        objects.body_part.reset();
        const Bstr path(attachment->text), none("");
        IBodyPart* raw_part = nullptr;
        check(message.AddAttachment(path.text, none.text, none.text, &raw_part), "IMessage AddAttachment");
        objects.body_part.reset(raw_part);
        if (!raw_part) continue;
        if (!attachment->tag.empty()) {
            const Bstr tag(attachment->tag);
            check(raw_part->put_ContentMediaType(tag.text), "IBodyPart put_ContentMediaType");
        }
        if (!attachment->encoding.empty()) {
            const Bstr encoding(attachment->encoding);
            check(raw_part->put_ContentTransferEncoding(encoding.text), "IBodyPart put_ContentTransferEncoding");
        }
    }
}

int send(mail_settings_rec& settings, const Collected& collected, const mail_object_rec& mail) {
    Objects objects;
    if (!make_configuration(settings, objects)) return PR_E_ERROR;
    create(message_class, message_interface, objects.message, "CoCreateInstance IMessage");
    check(objects.message->putref_Configuration(objects.configuration.get()), "IMessage putref_Configuration");
    objects.configuration.reset();
    put_headers(*objects.message, collected, mail);
    add_attachments(objects, collected);
    check(objects.message->Send(), "IMessage Send");
    return 0;
}

}  // namespace

int mail_cdo_send(mail_object_rec& mail, mail_settings_rec& settings) {
    if (settings.server.empty()) {
        settings.where_failed = "PR_MAIL_SERVER not set";
        return PR_E_ERROR;
    }
    const Collected collected = collect(mail);
    if (collected.bad_encoding) {
        settings.where_failed = "illegal attachment encoding \"" + *collected.bad_encoding + "\"";
        return PR_E_ERROR;
    }
    if (!collected.from) {
        settings.where_failed = "PR_MAIL_FROM not set";
        return PR_E_ERROR;
    }
    try {
        return send(settings, collected, mail);
    } catch (const StepFailed& failed) {
        report(settings, failed.hresult, failed.step);
    } catch (const std::bad_alloc&) {
        settings.where_failed = out_of_memory_text;
    } catch (...) {
        settings.where_failed = "Unexpected exception";
    }
    return PR_E_ERROR;
}

}  // namespace kov
