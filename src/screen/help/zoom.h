// The zoom window, which shows more of an array or a shifting field and shares its data.
#pragma once

namespace kov {

struct field_rec;

enum class ZoomResult { cannot_open = -3, bad_field = -1, nothing_to_zoom = 0, zoomed = 1 };

ZoomResult zoom_field(int field_number, int occurrence);

// When a zoom window is current with the cursor on one of its arrays: makes the zoomed screen current with its
// cursor on the same place, and returns true. The caller then calls scr_zoom_refresh when it is done.
bool scr_zoom_sync_cursor();
// When the current screen has a zoom window open: brings that up to date, makes it current and returns true.
bool scr_zoom_refresh();

// While it lives, a zoom window that was current gives way to the zoomed screen, whose fields have the hooks.
class [[nodiscard]] ZoomedFieldScope {
public:
    ZoomedFieldScope() : zoomed_(scr_zoom_sync_cursor()) {}
    ZoomedFieldScope(const ZoomedFieldScope&) = delete;
    ZoomedFieldScope& operator=(const ZoomedFieldScope&) = delete;
    ~ZoomedFieldScope() {
        if (zoomed_) scr_zoom_refresh();
    }

    // Tries again after application code may have brought a zoom window up.
    void renew() { zoomed_ = zoomed_ || scr_zoom_sync_cursor(); }

private:
    bool zoomed_;
};

// The zoomed array that an array of a zoom window shows; any other field is its own answer.
field_rec& fld_mirror_field(field_rec& field);

// Closes the top zoom window and carries its cursor back.
void zoom_close_on_key();
// Closes every zoom window of the current chain.
void zoom_close_all();

}  // namespace kov
