#pragma once

/* What a tab card's function is called for. The function receives `object_id` and `flags`. */
typedef struct tab_event_rec {
    int field_number; /* of the card's tab */
    const char* text; /* always null */
    int occurrence;   /* always 1 */
    int flags;        /* K_ENTRY, K_EXIT, K_EXPOSE and the reason */
    int object_id;    /* of the card */
} tab_event_rec;
