#include "kdb/peer_program.h"

#include <thread>

namespace kov::test {

bool within(std::chrono::milliseconds limit, const std::function<bool()>& ready) {
    constexpr auto between_looks = std::chrono::milliseconds(10);
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (ready()) return true;
        if (std::chrono::steady_clock::now() > end) return ready();
        std::this_thread::sleep_for(between_looks);
    }
}

}  // namespace kov::test
