// Sending through the system's messaging library, loaded at run time.
#include <windows.h>

#include <mapi.h>

#include <algorithm>
#include <vector>

#include <kov/mail.h>
#include <kov/properties.h>

#include "com/mail/mail_address.h"
#include "com/mail/mail_object.h"
#include "com/mail/mail_settings.h"
#include "com/mail/mail_transports.h"
#include "runtime/display_hook.h"
#include "runtime/format.h"

namespace kov {
namespace {

struct MapiLibrary {
    HMODULE module = nullptr;
    LPMAPIFREEBUFFER free_buffer = nullptr;
    LPMAPILOGON logon = nullptr;
    LPMAPILOGOFF logoff = nullptr;
    LPMAPIRESOLVENAME resolve_name = nullptr;
    LPMAPISENDMAIL send_mail = nullptr;
};
MapiLibrary library;

template <typename Entry>
bool take_entry(const char* name, Entry& entry) {
    entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(library.module, name)));
    return entry != nullptr;
}

// What a send or a logon without the library leaves; the code of the failed load stays.
void library_missing(mail_settings_rec& settings) {
    settings.where_failed = "LoadLibrary (\"" + mail_mapi_library + "\")";
}

// A library lacking one of the five entries counts as not loaded.
void load_library(mail_settings_rec& settings) {
    if (library.module) return;
    library.module = LoadLibraryA(mail_mapi_library.c_str());
    const bool complete = library.module && take_entry("MAPIFreeBuffer", library.free_buffer) &&
                          take_entry("MAPILogon", library.logon) && take_entry("MAPILogoff", library.logoff) &&
                          take_entry("MAPIResolveName", library.resolve_name) &&
                          take_entry("MAPISendMail", library.send_mail);
    if (complete) return;
    settings.last_code = static_cast<std::int32_t>(GetLastError());
    if (library.module) FreeLibrary(library.module);
    library = {};
    library_missing(settings);
}

void unload_library() {
    if (library.module) FreeLibrary(library.module);
    library = {};
}

ULONG_PTR dialog_window(const mail_settings_rec& settings) { return reinterpret_cast<ULONG_PTR>(settings.window); }

LPSTR text_or_none(std::string& text) { return text.empty() ? nullptr : text.data(); }

void logon(mail_settings_rec& settings) {
    if ((settings.flags & PV_USE_CDO) || settings.session) return;
    if (!library.module) {
        library_missing(settings);
        return;
    }
    void* frame = nullptr;
    send_notice(PX_EV_FRAME_WINDOW, 0, &frame);
    settings.window = frame;

    FLAGS flags = 0;
    if (settings.flags & PV_MAPI_NEW_SESSION) flags |= MAPI_NEW_SESSION;
    if (settings.flags & PV_MAPI_LOGON_UI) {
        flags |= MAPI_LOGON_UI;
    } else if (settings.flags & PV_MAPI_PASSWORD_UI) {
        flags |= MAPI_PASSWORD_UI;
    }
    LHANDLE session = 0;
    const ULONG code = library.logon(dialog_window(settings), text_or_none(settings.profile),
                                     text_or_none(settings.password), flags, 0, &session);
    settings.last_code = static_cast<std::int32_t>(code);
    if (code == SUCCESS_SUCCESS && session) {
        settings.session = session;
        return;
    }
    settings.session = 0;
    settings.where_failed = settings.profile.empty() ? "MAPILogon" : "MAPILogon, profile=" + settings.profile;
}

void logoff(mail_settings_rec& settings) {
    if (!settings.session || !library.module) return;
    const ULONG code = library.logoff(settings.session, 0, 0, 0);
    if (code != SUCCESS_SUCCESS) {
        settings.last_code = static_cast<std::int32_t>(code);
        settings.where_failed = mail_step_failure("MAPILogoff", static_cast<int>(code));
    }
    settings.session = 0;
}

MailResolved resolve(mail_settings_rec& settings, std::string_view text) {
    std::string name(text);
    lpMapiRecipDesc entry = nullptr;
    const ULONG code = library.resolve_name(settings.session, dialog_window(settings), name.data(), 0, 0, &entry);
    settings.last_code = static_cast<std::int32_t>(code);
    MailResolved resolved{.code = static_cast<int>(code)};
    if (code != SUCCESS_SUCCESS) return resolved;
    if (!entry || !entry->lpszAddress || !*entry->lpszAddress) {
        resolved.code = mail_unknown_recipient;
    } else {
        resolved.name = entry->lpszName ? entry->lpszName : "";
        resolved.address = entry->lpszAddress;
    }
    if (entry) library.free_buffer(entry);
    return resolved;
}

ULONG recipient_class(MailItemCode code) {
    switch (code) {
        case MailItemCode::to: return MAPI_TO;
        case MailItemCode::cc: return MAPI_CC;
        case MailItemCode::bcc: return MAPI_BCC;
        default: return MAPI_ORIG;
    }
}

bool is_recipient(MailItemCode code) {
    return code == MailItemCode::to || code == MailItemCode::cc || code == MailItemCode::bcc;
}

int result_of_send(ULONG code) {
    switch (code) {
        case SUCCESS_SUCCESS: return 0;
        case MAPI_E_INSUFFICIENT_MEMORY: return PR_E_MALLOC;
        case MAPI_E_TOO_MANY_FILES:
        case MAPI_E_TOO_MANY_RECIPIENTS:
        case MAPI_E_TEXT_TOO_LARGE:
        case MAPI_E_AMBIGUOUS_RECIPIENT:
        case MAPI_E_INVALID_RECIPS: return PR_E_VALUE;
        case MAPI_E_ATTACHMENT_NOT_FOUND:
        case MAPI_E_ATTACHMENT_OPEN_FAILURE: return PR_E_NO_WINDOW;
        default: return PR_E_ERROR;
    }
}

