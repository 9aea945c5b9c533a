#include "kpl/variable.h"

#include <optional>

#include "kpl/calc/numerals.h"
#include "kpl/run/frame.h"
#include "kpl/run/variable_scope.h"
#include "runtime/memory.h"

namespace kov {

void kpl_var_rec::set_text(int occurrence, std::string_view text) {
    if (occurrence < 1 || occurrence > occurrences_) return;
    if (occurrence == 1) {
        number_ = Number::unknown;
    } else if (number_ == Number::text_due) {
        write_number_text();  // The first text must be there before empty ones at the end are dropped.
    }
    text = text.substr(0, static_cast<std::size_t>(length_));
    const auto count = static_cast<std::size_t>(occurrence);
    if (count <= texts_.size()) {
        texts_[count - 1] = text;
        while (!texts_.empty() && texts_.back().empty()) texts_.pop_back();
    } else if (!text.empty()) {
        std::string copy(text);  // It may be a view of another occurrence.
        texts_.resize(count);
        texts_.back() = std::move(copy);
    }
}

std::string kpl_var_rec::integer_digits(std::int32_t value) { return std::to_string(value); }

void kpl_var_rec::classify_first() const {
    std::string_view text = texts_.empty() ? std::string_view() : std::string_view(texts_.front());
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    const std::optional<std::int32_t> plain = plain_integer(text);
    integer_ = plain ? (negative ? -*plain : *plain) : 0;
    number_ = plain ? Number::known : Number::none;
}

void kpl_var_rec::write_number_text() const {
    texts_.front() = std::string_view(IntegerText(integer_));
    number_ = Number::known;
}

void kpl_var_rec::redeclare(int length, int occurrences) {
    length_ = length;
    occurrences_ = occurrences;
    clear();
}

kpl_var_rec& VariableScope::declare(std::string_view name, int length, int occurrences) {
    const auto [entry, is_new] = variables_.try_emplace(std::string(name), name, length, occurrences);
    if (!is_new) entry->second.redeclare(length, occurrences);
    return entry->second;
}

VariableScope& global_variables() { return immortal<VariableScope>(); }

kpl_var_rec* kpl_find_variable(std::string_view name) {
    kpl_frame_rec* const frame = running_frame();
    return frame ? frame->find_variable(name) : nullptr;
}

kpl_var_rec* kpl_find_global(std::string_view name) { return global_variables().find(name); }

}  // namespace kov
