/* Scrolling arrays, and the protocol by which an application supplies their rows. */
#pragma once

#include <kov/api.h>

/* What a scroll method is asked to do. A method answers 1 to any other operation: it is called with a null record and
   SCROLL_OP_PROBE when it is installed (0 disables it), and with SCROLL_OP_SHUT_DOWN when the program ends. */
enum scroll_operation {
    SCROLL_OP_SHUT_DOWN = -1,
    SCROLL_OP_PROBE = 0,
    SCROLL_OP_INITIALISE = 1, /* Set `state`. 0 or -1. */
    SCROLL_OP_FETCH = 3,      /* Fill the item of `occurrence`, blank-padded. 0, or -1 when there is none. */
    SCROLL_OP_STORE = 4,      /* Keep the item as `occurrence`. 0 or -1. */
    SCROLL_OP_INSERT = 5,     /* Open `count` positions at `occurrence`, filled with the item. The number opened. */
    SCROLL_OP_DELETE = 6,    /* Remove `count` items at `occurrence`; the item may fill the tail. The number removed. */
    SCROLL_OP_SET_COUNT = 9, /* Hold exactly `count` items, new ones copied from the item. The number reached. */
    SCROLL_OP_FREE = 10      /* Free the items and the state. 0. */
};

typedef struct scroll_method_call_rec {
    void* state;         /* the method's own */
    int item_count;      /* items held; insertion and deletion leave it as it is */
    int maximum;         /* most occurrences the array may have */
    int used_count;      /* items above this one are unused */
    int occurrence;      /* from 1 */
    int item_length;     /* at most 255 */
    int item_value;      /* 16 bits, to be kept with the item */
    int item_attributes; /* 8 bits, to be kept with the item */
    char* item_text;     /* item_length characters, not terminated */
    int count;
    int reserved;
} scroll_method_call_rec;

typedef int (*scroll_method_function)(scroll_method_call_rec* call, int operation);

/* The scroll method of arrays that name none: it keeps the items in memory. */
KOV_API int sm_mbscroll(scroll_method_call_rec* call, int operation);

/* 1 when the field scrolls, else 0. */
KOV_API int sm_t_scroll(int field_number);

/* Sets the most occurrences of an array and of those synchronised with it, never below the occurrences it holds.
   Answers the new maximum; 0 when `maximum` is not positive or the field does not scroll; -1 when refused. */
KOV_API int sm_sc_max(int field_number, int maximum);
KOV_API int sm_n_sc_max(const char* field_name, int maximum);

/* Scrolls by `distance` occurrences, towards later ones when positive. Answers the distance moved. */
KOV_API int sm_rscroll(int field_number, int distance);
KOV_API int sm_n_rscroll(const char* field_name, int distance);

/* Scrolls `occurrence` into view, into the given element if it can. Answers the occurrence that this element then
   shows, or -1. */
KOV_API int sm_ascroll(int field_number, int occurrence);
KOV_API int sm_n_ascroll(const char* field_name, int occurrence);

/* The field number of the next synchronised array on the same row; the field itself when it does not scroll. */
KOV_API int sm_next_sync(int field_number);

/* Sorts an array by its sort_order, ascending unless `direction` is 0, and moves the rows of the arrays synchronised
   with it. Answers 0 or a property error, which is also shown. */
KOV_API int sm_obj_sort(int object_id, int direction);

/* Sorts against the direction that the column's arrow shows, and moves the arrow to this column. */
KOV_API int sm_obj_sort_auto(int object_id);
