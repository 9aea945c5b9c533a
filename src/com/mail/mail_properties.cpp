#include "com/mail/mail_properties.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <utility>

#include <kov/mail.h>
#include <kov/properties.h>

#include "com/mail/mail_object.h"
#include "com/mail/mail_settings.h"
#include "com/mail/mail_text.h"
#include "fields/constants.h"

namespace kov {
namespace {

enum class Where : std::uint8_t { message = 1, system = 2, both = 3 };

struct MailPropInfo {
    int property;
    Where where;
    MailItemCode code;  // of the items that hold the value
    MailFlag flag;      // recorded when the property is set
};

constexpr MailPropInfo infos[] = {
    {PR_MAIL_ATTACHMENT_DELETE, Where::message, MailItemCode::attachment, MailFlag::attachment},
    {PR_MAIL_ATTACHMENT_ENCODING, Where::message, MailItemCode::attachment, MailFlag::attachment},
    {PR_MAIL_ATTACHMENT_FILENAME, Where::message, MailItemCode::attachment, MailFlag::attachment},
    {PR_MAIL_ATTACHMENT_PATHNAME, Where::message, MailItemCode::attachment, MailFlag::attachment},
    {PR_MAIL_ATTACHMENT_TAG, Where::message, MailItemCode::attachment, MailFlag::attachment},
    {PR_MAIL_BCC, Where::both, MailItemCode::bcc, MailFlag::bcc},
    {PR_MAIL_CC, Where::both, MailItemCode::cc, MailFlag::cc},
    {PR_MAIL_FROM, Where::both, MailItemCode::from, MailFlag::from},
    {PR_MAIL_RECEIPT, Where::both, {}, MailFlag::receipt_set},
    {PR_MAIL_REPLYTO, Where::both, MailItemCode::reply_to, MailFlag::reply_to},
    {PR_MAIL_SUBJECT, Where::both, MailItemCode::subject, MailFlag::subject},
    {PR_MAIL_TEXT, Where::message, MailItemCode::text, MailFlag::text},
    {PR_MAIL_TO, Where::both, MailItemCode::to, MailFlag::to},
    {PR_NAME, Where::message, MailItemCode::name, MailFlag::name},
    {PR_ID, Where::both, {}, {}},
    {PR_MAIL_CONNECTED, Where::system, {}, {}},
    {PR_MAIL_PROFILE, Where::system, {}, {}},
    {PR_MAIL_PASSWORD, Where::system, {}, {}},
    {PR_MAIL_FLAGS, Where::system, {}, {}},
    {PR_MAIL_MAPI_RC, Where::system, {}, {}},
    {PR_MAIL_MAPI_WHERE_FAILED, Where::system, {}, {}},
    {PR_MAIL_PORT, Where::system, {}, {}},
    {PR_MAIL_SERVER, Where::system, {}, {}},
    {PR_MAIL_USERNAME, Where::system, {}, {}},
};

const MailPropInfo& info_of(int property) { return *std::ranges::find(infos, property, &MailPropInfo::property); }

mail_object_rec& mail_of(const prop_request_rec& request) { return static_cast<mail_object_rec&>(*request.object); }

int occurrence_of(const prop_request_rec& request) { return std::max(request.index, 1); }

mail_item_rec* item_at(mail_object_rec& mail, MailItemCode code, int occurrence) {
    return mail.mail_items.at(code, occurrence);
}

// Refuses a property on the wrong kind of mail object.
int check(prop_request_rec& request) {
    const Where where = info_of(request.property).where;
    const bool on_system = request.object == mail_system();
    if (on_system ? where == Where::message : where == Where::system) return PR_E_NOT_APPLICABLE;
    return 0;
}

// The property system would offer this answer to a further row; mail properties have none, so it is the result.
constexpr int too_many_addresses = -6;

// Notes a successful set.
int noted(prop_request_rec& request, int result) {
    if (result == 0) mail_of(request).flags.set(info_of(request.property).flag);
    return result;
}

int get_text(prop_request_rec& request) {
    const mail_item_rec* const item = item_at(mail_of(request), info_of(request.property).code, occurrence_of(request));
    if (!item) return request.row->flags.has(PropFlag::multi_valued) && request.index > 1 ? PR_E_INDEX : 0;
    request.value.text = item->text;
    return 0;
}

// Replaces the items of the code (only the one at the occurrence when one is given) by `texts`, in their place.
void replace_items(mail_object_rec& mail, MailItemCode code, int index, std::vector<std::string> texts) {
    std::vector<mail_item_rec> added;
    added.reserve(texts.size());
    for (std::string& text : texts) added.push_back({.code = code, .text = std::move(text)});
    const std::size_t all = mail.mail_items.of(code).size();
    if (index <= 0) {
        mail.mail_items.replace(code, 0, all, std::move(added));
    } else {
        mail.mail_items.replace(code, static_cast<std::size_t>(index - 1), 1, std::move(added));
    }
}

int set_address(prop_request_rec& request) {
    const MailPropInfo& info = info_of(request.property);
    std::vector<std::string> parts;
    if (!request.value.text.empty()) {
        const bool single = info.code == MailItemCode::from || info.code == MailItemCode::reply_to;
        std::optional<std::vector<std::string>> split =
            mail_split_addresses(request.value.text, single ? 1 : max_address_parts);
        if (!split) return too_many_addresses;
        parts = std::move(*split);
    }
    replace_items(mail_of(request), info.code, request.row->flags.has(PropFlag::multi_valued) ? request.index : 0,
                  std::move(parts));
    return noted(request, 0);
}

int set_single(prop_request_rec& request, std::string text) {
    std::vector<std::string> texts;
    if (!text.empty()) texts.push_back(std::move(text));
    replace_items(mail_of(request), info_of(request.property).code, 0, std::move(texts));
    return noted(request, 0);
}

int set_subject(prop_request_rec& request) { return set_single(request, std::move(request.value.text)); }

int set_name(prop_request_rec& request) {
    const std::string& name = request.value.text;
    if (!name.empty()) {
        mail_object_rec* existing = nullptr;
        if (!mail_name_usable(name)) return PR_E_VALUE;
        if (mail_object_find(name, existing) == 0 && existing != &mail_of(request)) return PR_E_VALUE;
    }
    return set_single(request, name);
}

int get_body(prop_request_rec& request) {
    const mail_item_rec* const item = item_at(mail_of(request), MailItemCode::text, 1);
    request.value.text = item ? mail_escape(item->text) : std::string();
    return 0;
}

int set_body(prop_request_rec& request) {
    // A text without escapes is kept as it came, not copied.
    if (request.value.text.find('\\') == std::string::npos) return set_single(request, std::move(request.value.text));
    std::optional<std::string> text = mail_unescape(request.value.text);
    if (!text) return PR_E_VALUE;
    return set_single(request, std::move(*text));
}

int get_receipt(prop_request_rec& request) {
    request.value.integer = mail_of(request).flags.has(MailFlag::receipt);
    return 0;
}

int set_receipt(prop_request_rec& request) {
    mail_of(request).flags.set(MailFlag::receipt, request.value.integer != 0);
    return noted(request, 0);
}

bool readable_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char byte = 0;
    return file && file.get(byte);
}

int get_attachment(prop_request_rec& request) {
    const mail_item_rec* const item = item_at(mail_of(request), MailItemCode::attachment, occurrence_of(request));
    if (!item) return PR_E_NO_ITEMS;
    switch (request.property) {
        case PR_MAIL_ATTACHMENT_DELETE: request.value.integer = item->delete_after_send; break;
        case PR_MAIL_ATTACHMENT_ENCODING: request.value.text = item->encoding; break;
        case PR_MAIL_ATTACHMENT_FILENAME: request.value.text = item->file_name; break;
        case PR_MAIL_ATTACHMENT_PATHNAME: request.value.text = item->text; break;
        case PR_MAIL_ATTACHMENT_TAG: request.value.text = item->tag; break;
    }
    return 0;
}

int set_attachment(prop_request_rec& request) {
    mail_item_rec* const item = item_at(mail_of(request), MailItemCode::attachment, occurrence_of(request));
    if (!item) return PR_E_NO_ITEMS;
    std::string& text = request.value.text;
    switch (request.property) {
        case PR_MAIL_ATTACHMENT_DELETE: item->delete_after_send = request.value.integer != 0; break;
        case PR_MAIL_ATTACHMENT_ENCODING: item->encoding = std::move(text); break;
        case PR_MAIL_ATTACHMENT_FILENAME: item->file_name = std::move(text); break;
        case PR_MAIL_ATTACHMENT_TAG: item->tag = std::move(text); break;
        case PR_MAIL_ATTACHMENT_PATHNAME:
            if (!readable_file(text)) return PR_E_VALUE;
            item->text = std::move(text);
            break;
    }
    return noted(request, 0);
}

constexpr Flags<PropFlag> multi{PropFlag::multi_valued, PropFlag::always_set};
constexpr Flags<PropFlag> single{PropFlag::always_set};

constexpr PropRow row(int property, PropType type, PropHandler get, PropHandler set, Flags<PropFlag> flags = single) {
    return {.property = property, .type = type, .get = get, .set = set, .argument = property, .flags = flags};
}

using enum PropType;
const PropRow rows[] = {
    row(PR_MAIL_ATTACHMENT_DELETE, integer, get_attachment, set_attachment, multi),
    row(PR_MAIL_ATTACHMENT_ENCODING, text, get_attachment, set_attachment, multi),
    row(PR_MAIL_ATTACHMENT_FILENAME, text, get_attachment, set_attachment, multi),
    row(PR_MAIL_ATTACHMENT_PATHNAME, text, get_attachment, set_attachment, multi),
    row(PR_MAIL_ATTACHMENT_TAG, text, get_attachment, set_attachment, multi),
    row(PR_MAIL_BCC, text, get_text, set_address, multi),
    row(PR_MAIL_CC, text, get_text, set_address, multi),
    row(PR_MAIL_FROM, text, get_text, set_address),
    row(PR_MAIL_RECEIPT, yes_no, get_receipt, set_receipt),
    row(PR_MAIL_SUBJECT, text, get_text, set_subject),
    row(PR_MAIL_TEXT, text, get_body, set_body),
    row(PR_MAIL_TO, text, get_text, set_address, multi),
    row(PR_MAIL_CONNECTED, yes_no, mail_settings_get, mail_settings_set),
    row(PR_MAIL_PROFILE, text, mail_settings_get, mail_settings_set),
    row(PR_MAIL_PASSWORD, text, mail_settings_get, mail_settings_set),
    row(PR_MAIL_FLAGS, integer, mail_settings_get, mail_settings_set),
    row(PR_MAIL_MAPI_RC, integer, mail_settings_get, nullptr),
    row(PR_MAIL_MAPI_WHERE_FAILED, text, mail_settings_get, nullptr),
    row(PR_MAIL_PORT, integer, mail_settings_get, mail_settings_set),
    row(PR_MAIL_SERVER, text, mail_settings_get, mail_settings_set),
    row(PR_MAIL_USERNAME, text, mail_settings_get, mail_settings_set),
    row(PR_MAIL_REPLYTO, text, get_text, set_address),
    row(PR_NAME, text, get_text, set_name),
    row(PR_ID, integer, prop_get_object_id, nullptr),
};

constexpr PropName names[] = {
#define KOV_MAIL_PROPERTY(constant, id, name) {#name, id},
#define KOV_MAIL_ALIAS(id, name) {#name, id},
#define KOV_CONSTANT(name, value)
#include <kov/mail.def>
#undef KOV_CONSTANT
#undef KOV_MAIL_ALIAS
#undef KOV_MAIL_PROPERTY
};

constexpr SymbolicConstant constants[] = {
#define KOV_MAIL_PROPERTY(constant, id, name) {#constant, constant},
#define KOV_MAIL_ALIAS(id, name)
#define KOV_CONSTANT(name, value) {#name, name},
#include <kov/mail.def>
#undef KOV_CONSTANT
#undef KOV_MAIL_ALIAS
#undef KOV_MAIL_PROPERTY
};

}  // namespace

void mail_properties_install() {
    static bool installed = false;
    if (std::exchange(installed, true)) return;
    static const std::array specs{prop_spec_rec{ObjectKind::mail, rows, check}};
    prop_register_tables(names, specs, PR_MAIL);
    ref_register_constants(constants);
}

}  // namespace kov
