// The item store of a scrolling array: every exchange with its scroll method. The item of a shown occurrence may be
// older than its element (see shown_items.h), except in word-wrapped fields, whose items are their lines.
#pragma once

#include <string>

#include "menus/arrays/scroll_rec.h"

namespace kov {

struct screen_rec;

// The bits that are kept for each occurrence; all others are the array's.
inline constexpr Flags<ElementBit> item_bits{ElementBit::validated, ElementBit::modified, ElementBit::selected,
                                             ElementBit::occurrence_protected, ElementBit::occurrence_protection_mask};

struct ScrollItem {
    std::string text;  // blank-padded to the item length; on storing it is padded or cut
    ElementBits bits;
    DisplayAttribute own_attribute = 0;

    bool operator==(const ScrollItem&) const = default;
};

struct ScrollSettings {
    int maximum = unlimited_occurrences;  // raised to the number of elements
    int page_step = 1;
    Flags<ScrollFlag> flags = {};
};

// Gives a field a scroll record and installs its method; the elements keep their texts. Null, leaving the field
// without a record, when the method refuses. A field that scrolls already only takes the settings.
scroll_rec* scrl_make_scrolling(field_rec& field, const ScrollSettings& settings);

// Starts an empty store with the method that the field names, else the application's default, else the built-in one.
// A word-wrapped field gets its line method. 0 or -1.
int scrl_method_install(scroll_rec& scroll);

// The same after the field's method, length or word-wrap bit has changed; the items are dropped. -1 when the field
// does not scroll.
int scrl_method_reinstall(field_rec& field);

// The method for a field's per-occurrence property values.
scroll_method_function scrl_property_method(const field_rec& field);

// False when the occurrence is beyond the item count or the method fails; `item` is then blank.
bool scrl_item_fetch(const scroll_rec& scroll, int occurrence, ScrollItem& item);

// Stores an item, raising the ring's item count to it. Negative beyond the maximum or when the method fails.
int scrl_item_store(scroll_rec& scroll, int occurrence, const ScrollItem& item);

// The same, keeping track of the last used occurrence: the way to change an occurrence that is not shown.
int scrl_store_and_note(scroll_rec& scroll, int occurrence, const ScrollItem& item);

// While one that holds lives, storing an item that no element shows announces nothing; when the outermost one ends,
// each widget with such items is refreshed once, so that changing thousands of rows redraws it once rather than row by
// row. One that does not hold lets the notices through for its lifetime, for code that may change texts the refresh
// would not show, such as an application's function called in the middle.
class StoredItemNotices {
public:
    explicit StoredItemNotices(bool hold = true);
    StoredItemNotices(const StoredItemNotices&) = delete;
    StoredItemNotices& operator=(const StoredItemNotices&) = delete;
    ~StoredItemNotices();

private:
    bool held_before_;
    bool outermost_;
};

// What a new occurrence holds: the date, the null text or the punctuation of an edit mask.
ScrollItem scrl_item_template(const scroll_rec& scroll);

// The highest occurrence whose text is not null. Stores the shown rows first.
int scrl_last_used_occurrence(scroll_rec& scroll);
// The highest of those over the ring.
int scrl_sync_group_max_items(scroll_rec& scroll);

// Makes the store hold `count` items, but no more than the maximum and no fewer than the rows. 0 or -1.
int scrl_set_item_count(scroll_rec& scroll, int count);
// The same for the whole ring; when one array falls short they all get the count it reached. 0 or -1.
int scrl_sync_item_counts(scroll_rec& scroll, int count);
// Once the arrays of a ring have fewer rows, they let go of the items that only covered the rows they had: those beyond
// the rows, the last occurrence written or in use in any of them, the count set, the cursor's occurrence and the last
// occurrence given an attribute or a protection of its own.
void scrl_release_row_cover(scroll_rec& scroll);

// Ends the scrolling of an array: it leaves its synchronisation group, and its items and `scroll` are freed.
void scrl_item_release(scroll_rec& scroll);
void scrl_item_release_all(screen_rec& screen);

// Tells every scroll method that the program ends.
void scrl_shut_down_methods();

// A call record for the array's method, with no occurrence and no item; and the item put in, which must outlive it.
scroll_method_call_rec scrl_call_record(const scroll_rec& scroll);
void scrl_attach_item(scroll_method_call_rec& call, ScrollItem& item);
// The method's answer; -1 without one.
int scrl_call_method(scroll_rec& scroll, scroll_method_call_rec& call, scroll_operation operation);

}  // namespace kov
