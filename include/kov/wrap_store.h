/* The protocol by which an application keeps the text of a word-wrapped field. */
#pragma once

/* Every operation but the first two reports its outcome in the request's `count`. */
enum wrap_store_operation {
    WRAP_OP_CREATE = 1,    /* For `position` lines of `count` characters: set `state`. Return -1 on failure. */
    WRAP_OP_FREE = 2,      /* Free the text and the state. */
    WRAP_OP_READ = 3,      /* Characters read: fewer at the end of the text. */
    WRAP_OP_OVERWRITE = 4, /* Characters written; writing at or beyond the end extends the text. */
    WRAP_OP_DELETE = 5,    /* Characters deleted; the text closes up. */
    WRAP_OP_INSERT = 6,    /* Characters inserted: fewer when the store is full. */
    WRAP_OP_LENGTH = 7     /* The length of the text. */
};

typedef struct wrap_store_request_rec {
    void* state;  /* the store's own */
    char* buffer; /* `count` characters, not terminated */
    int count;
    int position; /* from 0 */
} wrap_store_request_rec;

typedef int (*wrap_store_function)(int operation, wrap_store_request_rec* request);
