// Text on the OLE clipboard. Its lines end with CR LF there, and with LF alone here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kov {

struct field_rec;

// Nothing when the clipboard holds no text.
std::optional<std::string> mw_clip_get_text();
// With a `source` that has a name, a DDE link to it is offered as well. False when the clipboard refuses.
bool mw_clip_set_text(std::string_view text, const field_rec* source = nullptr);

struct DdeLink {
    std::string service;
    std::string topic;
    std::string item;
};

// The link that another program offers. Nothing when there is none, or a part is too long or has control characters.
std::optional<DdeLink> mw_clip_get_link();

enum class DdeLinkType { cold, warm, hot };
// The DDE client's slot: binds the field to the link, and answers whether any server took it.
inline bool (*dde_link_start_hook)(field_rec& field, const DdeLink& link, DdeLinkType type) = nullptr;

inline constexpr int dde_link_failed = -15;
// Binds a field to a link that the clipboard offered, and notes that in the INI file. 0 or dde_link_failed. Reading the
// clipboard may take in other programs' messages, which may close the field's screen: read it before finding the field.
int mw_dde_paste_link(field_rec& field, std::string_view field_name, const DdeLink& link, DdeLinkType type);

// Adds the clipboard's opcodes and KPL functions, and has OLE started and stopped with the shell.
void mw_install_clipboard();

}  // namespace kov
