/* The window of stand_in/waiting_window.c, which waits for input in the window system's own loops. Read by C and C++.
 */
#pragma once

#define WAITING_WINDOW_CLASS "Waiting"
/* Posted to the window: it shows a message box. */
#define WAITING_WINDOW_BOX (WM_APP + 1)
/* Posted to the window: it asks for a file to open. */
#define WAITING_WINDOW_OPEN (WM_APP + 2)
/* Its title once a press on its client area has been let go without a drag. */
#define WAITING_WINDOW_CLICKED "clicked"
