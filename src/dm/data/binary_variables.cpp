#include "dm/data/binary_variables.h"

#include <algorithm>
#include <string>

#include <kov/dm_data.h>

#include "dm/data/names.h"
#include "dm/tokens.h"
#include "runtime/boundary.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr int default_length = 255;

using Variables = std::map<std::string, BinaryVariable, std::less<>>;
Variables& variables() { return immortal<Variables>(); }

BinaryVariable::Occurrence* find_occurrence(const char* name, int occurrence) {
    BinaryVariable* variable = dm_binary_find(text_view(name));
    return variable ? variable->find(occurrence) : nullptr;
}

// "name[occurrences](length)"
bool declare(std::string_view& cursor) {
    const auto written = dm_scan_reference(cursor);
    if (!written || written->name.empty() || written->substring_length != 0 || written->occurrence() < 1) return false;
    const int length = written->has_substring() ? written->substring_start : default_length;
    variables().insert_or_assign(written->name, BinaryVariable(written->occurrence(), length));
    return true;
}

}  // namespace

BinaryVariable::Occurrence* BinaryVariable::find(int occurrence) {
    const auto found = created_.find(occurrence);
    return found == created_.end() ? nullptr : &found->second;
}

BinaryVariable::Occurrence* BinaryVariable::create(int occurrence) {
    if (occurrence < 1 || occurrence > occurrences_) return nullptr;
    if (Occurrence* existing = find(occurrence)) return existing;

    OwnedBlock<char> data(static_cast<char*>(mem_alloc_zeroed(static_cast<std::size_t>(length_) + 1)));
    return data ? &(created_[occurrence] = {std::move(data)}) : nullptr;
}

bool BinaryVariable::assign(int occurrence, std::string_view bytes) {
    Occurrence* target = create(occurrence);
    if (target)
        target->length = static_cast<unsigned>(bytes.copy(target->data.get(), static_cast<std::size_t>(length_)));
    return target != nullptr;
}

BinaryVariable* dm_binary_find(std::string_view name) {
    const auto found = variables().find(name);
    return found == variables().end() ? nullptr : &found->second;
}

int dm_binary_statement(std::string_view text) {
    if (trim(text).empty()) {
        variables().clear();
        return 0;
    }
    do {
        if (!declare(text)) return DM_BAD_ARGS;
    } while (dm_token_char(text, ','));
    return text.empty() ? 0 : DM_BAD_ARGS;
}

}  // namespace kov

using namespace kov;

void* dm_bin_get_occur(const char* name, int occurrence) try {
    const auto* found = find_occurrence(name, occurrence);
    return found ? found->data.get() : nullptr;
}
KOV_BOUNDARY({})

void* dm_bin_create_occur(const char* name, int occurrence) try {
    BinaryVariable* variable = dm_binary_find(text_view(name));
    const auto* created = variable ? variable->create(occurrence) : nullptr;
    return created ? created->data.get() : nullptr;
}
KOV_BOUNDARY({})

void dm_bin_delete_occur(const char* name, int occurrence) try {
    if (BinaryVariable* variable = dm_binary_find(text_view(name))) variable->erase(occurrence);
}
KOV_BOUNDARY_VOID

unsigned dm_bin_get_dlength(const char* name, int occurrence) try {
    const auto* found = find_occurrence(name, occurrence);
    return found ? found->length : 0;
}
KOV_BOUNDARY({})

void dm_bin_set_dlength(const char* name, int occurrence, unsigned length) try {
    if (auto* found = find_occurrence(name, occurrence)) found->length = std::min(length, dm_bin_length(name));
}
KOV_BOUNDARY_VOID

unsigned dm_bin_length(const char* name) try {
    const BinaryVariable* variable = dm_binary_find(text_view(name));
    return variable ? static_cast<unsigned>(variable->length()) : 0;
}
KOV_BOUNDARY({})

int dm_bin_max_occur(const char* name) try {
    const BinaryVariable* variable = dm_binary_find(text_view(name));
    return variable ? variable->occurrences() : 0;
}
KOV_BOUNDARY(SM_MALLOC)
