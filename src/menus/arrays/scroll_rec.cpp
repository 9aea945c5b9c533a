#include "menus/arrays/scroll_rec.h"

#include "objects/screen.h"

namespace kov {

ItemStore::~ItemStore() {
    scroll_method_call_rec call{};
    call.state = state;
    method(&call, SCROLL_OP_FREE);
}

scroll_rec::scroll_rec(field_rec& array) : field(&array), attribute_template(array.first().bits), marks(array.length) {}

scroll_rec::~scroll_rec() { scrl_ring_leave(*this); }

std::vector<scroll_rec*> scrl_ring(scroll_rec& start) {
    std::vector<scroll_rec*> ring{&start};
    for (scroll_rec* member = start.ring_next; member != &start; member = member->ring_next) ring.push_back(member);
    return ring;
}

bool scrl_in_same_ring(const scroll_rec& one, const scroll_rec& other) {
    const scroll_rec* member = &one;
    do {
        if (member == &other) return true;
        member = member->ring_next;
    } while (member != &one);
    return false;
}

void scrl_ring_join(scroll_rec& scroll, scroll_rec& predecessor) {
    if (&scroll == &predecessor) return;
    scrl_ring_leave(scroll);
    scroll.ring_next = predecessor.ring_next;
    scroll.ring_previous = &predecessor;
    predecessor.ring_next->ring_previous = &scroll;
    predecessor.ring_next = &scroll;
}

void scrl_ring_leave(scroll_rec& scroll) {
    scroll.ring_previous->ring_next = scroll.ring_next;
    scroll.ring_next->ring_previous = scroll.ring_previous;
    scroll.ring_next = scroll.ring_previous = &scroll;
}

scroll_rec* scrl_get_scroll_record(int field_number) {
    const field_rec* field = current_screen ? current_screen->field(field_number) : nullptr;
    return field ? field->scroll : nullptr;
}

}  // namespace kov
