/* How a test asks the hook in quiet_hook.c whether another program's thread has nothing left to do, and how the hook
   answers. Read by C and C++. */
#pragma once

/* The hook's procedure, exported by its library. */
#define QUIET_HOOK_PROCEDURE "quiet_hook"
/* The question: a message of this name posted to the thread. */
#define QUIET_QUESTION "kovrun test: quiet?"
/* The answer: the event of this name, with the thread's id, set once the thread is quiet. */
#define QUIET_EVENT_FORMAT "kovrun test: quiet %lu"
/* How many messages other than timers' the thread has taken off its queue: a LONG that the hook counts in the shared
   memory of this name, with the thread's id, which the test makes. */
#define TAKEN_COUNT_FORMAT "kovrun test: taken %lu"
