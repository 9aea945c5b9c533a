// The small window that shows how far a report's output has got, and lets the user stop it.
#pragma once

namespace kov {

struct rw_device_rec;

// Whether a key closes the window: those that stop a run.
bool rw_progress_closing_key(int key);

// Closes the window of a device that goes away, when it still shows.
void rw_progress_close(rw_device_rec& device);

}  // namespace kov
