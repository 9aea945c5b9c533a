// What an occurrence is protected from. Masks and results are sums of EPROTECT, TPROTECT, CPROTECT and VPROTECT. A
// hidden field counts as protected from tabbing.
#pragma once

namespace kov {

struct element_rec;
struct screen_rec;
struct scroll_rec;

int inp_object_protection(const element_rec& element, int mask);

// Occurrence 0 is the one that the field number shows. 0 without a screen or such an occurrence.
int inp_field_protection(screen_rec* screen, int field_number, int occurrence, int mask);

// The same on the current screen.
int inp_field_protection(int field_number, int occurrence, int mask);

// The same for the field that an object id names; 0 for any other object.
int inp_object_id_protection(int object_id, int occurrence, int mask);

// The highest occurrence in use that is protected from clearing, or 0.
int inp_last_clear_protected_occurrence(scroll_rec& scroll);

// `sm_cl_unprot` without regard to protection.
void scr_cl_unprot_quiet();

}  // namespace kov
