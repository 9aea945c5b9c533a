#include "screen/help/transfers.h"

#include <algorithm>

#include <kov/display_attributes.h>

#include "fields/field_info.h"
#include "fields/put.h"
#include "fields/reference.h"
#include "objects/screen.h"
#include "runtime/text.h"
#include "screen/cursor/current_field.h"

namespace kov {
namespace {

constexpr size_t longest_word = 63;
constexpr std::string_view current_field_reference = "#+0";

// Nothing when a parenthesis stays open or a word is too long.
std::optional<std::vector<std::string>> words_of(std::string_view text) {
    std::vector<std::string> words(1);
    int depth = 0;
    for (const char c : text) {
        depth += c == '(' ? 1 : c == ')' && depth > 0 ? -1 : 0;
        if (!is_space(c) && (c != ',' || depth > 0)) {
            words.back() += c;
        } else if (!words.back().empty()) {
            words.emplace_back();
        }
        if (words.back().size() > longest_word) return std::nullopt;
    }
    if (words.back().empty()) words.pop_back();
    return depth == 0 ? std::optional(words) : std::nullopt;
}

struct Row {
    int field_number = 0;
    int occurrence = 0;
};

Row row_of_cursor() {
    const element_rec* element = scr_current_element();
    return element ? Row{element->field_number, fld_occurrence_of_element(*element)} : Row{};
}

std::optional<reference_rec> resolve(std::string_view text, Row row, RefAccess access) {
    return ref_parse_text(text, row.field_number, row.occurrence, access);
}

}  // namespace

bool TransferList::add_pairs(std::string_view text) {
    const std::optional<std::vector<std::string>> words = words_of(text);
    if (!words || words->size() % 2 != 0) {
        clear();
        return false;
    }
    for (size_t index = 0; index < words->size(); index += 2) {
        transfers_.insert(transfers_.begin(), {(*words)[index], (*words)[index + 1]});
    }
    return true;
}

void TransferList::collect() {
    if (transfers_.empty())
        transfers_.push_back({std::string(current_field_reference), std::string(current_field_reference)});
    const Row row = row_of_cursor();
    // By index, on copies: a reference may call a function that adds transfers.
    for (size_t index = 0; index < transfers_.size(); ++index) {
        const std::optional<reference_rec> source =
            resolve(std::string(transfers_[index].source), row, RefAccess::read);
        if (source && index < transfers_.size()) transfers_[index].value = ref_get_text(*source);
    }
}

bool TransferList::has_values() const {
    return std::any_of(transfers_.begin(), transfers_.end(), [](const Transfer& transfer) { return transfer.value; });
}

int TransferList::apply() const {
    const Row row = row_of_cursor();
    bool failed = false;
    bool written = false;
    for (const Transfer& transfer : std::vector(transfers_)) {
        if (!transfer.value) continue;
        const std::optional<reference_rec> target = resolve(transfer.target, row, RefAccess::write);
        failed = failed || !target;
        if (target && fld_put_ref(*target, *transfer.value) == 0) written = true;
    }
    return failed ? -1 : written ? 1 : 0;
}

void TransferList::toggle_highlight(int field_number, int occurrence) const {
    for (const Transfer& transfer : std::vector(transfers_)) {
        const std::optional<reference_rec> source =
            resolve(transfer.source, {field_number, occurrence}, RefAccess::read);
        if (!source || !source->is_field()) continue;
        const DisplayAttribute own = ref_fetch(*source).own_attribute;
        const DisplayAttribute attribute = own != 0 ? own : source->element()->file_attribute;
        if ((attribute & BLANK) == 0) fld_set_occurrence_attr(*source, attribute ^ REVERSE);
    }
}

}  // namespace kov
