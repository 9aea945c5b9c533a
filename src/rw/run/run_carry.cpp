#include "rw/run/run_carry.h"

#include <memory>

#include "rw/structure/node.h"

namespace kov {
namespace {

struct RunCarry {
    int32_t start = 0;
    std::unique_ptr<rw_node_rec> structure;
};

RunCarry& carry() {
    static RunCarry value;
    return value;
}

}  // namespace

int32_t rw_run_carry_start() { return carry().start; }

const rw_node_rec* rw_run_carry_structure() { return carry().structure.get(); }

void rw_run_carry_set_start(const int32_t* start) { carry().start = start ? *start : 0; }

void rw_run_carry_set_structure(const rw_node_rec* structure) {
    carry().structure = structure ? rw_chain_copy(structure) : nullptr;
}

}  // namespace kov
