#include "com/mail/mail_functions.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include <kov/mail.h>
#include <kov/properties.h>

#include "com/mail/mail_object.h"
#include "com/mail/mail_settings.h"
#include "com/mail/mail_text.h"
#include "fields/reference.h"
#include "kpl/functions/registry.h"
#include "kpl/functions/rows.h"
#include "runtime/boundary.h"
#include "runtime/files.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"

namespace kov {
namespace {

// The mail that an id or a name gives, or the finding's result.
template <typename Key>
int with_mail(Key key, auto&& action) {
    mail_object_rec* mail = nullptr;
    if (const int found = mail_object_find(key, mail)) return found;
    return action(*mail);
}

void replace_text(mail_object_rec& mail, std::string text) {
    mail.mail_items.remove(MailItemCode::text);
    if (!text.empty()) mail.mail_items.add({.code = MailItemCode::text, .text = std::move(text)});
    mail.flags.set(MailFlag::text);
}

}  // namespace

int mail_attach_file(mail_object_rec& mail, std::string_view path, std::string_view file_name, bool delete_after_send) {
    std::ifstream file{std::string(path), std::ios::binary};
    char byte = 0;
    if (path.empty() || !file || !file.get(byte)) return PR_E_VALUE;
    mail.mail_items.add({.code = MailItemCode::attachment,
                         .text = std::string(path),
                         .delete_after_send = delete_after_send,
                         .file_name = std::string(file_name)});
    mail.flags.set(MailFlag::attachment);
    return static_cast<int>(mail.mail_items.of(MailItemCode::attachment).size());
}

mail_item_rec* mail_attachment(mail_object_rec& mail, int number) {
    return mail.mail_items.at(MailItemCode::attachment, number);
}

namespace {

int set_text_from(mail_object_rec& mail, std::string_view name) {
    std::optional<MailTextSource> source = mail_text_resolver ? mail_text_resolver(name) : std::nullopt;
    if (!source) return PR_E_VALUE;
    std::string text;
    if (source->is_variable) {
        if (!source->values.empty()) text = std::move(source->values.front());
    } else {
        for (const std::string& value : source->values) {
            text += value;
            text += '\n';
        }
    }
    replace_text(mail, std::move(text));
    return 0;
}

int set_text_from_file(mail_object_rec& mail, std::string_view path) {
    const std::string file_name(path);
    if (path.empty() || directory_exists(path)) return PR_E_VALUE;
    std::ifstream file(file_name, std::ios::binary);
    if (!file) return PR_E_VALUE;
    std::ostringstream content;
    // Inserting the buffer of an empty file counts as a failure, though nothing went wrong.
    if (file.peek() != std::ifstream::traits_type::eof()) content << file.rdbuf();
    if (file.bad() || !content) return PR_E_ERROR;
    replace_text(mail, std::move(content).str());
    return 0;
}

constexpr int too_many_addresses = -6;
constexpr Flags<MailFlag> recipient_flags{MailFlag::to, MailFlag::cc, MailFlag::bcc};
constexpr MailItemCode inherited_codes[] = {MailItemCode::bcc,     MailItemCode::cc, MailItemCode::from,
                                            MailItemCode::subject, MailItemCode::to, MailItemCode::reply_to};

MailFlag flag_of(MailItemCode code) {
    switch (code) {
        case MailItemCode::bcc: return MailFlag::bcc;
        case MailItemCode::cc: return MailFlag::cc;
        case MailItemCode::from: return MailFlag::from;
        case MailItemCode::subject: return MailFlag::subject;
        case MailItemCode::to: return MailFlag::to;
        default: return MailFlag::reply_to;
    }
}

// Takes from the mail system object every header that the message has not set, and the receipt unless it set it.
void inherit_defaults(mail_object_rec& mail) {
    const mail_object_rec* const system = mail_system();
    if (!system) return;
    Flags<MailFlag> taken;
    for (const MailItemCode code : inherited_codes) {
        const MailFlag flag = flag_of(code);
        if (!mail.flags.has(flag) && system->flags.has(flag)) taken.set(flag);
    }
    for (const MailItemCode code : inherited_codes) {
        if (!taken.has(flag_of(code))) continue;
        const std::span<const mail_item_rec> items = system->mail_items.of(code);
        mail.mail_items.replace(code, mail.mail_items.of(code).size(), 0, {items.begin(), items.end()});
        mail.flags.set(flag_of(code));
    }
    if (!mail.flags.has(MailFlag::receipt_set)) {
        mail.flags.set(MailFlag::receipt_set, system->flags.has(MailFlag::receipt_set));
        mail.flags.set(MailFlag::receipt, system->flags.has(MailFlag::receipt));
    }
}

int send(mail_object_rec& mail) {
    inherit_defaults(mail);
    if (!mail.flags.has(recipient_flags)) return PR_E_VALUE;
    return mail_transport_send(mail);
}

// The mail is gone afterwards whatever happened, also when memory ran out in taking the defaults.
int send_and_free(mail_object_rec& mail) {
    const ScopeExit free_mail([&] { mail_object_free(&mail); });
    return send(mail);
}

}  // namespace

std::optional<MailTextSource> mail_resolve_reference(std::string_view name) {
    std::optional<reference_rec> reference = ref_resolve(name);
    if (!reference || reference->kind == RefKind::none) return std::nullopt;
    MailTextSource source;
    if (!reference->is_field() && reference->kind != RefKind::group) {
        source.is_variable = true;
        source.values.push_back(ref_get_whole_text(*reference));
        return source;
    }
    const int count = ref_num_occurrences(*reference);
    for (int occurrence = 1; occurrence <= count; ++occurrence) {
        if (!ref_seek_occurrence(*reference, occurrence)) break;
        source.values.push_back(ref_get_text(*reference));
    }
    return source;
}

void mail_functions_install() {
    static bool installed = false;
    if (std::exchange(installed, true)) return;
    install_kpl_functions({
        KPL_FUNCTION(sm_mail_attach, "(i,s,s,i)"),
        KPL_FUNCTION(sm_mail_file_text, "(i,s)"),
        KPL_FUNCTION(sm_mail_message, "(s,s,s)"),
        KPL_FUNCTION(sm_mail_new, "(s)"),
        KPL_FUNCTION(sm_mail_send, "(i)"),
        KPL_FUNCTION(sm_mail_text, "(i,s)"),
        KPL_FUNCTION(sm_n_mail_attach, "(s,s,s,i)"),
        KPL_FUNCTION(sm_n_mail_file_text, "(s,s)"),
        KPL_FUNCTION(sm_n_mail_send, "(s)"),
        KPL_FUNCTION(sm_n_mail_text, "(s,s)"),
    });
}

}  // namespace kov

