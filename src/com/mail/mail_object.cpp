#include "com/mail/mail_object.h"

#include <algorithm>

#include <kov/properties.h>

#include "objects/properties.h"
#include "runtime/files.h"

namespace kov {
namespace {

std::unique_ptr<mail_object_rec>& system_object() {
    static std::unique_ptr<mail_object_rec> object;
    return object;
}

void delete_marked_files(const mail_object_rec& mail) {
    for (const mail_item_rec& item : mail.mail_items.of(MailItemCode::attachment)) {
        if (item.delete_after_send) remove_file(item.text);
    }
}

}  // namespace

std::string_view mail_object_rec::name() const {
    const std::span<const mail_item_rec> name = mail_items.of(MailItemCode::name);
    return name.empty() ? std::string_view() : std::string_view(name.front().text);
}

MailItems::Run* MailItems::run_of(MailItemCode code) {
    const auto found = std::ranges::find(runs_, code, &Run::code);
    return found != runs_.end() ? &*found : nullptr;
}

const MailItems::Run* MailItems::run_of(MailItemCode code) const {
    const auto found = std::ranges::find(runs_, code, &Run::code);
    return found != runs_.end() ? &*found : nullptr;
}

std::span<mail_item_rec> MailItems::of(MailItemCode code) {
    Run* run = run_of(code);
    return run ? std::span(run->items) : std::span<mail_item_rec>();
}

std::span<const mail_item_rec> MailItems::of(MailItemCode code) const {
    const Run* run = run_of(code);
    return run ? std::span(run->items) : std::span<const mail_item_rec>();
}

mail_item_rec* MailItems::at(MailItemCode code, int occurrence) {
    const std::span<mail_item_rec> items = of(code);
    return occurrence >= 1 && static_cast<std::size_t>(occurrence) <= items.size() ? &items[occurrence - 1] : nullptr;
}

void MailItems::replace(MailItemCode code, std::size_t first, std::size_t count, std::vector<mail_item_rec> added) {
    Run* run = run_of(code);
    if (!run) {
        if (!added.empty()) runs_.push_back({code, std::move(added)});
        return;
    }
    std::vector<mail_item_rec>& items = run->items;
    first = std::min(first, items.size());
    const auto at = items.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = at + static_cast<std::ptrdiff_t>(std::min(count, items.size() - first));
    // Taking one out and putting one in its place moves nothing else.
    auto next = added.begin();
    auto kept = at;
    for (; kept != end && next != added.end(); ++kept, ++next) *kept = std::move(*next);
    const auto rest = items.erase(kept, end);
    items.insert(rest, std::make_move_iterator(next), std::make_move_iterator(added.end()));
    if (items.empty()) remove(code);
}

void MailItems::add(mail_item_rec item) {
    if (Run* run = run_of(item.code)) {
        run->items.push_back(std::move(item));
    } else {
        const MailItemCode code = item.code;
        runs_.push_back({code, {}});
        runs_.back().items.push_back(std::move(item));
    }
}

void MailItems::remove(MailItemCode code) {
    std::erase_if(runs_, [&](const Run& run) { return run.code == code; });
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
    if (!name.empty()) mail->mail_items.add({.code = MailItemCode::name, .text = std::string(name)});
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
