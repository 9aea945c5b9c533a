#include <kov/fields.h>
#include <kov/scroll.h>

#include "fields/sync_groups.h"
#include "kpl/functions/rows.h"
#include "menus/arrays/scroll_keys.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/arrays/scrolling.h"
#include "objects/screen.h"
#include "runtime/boundary.h"

using namespace kov;

int sm_t_scroll(int field_number) try { return scrl_get_scroll_record(field_number) != nullptr; }
KOV_BOUNDARY(-1)

int sm_sc_max(int field_number, int maximum) try {
    scroll_rec* scroll = scrl_get_scroll_record(field_number);
    if (!scroll || maximum <= 0) return 0;
    maximum = std::max(maximum, scroll->item_count);
    if (!scroll->sync_group) {
        scrl_set_ring_maximum(*scroll, maximum);
    } else if (fld_sync_set_limit(*scroll->sync_group, SyncLimit::maximum, maximum) < 0) {
        return -1;
    }
    return maximum;
}
KOV_BOUNDARY(-1)

int sm_rscroll(int field_number, int distance) try {
    scroll_rec* scroll = scrl_get_scroll_record(field_number);
    if (!scroll) return 0;

    const int before = scroll->first_shown;
    int first = saturated_count(std::int64_t{before} + std::min(distance, scroll->maximum - 1));
    if (!scroll->is_circular()) first = std::min(first, scroll->item_count - scroll->rows() + 1);
    scrl_scroll_to(*scroll, first);

    const int moved = scroll->first_shown - before;
    if (scrl_holds_cursor(*scroll)) scrl_settle_cursor(distance > 0);
    return moved;
}
KOV_BOUNDARY(-1)

int sm_ascroll(int field_number, int occurrence) try {
    element_rec* element = current_screen ? current_screen->element(field_number) : nullptr;
    return element ? scrl_show_occurrence(*element, occurrence) : -1;
}
KOV_BOUNDARY(-1)

int sm_next_sync(int field_number) try {
    const scroll_rec* scroll = scrl_get_scroll_record(field_number);
    if (!scroll) return field_number;
    const field_rec& next = *scroll->ring_next->field;
    const int row = current_screen->element(field_number)->index();
    return next.elements[row < next.element_count() ? static_cast<size_t>(row) : 0].field_number;
}
KOV_BOUNDARY(-1)

int sm_n_sc_max(const char* field_name, int maximum) try { return sm_sc_max(sm_n_fldno(field_name), maximum); }
KOV_BOUNDARY(-1)
int sm_n_rscroll(const char* field_name, int distance) try { return sm_rscroll(sm_n_fldno(field_name), distance); }
KOV_BOUNDARY(-1)
int sm_n_ascroll(const char* field_name, int occurrence) try { return sm_ascroll(sm_n_fldno(field_name), occurrence); }
KOV_BOUNDARY(-1)

void kov::scrl_install() {
    install_kpl_functions({
        KPL_FUNCTION(sm_t_scroll, "(i)"),
        KPL_FUNCTION(sm_sc_max, "(i,i)"),
        KPL_FUNCTION(sm_n_sc_max, "(s,i)"),
        KPL_FUNCTION(sm_rscroll, "(i,i)"),
        KPL_FUNCTION(sm_n_rscroll, "(s,i)"),
        KPL_FUNCTION(sm_ascroll, "(i,i)"),
        KPL_FUNCTION(sm_n_ascroll, "(s,i)"),
        KPL_FUNCTION(sm_next_sync, "(i)"),
        KPL_FUNCTION(sm_obj_sort, "(i,i)"),
        KPL_FUNCTION(sm_obj_sort_auto, "(i)"),
    });
}
