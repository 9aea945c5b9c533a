// Each line of the input is one relation of a link, read as both of its sides in every context.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <kov/messages.h>

#include "runtime/memory.h"
#include "runtime/text.h"
#include "support/session.h"
#include "tm/select_generation.h"

namespace {

using namespace kov;

void read_sides(std::string_view relation, bool joined, bool child_first) {
    std::string_view cursor = relation;
    for (const bool child_side : {child_first, !child_first}) {
        const RelationContext context{3, "shop.cust", joined, child_side, "link"};
        RelationSide side;
        std::string reason;
        const std::size_t before = cursor.size();
        const int result = dm_parse_relation(cursor, context, side, reason);
        // The cursor never moves backwards or past the end, and a failure says why.
        if (cursor.size() > before || (result == DM_BAD_ARGS && reason.empty())) std::abort();
        if (result == 0 && side.has_value && side.text != "::l3") std::abort();
        if (result != 0) return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static test::Session& session = immortal<test::Session>();
    for (const std::string_view line : split_lines({reinterpret_cast<const char*>(data), size})) {
        for (const bool joined : {false, true}) {
            read_sides(line, joined, false);
            read_sides(line, joined, true);
        }
    }
    session.messages.clear();
    return 0;
}
