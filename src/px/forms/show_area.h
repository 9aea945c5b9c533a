// Brings the current field into view after a key, by scrolling its form or moving its dialog. Only keys do this: a
// user who has scrolled away is not pulled back by a change that the application makes. A cursor in no field is
// followed only once it has moved.
#pragma once

namespace kov {

struct screen_rec;

void px_show_area_arm();
// The cursor has moved on that screen.
void px_show_area_request(const screen_rec& screen);
// The application has placed that screen's viewport itself.
void px_show_area_cancel(const screen_rec& screen);

void px_show_area_sync();

}  // namespace kov
