// The client: links of fields to other programs' items, and commands and values sent to them.
#pragma once

#include <string>
#include <string_view>

#include "com/dde/dde_state.h"

namespace kov {

// Links the field to an item, until the field is disconnected or deleted or its screen closes; true when a server took
// it. A pasted link asks asynchronously.
bool dde_client_link_start(const DdeFieldKey& key, const DdeFieldLink& link, bool asynchronous);
// Asks every server of the linked field's conversations for the item again; false without a conversation.
bool dde_client_request(const DdeLink& link, const DdeFieldKey& key);
// True when a server acknowledged the command or the value.
bool dde_client_execute(std::string_view service, std::string_view topic, std::string_view command);
bool dde_client_poke(std::string_view service, std::string_view topic, std::string_view item, std::string_view value);

}  // namespace kov
