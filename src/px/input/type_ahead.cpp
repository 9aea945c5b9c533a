#include "px/input/type_ahead.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "px/input/queue.h"
#include "px/opcodes.h"
#include "runtime/memory.h"

namespace kov {
namespace {

struct SetAside {
    int window = 0;
    std::deque<px_packet_rec> entries;
};

std::vector<SetAside>& set_aside() { return immortal<std::vector<SetAside>>(); }

}  // namespace

int px_hold_type_ahead(int window) {
    set_aside().push_back({window, px_inq_take_all()});
    return px_send(PX_OP_HOLD_TYPE_AHEAD, window);
}

int px_release_type_ahead(int window) {
    const int answer = px_send(PX_OP_RELEASE_TYPE_AHEAD, window);
    std::vector<SetAside>& holds = set_aside();
    const auto found = std::ranges::find(holds, window, &SetAside::window);
    if (found == holds.end()) return answer;
    std::deque<px_packet_rec> entries = std::move(found->entries);
    holds.erase(found);
    px_inq_put_front(std::move(entries));
    return answer;
}

}  // namespace kov