// An attachment that is not placed in the text.
constexpr ULONG position_not_given = static_cast<ULONG>(-1);

// What the message's entries point into; it outlives the call of the library.
struct Message {
    MapiMessage header{};
    std::vector<MapiRecipDesc> recipients;  // the originator first, when there is one
    std::vector<MailAddress> addresses;
    std::vector<MapiFileDesc> files;
    std::vector<MapiFileTagExt> file_types;
};

LPSTR pointer_to(std::optional<std::string>& text) { return text ? text->data() : nullptr; }
LPBYTE bytes_of(std::string& text) { return text.empty() ? nullptr : reinterpret_cast<LPBYTE>(text.data()); }

int add_recipient(mail_settings_rec& settings, Message& message, mail_item_rec& item) {
    MailAddressResult parsed =
        mail_parse_address(item.text, [&](std::string_view text) { return resolve(settings, text); });
    if (parsed.result == PR_E_VALUE) {
        settings.where_failed = format_text("Error: %s processing e-mail eddress: %s", parsed.reason, item.text);
    } else if (parsed.result != 0) {
        settings.where_failed = mail_step_failure("MAPIResolveName", parsed.failed_code);
    }
    if (parsed.result != 0) return parsed.result;
    MailAddress& address = message.addresses.emplace_back(std::move(parsed.address));
    MapiRecipDesc entry{};
    entry.ulRecipClass = recipient_class(item.code);
    entry.lpszName = pointer_to(address.name);
    entry.lpszAddress = pointer_to(address.address);
    if (item.code == MailItemCode::from) {
        message.recipients.insert(message.recipients.begin(), entry);
    } else {
        message.recipients.push_back(entry);
    }
    return 0;
}

void add_file(Message& message, mail_item_rec& item) {
    MapiFileDesc file{};
    file.nPosition = position_not_given;
    file.lpszPathName = item.text.data();
    file.lpszFileName = item.file_name.empty() ? nullptr : item.file_name.data();
    if (!item.tag.empty() || !item.encoding.empty()) {
        MapiFileTagExt& type = message.file_types.emplace_back();
        type.cbTag = static_cast<ULONG>(item.tag.size());
        type.lpTag = bytes_of(item.tag);
        type.cbEncoding = static_cast<ULONG>(item.encoding.size());
        type.lpEncoding = bytes_of(item.encoding);
        file.lpFileType = &type;
    }
    message.files.push_back(file);
}

// Room for every entry, so that the pointers into the message stay put while it is built.
void reserve_entries(Message& message, const mail_object_rec& mail) {
    std::size_t addresses = 0, files = 0;
    for (const mail_item_rec& item : mail.mail_items.all()) {
        if (is_recipient(item.code) || item.code == MailItemCode::from) ++addresses;
        if (item.code == MailItemCode::attachment) ++files;
    }
    message.recipients.reserve(addresses);
    message.addresses.reserve(addresses);
    message.files.reserve(files);
    message.file_types.reserve(files);
}

// Fills the entries in item order; the first failing recipient ends it with its result.
int fill_entries(mail_settings_rec& settings, Message& message, mail_object_rec& mail) {
    reserve_entries(message, mail);
    for (mail_item_rec& item : mail.mail_items.all()) {
        if (is_recipient(item.code) || item.code == MailItemCode::from) {
            if (const int result = add_recipient(settings, message, item)) return result;
        } else if (item.code == MailItemCode::attachment) {
            add_file(message, item);
        } else if (item.code == MailItemCode::subject) {
            message.header.lpszSubject = item.text.data();
        } else if (item.code == MailItemCode::text) {
            message.header.lpszNoteText = item.text.data();
        }
    }
    MapiMessage& header = message.header;
    header.flFlags = mail.flags.has(MailFlag::receipt) ? MAPI_RECEIPT_REQUESTED : 0;
    const bool has_originator = !message.recipients.empty() && message.recipients.front().ulRecipClass == MAPI_ORIG;
    const std::size_t first_recipient = has_originator ? 1 : 0;
    header.lpOriginator = has_originator ? message.recipients.data() : nullptr;
    header.nRecipCount = static_cast<ULONG>(message.recipients.size() - first_recipient);
    header.lpRecips = message.recipients.data() + first_recipient;
    header.nFileCount = static_cast<ULONG>(message.files.size());
    header.lpFiles = message.files.empty() ? nullptr : message.files.data();
    return 0;
}

int send(mail_object_rec& mail, mail_settings_rec& settings) {
    if (!library.module) {
        library_missing(settings);
        return PR_E_MALLOC;
    }
    logon(settings);
    if (!settings.session) return PR_E_NO_WINDOW;
    settings.where_failed.clear();
    if (std::ranges::none_of(mail.mail_items.all(), is_recipient, &mail_item_rec::code)) {
        settings.where_failed = "message has no destinations";
        return PR_E_VALUE;
    }

    Message message;
    if (const int result = fill_entries(settings, message, mail)) return result;
    const ULONG code = library.send_mail(settings.session, dialog_window(settings), &message.header, 0, 0);
    if (code != SUCCESS_SUCCESS) {
        settings.last_code = static_cast<std::int32_t>(code);
        settings.where_failed = mail_step_failure("MAPISendMail", static_cast<int>(code));
    }
    return result_of_send(code);
}

}  // namespace

void mail_transports_install() {
    mail_transport = {.start = load_library,
                      .send = send,
                      .cdo_send = mail_cdo_send,
                      .logon = logon,
                      .logoff = logoff,
                      .stop = unload_library};
}

}  // namespace kov
