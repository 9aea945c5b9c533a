// What one run hands on to the next: where its appended output left the page, which the next device on that
// output starts from, and a copy of its report structure.
#pragma once

#include <cstdint>

namespace kov {

struct rw_node_rec;

// The vertical position, in twips, that a device opening next starts from; 0 for the top of a page.
int32_t rw_run_carry_start();
// The last carried structure, or null; it stays the carry's own.
const rw_node_rec* rw_run_carry_structure();

void rw_run_carry_set_start(const int32_t* start);
// Keeps a deep copy of the chain that `structure` begins; null lets the kept one go.
void rw_run_carry_set_structure(const rw_node_rec* structure);

}  // namespace kov
