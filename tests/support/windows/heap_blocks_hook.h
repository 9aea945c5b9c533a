/* How a test asks the hook in heap_blocks_hook.c how many blocks another program holds in the C run-time's heap, and
   how the hook answers. Read by C and C++. */
#pragma once

/* The hook's procedure, exported by its library. */
#define HEAP_BLOCKS_HOOK_PROCEDURE "heap_blocks_hook"
/* The question: a message of this name posted to the thread. */
#define HEAP_BLOCKS_QUESTION "kovrun test: heap blocks?"
/* The answer: the count, a 64-bit number in the shared memory of this name with the thread's id, which the test makes;
   then the event of this name, with the thread's id, is set. */
#define HEAP_BLOCKS_COUNT_FORMAT "kovrun test: heap blocks %lu"
#define HEAP_BLOCKS_EVENT_FORMAT "kovrun test: heap blocks counted %lu"
