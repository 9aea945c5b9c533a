// Keeps the native drop-down list of an option menu or combo box in step with the screen manager's choices.
#pragma once

#include <string>
#include <vector>

namespace kov {

struct element_rec;
struct px_array_rec;
struct px_field_rec;

// For the window system: the user drops the list down or closes it; the list has become visible.
void px_optmenu_request(px_field_rec& field, bool open);
void px_optmenu_opened(px_field_rec& field);
// EXIT while a requested opening has not happened, else 0.
int px_optmenu_pending_key(const px_field_rec& field);
bool px_optmenu_is_open(const px_field_rec& field);

// The choices to fill the list with; null when it is to keep those it has. With `eager`, at creation, only choices
// that are read once are given.
const std::vector<std::string>* px_optmenu_items(px_array_rec& array, bool eager);

// For the screen manager.
int px_optmenu_open(bool open, element_rec& element);
int px_optmenu_select(int choice, element_rec& element);
void px_optmenu_mark_open(element_rec& element);
// The key that ends the screen manager's list when the user has closed the native one.
int px_optmenu_closed(element_rec& element);

}  // namespace kov
