#include <array>

#include "runtime/boundary.h"
#include "runtime/memory.h"
#include "runtime/setup/setup.h"
#include "runtime/text.h"

namespace kov {
namespace {

using Slots = std::array<std::string, SO_COUNT>;

}  // namespace

const std::string& string_option(kov_string_option slot) { return immortal<Slots>()[slot]; }

void set_string_option(kov_string_option slot, std::string_view text) { immortal<Slots>()[slot] = text; }

}  // namespace kov

const char* sm_soption(int slot, const char* text) try {
    using namespace kov;
    if (slot < 0 || slot >= SO_COUNT) return nullptr;
    const auto option = static_cast<kov_string_option>(slot);
    // The new text may be an earlier answer, in the very scratch buffer that comes next.
    const std::string old_text = string_option(option);
    set_string_option(option, text_view(text));
    return scratch_text(old_text);
}
KOV_BOUNDARY({})
