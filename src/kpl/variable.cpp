#include "kpl/variable.h"

#include <optional>

#include "kpl/calc/numerals.h"
#include "kpl/run/frame.h"
#include "kpl/run/nesting.h"
#include "kpl/run/variable_scope.h"
#include "objects/names.h"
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

kpl_var_rec& VariableScope::add(std::string_view name, int length, int occurrences) {
    if (count_ == records_.size()) {
        records_.push_back(std::make_unique<kpl_var_rec>(name, length, occurrences));
    } else {
        records_[count_]->rename(name);
        records_[count_]->redeclare(length, occurrences);
    }
    const std::size_t slot = count_++;
    kpl_var_rec& made = *records_[slot];
    version_ = ++last_version;
    if (!index_.empty()) {
        index_.emplace(made.name(), slot);
    } else if (count_ > few) {
        for (std::size_t i = 0; i < count_; ++i) index_.emplace(records_[i]->name(), i);
    }
    return made;
}

void VariableScope::clear() {
    for (std::size_t i = 0; i < count_; ++i) records_[i]->clear();
    if (count_ != 0) version_ = ++last_version;
    count_ = 0;
    if (!index_.empty()) index_.clear();              // clearing even an empty index wipes its buckets
    if (records_.size() > few) records_.resize(few);  // A call with many variables keeps nothing beyond the usual.
}

const LocalsShape* LocalsShape::with(std::string_view name) const {
    for (const auto& [known, shape] : next_) {
        if (known == name) return shape.get();
    }
    if (root_->made_ == max_shapes) return nullptr;
    ++root_->made_;
    return next_.emplace_back(name, std::make_unique<LocalsShape>(Grown{}, root_)).second.get();
}

VariableScope& locals_at_this_depth() {
    auto& scopes = immortal<std::vector<std::unique_ptr<VariableScope>>>();
    while (scopes.size() <= Nesting::depth()) scopes.push_back(std::make_unique<VariableScope>());
    return *scopes[Nesting::depth()];
}

VariableScope& global_variables() { return immortal<VariableScope>(); }

kpl_var_rec* kpl_find_variable(std::string_view name) {
    kpl_frame_rec* const frame = running_frame();
    return frame ? frame->find_variable(name) : nullptr;
}

kpl_var_rec* VariableLookup::search(kpl_frame_rec& frame, std::string_view name) {
    const std::optional<std::size_t> slot = frame.locals.slot_of(name);
    kpl_var_rec* const found = slot ? &frame.locals.at(*slot) : frame.module_variables.find(name);
    // A frame whose locals have a shape of their own leaves nothing to be taken again.
    module_version_ = frame.locals_shape ? frame.module_variables.version() : 0;
    shape_ = frame.locals_shape;
    slot_ = slot.value_or(no_slot);
    module_variable_ = slot ? nullptr : found;
    stamp_ = frame.variables_stamp;
    variable_ = found;
    return found;
}

kpl_var_rec* kpl_find_global(std::string_view name) { return global_variables().find(name); }

void kpl_forget_global_variables() {
    global_variables().clear();
    ++name_meanings_changed;
}

}  // namespace kov
