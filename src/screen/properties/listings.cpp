#include "screen/properties/listings.h"

#include "fields/sync_groups.h"
#include "menus/tabs/tab.h"
#include "objects/containers.h"
#include "objects/properties.h"
#include "objects/screen.h"
#include "objects/walks.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"

namespace kov {
namespace {

constexpr int end_of_listing = -1;

std::vector<std::unique_ptr<listing_rec>>& listings() { return immortal<std::vector<std::unique_ptr<listing_rec>>>(); }

// Climbs from a card through the cards that the decks around it lie on.
bool lies_within(const tab_card_rec* card, const object_rec& container) {
    for (; card; card = card->control ? tab_get_card_of_widget(*card->control->box) : nullptr) {
        if (card->widget == &container || (card->control && card->control->box == &container)) return true;
    }
    return false;
}

bool is_member_of_box(const box_rec& box, const object_rec& candidate) {
    if (box.has(BoxFlag::grid)) {
        const auto* field = object_cast<field_rec>(&candidate);
        return field && field->grid == &box;
    }
    // A tab deck's frame carries the box flag too, so it must be told apart first.
    if (box.has(BoxFlag::tab_control)) {
        const tab_card_rec* own_card = tab_get_card_record(candidate);
        return lies_within(own_card ? own_card : tab_get_card_of_widget(candidate), box);
    }
    return box.has(BoxFlag::box) && obj_container_of(candidate) == &box;
}

}  // namespace

listing_rec* obj_list_iterator_of(ObjectId id) { return object_cast<listing_rec>(obj_from_id(id)); }

bool obj_list_is_member(const object_rec& container, const object_rec& candidate) {
    const auto* field = object_cast<field_rec>(&candidate);
    switch (container.kind) {
        case ObjectKind::screen: return candidate.owner == &container && candidate.kind != ObjectKind::screen;
        case ObjectKind::group: return field && field->group == &container;
        case ObjectKind::field: return lies_within(tab_get_card_of_widget(candidate), container);
        case ObjectKind::box: return is_member_of_box(static_cast<const box_rec&>(container), candidate);
        case ObjectKind::table_view: return field && field->table_view == &container;
        case ObjectKind::sync_group: return field && fld_sync_group_of(*field) == &container;
        default: return false;
    }
}

}  // namespace kov

using namespace kov;

int sm_list_objects_start(int container_id) try {
    const object_rec* container = obj_from_id(container_id);
    if (!container) return prop_note_result(PR_E_OBJECT_ID);
    listing_rec& listing = *listings().emplace_back(std::make_unique<listing_rec>());
    if (container->owner) {
        obj_walk_widgets(*container->owner, [&](object_rec& candidate) {
            if (obj_list_is_member(*container, candidate)) listing.members.push_back(obj_id_of(candidate));
            return 0;
        });
    }
    return prop_note_result(obj_id_of(listing));
}
KOV_BOUNDARY(-1)

int sm_list_objects_next(int listing_id) try {
    listing_rec* listing = obj_list_iterator_of(listing_id);
    if (!listing) return PR_E_OBJECT_ID;
    if (listing->next < listing->members.size()) return listing->members[listing->next++];
    sm_list_objects_end(listing_id);
    return end_of_listing;
}
KOV_BOUNDARY(-1)

int sm_list_objects_count(int listing_id) try {
    const listing_rec* listing = obj_list_iterator_of(listing_id);
    return listing ? static_cast<int>(listing->members.size() - listing->next) : PR_E_OBJECT_ID;
}
KOV_BOUNDARY(-1)

void sm_list_objects_end(int listing_id) try {
    listing_rec* listing = obj_list_iterator_of(listing_id);
    if (!listing) return;
    obj_release_links(*listing);
    std::erase_if(listings(), [&](const auto& owned) { return owned.get() == listing; });
}
KOV_BOUNDARY_VOID
