// Mail objects: messages being composed, and the one mail system object whose settings and header values every
// message takes as defaults.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "objects/ids.h"
#include "objects/object.h"
#include "runtime/flags.h"

namespace kov {

enum class MailItemCode : std::uint16_t {
    attachment = 384,
    bcc = 385,
    cc = 386,
    from = 387,
    name = 388,
    subject = 390,
    text = 391,
    to = 392,
    reply_to = 393,
};

// One bit for each property that has been set; `receipt` holds the receipt's value.
enum class MailFlag : std::uint32_t {
    system = 0x20,
    attachment = 0x80,
    bcc = 0x100,
    cc = 0x200,
    from = 0x400,
    name = 0x800,
    receipt_set = 0x1000,
    receipt = 0x2000,
    subject = 0x4000,
    text = 0x8000,
    to = 0x10000,
    reply_to = 0x20000,
};

struct mail_item_rec {
    MailItemCode code{};
    std::string text;  // an attachment's path name
    // Attachments only.
    bool delete_after_send = false;
    std::string file_name;
    std::string tag;
    std::string encoding;
};

struct mail_object_rec : object_rec {
    static constexpr ObjectKind object_kind = ObjectKind::mail;
    mail_object_rec() : object_rec(ObjectKind::mail) {}

    std::string_view name() const;
    // The items of a code, in order.
    std::vector<const mail_item_rec*> items_of(MailItemCode code) const;
    // The position just after the last item of a code; nothing when there is none.
    std::optional<std::size_t> after_last(MailItemCode code) const;

    std::vector<mail_item_rec> mail_items;  // in order of creation
    Flags<MailFlag> flags = {};
};

// Results of finding a mail.
inline constexpr int mail_not_found = 253;
inline constexpr int mail_not_a_message = 252;

// The application's mail objects, newest first. They own themselves until freed.
std::vector<mail_object_rec*>& mail_object_list();
// The object that PR_MAIL_SYSTEM names; null while mail is not started.
mail_object_rec* mail_system();

// A new message at the head of the list; the name must be empty or an unused object name (else PR_E_VALUE).
// Answers its id, or a PR_E_ code.
int mail_object_new(std::string_view name);
// Answers 0 and sets `mail`, or mail_not_found / mail_not_a_message.
int mail_object_find(std::string_view name, mail_object_rec*& mail);
int mail_object_find(ObjectId id, mail_object_rec*& mail);
// Unlinks a message, ends its id, deletes the files of attachments marked for deletion and frees it.
void mail_object_free(mail_object_rec* mail);
// Frees the items of an object, deleting the files of attachments marked for deletion.
void mail_object_clear(mail_object_rec& mail);

// Make and free the mail system object, which is in no list.
void mail_system_create();
void mail_system_destroy();

// Whether a text names a usable object name.
bool mail_name_usable(std::string_view name);

// Brings mail up after the property system is installed, and down before any screen closes. Starting again after
// a shut-down makes a new mail system object; tables and functions are registered once per process.
void mail_startup();
void mail_shutdown();

}  // namespace kov
