// Keeps the elements of a scrolling array and their items in step. Store before anything moves or reads the items of
// shown occurrences, and load afterwards. All of it does nothing for a field that does not scroll.
#pragma once

#include <vector>

namespace kov {

struct element_rec;
struct field_rec;
struct scroll_rec;

void scrl_store_element(element_rec& element);
// Answers the number of rows stored.
int scrl_store_shown_items(scroll_rec& scroll);
void scrl_store_ring(scroll_rec& scroll);

void scrl_load_element(element_rec& element);
void scrl_load_shown_items(field_rec& field);
void scrl_load_ring(scroll_rec& scroll);

// For the time between moving a ring's items and loading them: the elements are not stored, whichever hook reads the
// arrays meanwhile.
class [[nodiscard]] StaleElements {
public:
    explicit StaleElements(scroll_rec& scroll);
    StaleElements(const StaleElements&) = delete;
    StaleElements& operator=(const StaleElements&) = delete;
    ~StaleElements();

private:
    std::vector<scroll_rec*> marked_;
};

}  // namespace kov
