#include "tm/constants.h"

#include <kov/tm.h>

namespace kov {
namespace {

constexpr SymbolicConstant constants[] = {
#define KOV_CONSTANT(name, value) {#name, name},
#define KOV_TM_EVENT(name, value) {#name, name},
#define KOV_STATEMENT_KIND(name, value) {#name, name},
#include <kov/tm.def>
#undef KOV_STATEMENT_KIND
#undef KOV_TM_EVENT
#undef KOV_CONSTANT
#define KOV_TM_PROPERTY(kpl_name, id, number_name, number) {#id, id}, {#number_name, number_name},
#include <kov/tm_properties.def>
#undef KOV_TM_PROPERTY
};

}  // namespace

std::span<const SymbolicConstant> tm_constants() { return constants; }

void tm_constants_install() { ref_register_constants(constants); }

}  // namespace kov
