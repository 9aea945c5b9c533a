#include "px/fields/pending_changes.h"

#include <algorithm>

namespace kov {

void EditScript::replace(int position, int deleted, int inserted) {
    // The edits that touch the replaced range become one with it.
    const auto first = std::partition_point(edits_.begin(), edits_.end(),
                                            [&](const Edit& edit) { return edit.position + edit.inserted < position; });
    auto last = first;
    int start = position;
    int end = position + deleted;
    int grown = 0;
    for (; last != edits_.end() && last->position <= position + deleted; ++last) {
        start = std::min(start, last->position);
        end = std::max(end, last->position + last->inserted);
        grown += last->inserted - last->deleted;
    }
    std::for_each(last, edits_.end(), [&](Edit& later) { later.position += inserted - deleted; });

    const Edit merged{start, end - start - grown, end - start - deleted + inserted};
    const auto place = edits_.erase(first, last);
    if (merged.deleted != 0 || merged.inserted != 0) edits_.insert(place, merged);
}

bool EditScript::is_inserted(int position) const {
    const auto edit = std::partition_point(edits_.begin(), edits_.end(),
                                           [&](const Edit& e) { return e.position + e.inserted <= position; });
    return edit != edits_.end() && edit->position <= position;
}

}  // namespace kov