using namespace kov;

int sm_mail_new(const char* name) try { return mail_object_new(text_view(name)); }
KOV_BOUNDARY(PR_E_MALLOC)

int sm_mail_send(int mail) try { return with_mail(ObjectId{mail}, send_and_free); }
KOV_BOUNDARY(PR_E_MALLOC)

int sm_n_mail_send(const char* name) try { return with_mail(text_view(name), send_and_free); }
KOV_BOUNDARY(PR_E_MALLOC)

int sm_mail_message(const char* to, const char* subject, const char* text) try {
    mail_object_rec mail;
    const auto free_items = [&] { mail_object_clear(mail); };
    if (const std::string_view recipients = text_view(to); !recipients.empty()) {
        std::optional<std::vector<std::string>> parts = mail_split_addresses(recipients);
        if (!parts) return too_many_addresses;
        for (std::string& part : *parts) mail.mail_items.add({.code = MailItemCode::to, .text = std::move(part)});
        mail.flags.set(MailFlag::to);
    }
    if (const std::string_view body = text_view(text); !body.empty()) {
        std::optional<std::string> resolved = mail_unescape(body);
        if (!resolved) return PR_E_VALUE;
        replace_text(mail, std::move(*resolved));
    }
    if (const std::string_view title = text_view(subject); !title.empty()) {
        mail.mail_items.add({.code = MailItemCode::subject, .text = std::string(title)});
        mail.flags.set(MailFlag::subject);
    }
    const int result = send(mail);
    free_items();
    return result;
}
KOV_BOUNDARY(PR_E_MALLOC)

int sm_mail_attach(int mail, const char* path, const char* file_name, int delete_after_send) try {
    return with_mail(ObjectId{mail}, [&](mail_object_rec& found) {
        return mail_attach_file(found, text_view(path), text_view(file_name), delete_after_send != 0);
    });
}
KOV_BOUNDARY(PR_E_MALLOC)

int sm_n_mail_attach(const char* mail, const char* path, const char* file_name, int delete_after_send) try {
    return with_mail(text_view(mail), [&](mail_object_rec& found) {
        return mail_attach_file(found, text_view(path), text_view(file_name), delete_after_send != 0);
    });
}
KOV_BOUNDARY(PR_E_MALLOC)

int sm_mail_text(int mail, const char* name) try {
    return with_mail(ObjectId{mail}, [&](mail_object_rec& found) { return set_text_from(found, text_view(name)); });
}
KOV_BOUNDARY(PR_E_MALLOC)

int sm_n_mail_text(const char* mail, const char* name) try {
    return with_mail(text_view(mail), [&](mail_object_rec& found) { return set_text_from(found, text_view(name)); });
}
KOV_BOUNDARY(PR_E_MALLOC)

int sm_mail_file_text(int mail, const char* file) try {
    return with_mail(ObjectId{mail},
                     [&](mail_object_rec& found) { return set_text_from_file(found, text_view(file)); });
}
KOV_BOUNDARY(PR_E_MALLOC)

int sm_n_mail_file_text(const char* mail, const char* file) try {
    return with_mail(text_view(mail),
                     [&](mail_object_rec& found) { return set_text_from_file(found, text_view(file)); });
}
KOV_BOUNDARY(PR_E_MALLOC)
