// Mail objects: messages being composed, and the one mail system object whose settings and header values every
// message takes as defaults.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ranges>
#include <span>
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

// The items of a mail. Those of one code stand together in their order, and the codes in the order in which their
// first item came; a code whose items have all gone comes after the others when it has items again. So an item is
// found by its code and occurrence at once, and one added after the last of its code moves no other.
class MailItems {
public:
    struct Run {
        MailItemCode code{};
        std::vector<mail_item_rec> items;  // never empty
    };

    // Every item, in order.
    auto all() { return runs_ | std::views::transform(&Run::items) | std::views::join; }
    auto all() const { return runs_ | std::views::transform(&Run::items) | std::views::join; }

    std::span<mail_item_rec> of(MailItemCode code);
    std::span<const mail_item_rec> of(MailItemCode code) const;
    bool has(MailItemCode code) const { return !of(code).empty(); }
    // The item at an occurrence of its code, from 1; null when there is none.
    mail_item_rec* at(MailItemCode code, int occurrence);

    // Puts `added` in place of `count` items of the code from the one at `first` (from 0), or after the last of the
    // code when `first` is beyond it. The items must all be of that code.
    void replace(MailItemCode code, std::size_t first, std::size_t count, std::vector<mail_item_rec> added);
    void add(mail_item_rec item);
    void remove(MailItemCode code);
    void clear() { runs_.clear(); }

private:
    Run* run_of(MailItemCode code);
    const Run* run_of(MailItemCode code) const;

    std::vector<Run> runs_;
};

struct mail_object_rec : object_rec {
    static constexpr ObjectKind object_kind = ObjectKind::mail;
    mail_object_rec() : object_rec(ObjectKind::mail) {}

    std::string_view name() const;

    MailItems mail_items;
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
