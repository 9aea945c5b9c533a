// What the mail functions need from the rest of the run-time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

// What a name given to sm_mail_text stands for: a variable's whole value, or a field's occurrences from the first
// to its last with data.
struct MailTextSource {
    bool is_variable = false;
    std::vector<std::string> values;
};
// Nothing when the name names neither.
using MailTextResolver = std::optional<MailTextSource> (*)(std::string_view name);

// Resolves through the references of the current screen and KPL.
std::optional<MailTextSource> mail_resolve_reference(std::string_view name);
inline MailTextResolver mail_text_resolver = mail_resolve_reference;

struct mail_object_rec;
struct mail_item_rec;

// Attaches a readable file after the last attachment; answers its number from 1, or PR_E_VALUE.
int mail_attach_file(mail_object_rec& mail, std::string_view path, std::string_view file_name, bool delete_after_send);
// The attachment of that number, from 1; null when there is none.
mail_item_rec* mail_attachment(mail_object_rec& mail, int number);

// The ten KPL functions; once per process.
void mail_functions_install();

}  // namespace kov
