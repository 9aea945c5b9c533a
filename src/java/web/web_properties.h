// The web properties: the markup, scripts, style sheets, frames and links that a screen needs when it is shown as a
// web page. They are properties of the screen objects like any other, kept in the objects' items and saved with them.
#pragma once

#include <string_view>

#include "objects/field.h"
#include "objects/properties.h"

namespace kov {

// Registers the names and the rows of every object kind; once per process. Call before the presentation interface
// starts.
void web_props_register();
// Puts the web answers in front of the property-information hook, keeping the one that was there. Call after the
// transaction manager starts; a second call changes nothing.
void web_info_hook_install();
// The property-information hook itself: the web properties' answers, else those of the hook installed before it.
int web_info_hook(ItemCountQuery query, prop_request_rec& request);

// The web representation of an element: 1 plain text, 2 text input, 3 text area, 4 push button, 5-7 toggle, radio
// and check box, 8 option menu, 9 list, 20 ActiveX control; -1 for none.
int web_rep_type(const element_rec& element);

// The values that the web-serving side hands over (sm_web_set_id, sm_web_set_previous_form); both are kept as copies.
// Applications only read them.
void web_set_id(std::string_view id);
void web_set_previous_form(std::string_view form);

}  // namespace kov
