// Local data blocks: screens that are never shown, whose fields keep the values of like-named fields between screens.
#pragma once

#include <string_view>
#include <vector>

namespace kov {

struct field_rec;
struct screen_rec;

// While set, fields are not linked to entries: nothing is copied in either direction.
extern bool ldb_link_switch;

// The entry of that name in the first active block that has one; null when there is none, or sm_dd_able is off.
field_rec* ldb_find_entry(std::string_view name);
// The entry that a field of an ordinary screen is linked to, or null. The answer is cached in the field.
field_rec* ldb_field_entry(field_rec& field);
// While a screen waits to be refilled, the entry that a field's data must be read from; otherwise null.
field_rec* ldb_pending_entry(field_rec& field);
// The entry that takes over whatever is written to the field, or null.
field_rec* ldb_writable_entry(field_rec& field);
// For a field that was renamed.
void ldb_reset_field_link(field_rec& field);
// Drops every cached link. To be called when an entry is renamed or deleted.
void ldb_entries_changed();

// The loaded blocks, the most recently loaded first.
std::vector<screen_rec*> ldb_loaded_blocks();
// Null when no such block is loaded. A block's handle is its screen's.
screen_rec* ldb_find_block(std::string_view name);
screen_rec* ldb_find_block(int handle);

// Unloads every block, also those that sm_ldb_push set aside.
void ldb_unload_all();

// sm_allget and sm_lstore for the screen manager's own use: memory running out is thrown to the caller, not
// reported here. A screen that it leaves half filled stays due for its refill, as it was.
int ldb_get_all(bool keep_initial);
int ldb_store_all();

}  // namespace kov
