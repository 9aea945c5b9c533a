#include "com/mail/mail_object.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <kov/properties.h>

#include "objects/properties.h"

namespace kov {
namespace {

std::unique_ptr<mail_object_rec>& system_object() {
    static std::unique_ptr<mail_object_rec> object;
    return object;
}

void delete_marked_files(const mail_object_rec& mail) {
    for (const mail_item_rec& item : mail.mail_items) {
        if (item.code != MailItemCode::attachment || !item.delete_after_send) continue;
        std::error_code ignored;
        std::filesystem::remove(item.text, ignored);
    }
}

}  // namespace

std::string_view mail_object_rec::name() const {
    for (const mail_item_rec& item : mail_items) {
        if (item.code == MailItemCode::name) return item.text;
    }
    return {};
}

std::vector<const mail_item_rec*> mail_object_rec::items_of(MailItemCode code) const {
    std::vector<const mail_item_rec*> found;
    for (const mail_item_rec& item : mail_items) {
        if (item.code == code) found.push_back(&item);
    }
    return found;
}

std::optional<std::size_t> mail_object_rec::after_last(MailItemCode code) const {
    for (std::size_t i = mail_items.size(); i > 0; --i) {
        if (mail_items[i - 1].code == code) return i;
    }
    return std::nullopt;
}

std::vector<mail_object_rec*>& mail_object_list() {
    static std::vector<mail_object_rec*> list;
    return list;
}

mail_object_rec* mail_system() { return system_object().get(); }

bool mail_name_usable(std::string_view name) { return is_xml_name(name); }

int mail_object_new(std::string_view name) {
    if (!name.empty()) {
        mail_object_rec* existing = nullptr;
        if (!mail_name_usable(name) || mail_object_find(name, existing) == 0) return PR_E_VALUE;
    }
    auto mail = std::make_unique<mail_object_rec>();
    if (!name.empty()) mail->mail_items.push_back({.code = MailItemCode::name, .text = std::string(name)});
    const ObjectId id = obj_id_register(*mail);
    if (id < 0) return id;
    auto& list = mail_object_list();
    list.insert(list.begin(), mail.release());
    return id;
}

int mail_object_find(std::string_view name, mail_object_rec*& mail) {
    // A mail without a name is reached only by its id.
    if (name.empty()) return mail_not_found;
    for (mail_object_rec* candidate : mail_object_list()) {
        if (candidate->name() == name) {
            mail = candidate;
            return 0;
        }
    }
    return mail_not_found;
}

int mail_object_find(ObjectId id, mail_object_rec*& mail) {
    object_rec* const object = obj_from_id(id);
    if (!object) return mail_not_found;
    mail_object_rec* const found = object_cast<mail_object_rec>(object);
    if (!found || found == mail_system()) return mail_not_a_message;
    mail = found;
    return 0;
}

void mail_object_clear(mail_object_rec& mail) {
    delete_marked_files(mail);
    mail.mail_items.clear();
}

void mail_object_free(mail_object_rec* mail) {
    if (!mail) return;
    auto& list = mail_object_list();
    std::erase(list, mail);
    obj_release_links(*mail);
    mail_object_clear(*mail);
    delete mail;
}

void mail_system_create() {
    auto object = std::make_unique<mail_object_rec>();
    object->flags = MailFlag::system;
    system_object() = std::move(object);
    mail_system_object = system_object().get();
}

void mail_system_destroy() {
    if (!system_object()) return;
    mail_object_clear(*system_object());
    mail_system_object = nullptr;
    system_object().reset();
}

}  // namespace kov
