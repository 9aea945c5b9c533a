#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kpl/variable.h"

namespace kov {

// The variables of one call, one module or the application.
class VariableScope {
public:
    kpl_var_rec* find(std::string_view name) {
        if (!index_.empty()) {
            const auto found = index_.find(name);
            return found != index_.end() ? records_[found->second].get() : nullptr;
        }
        for (std::size_t i = 0; i < count_; ++i) {
            if (records_[i]->name() == name) return records_[i].get();
        }
        return nullptr;
    }
    // Where the variable of that name stands among those in use.
    std::optional<std::size_t> slot_of(std::string_view name) const {
        if (!index_.empty()) {
            const auto found = index_.find(name);
            return found != index_.end() ? std::optional(found->second) : std::nullopt;
        }
        for (std::size_t i = 0; i < count_; ++i) {
            if (records_[i]->name() == name) return i;
        }
        return std::nullopt;
    }
    kpl_var_rec& at(std::size_t slot) { return *records_[slot]; }
    std::size_t size() const { return count_; }

    // An empty variable. One of the same name is reshaped where it is, and loses its texts.
    kpl_var_rec& declare(std::string_view name, int length, int occurrences) {
        kpl_var_rec* const existing = find(name);
        if (!existing) return add(name, length, occurrences);
        existing->redeclare(length, occurrences);
        return *existing;
    }
    // declare() for a name that none of them has.
    kpl_var_rec& add(std::string_view name, int length, int occurrences);

    // Forgets every variable, but keeps the records for those that the next user declares.
    void clear();

    // Moves on, never to return, whenever a name comes or goes; a new scope has a number of its own. A variable
    // found while it holds stays where it is.
    std::uint64_t version() const { return version_; }

private:
    // A few are searched one by one; more get an index.
    static constexpr std::size_t few = 12;
    static inline std::uint64_t last_version = 0;

    std::vector<std::unique_ptr<kpl_var_rec>> records_;  // those in use first
    std::size_t count_ = 0;
    std::unordered_map<std::string_view, std::size_t> index_;  // by the names that the records hold
    std::uint64_t version_ = ++last_version;
};

// The locals of a frame of one procedure, by the order in which their names were first declared. Frames that
// declare the same names in that order share a shape, so a name found at one place among the locals of one of them
// stands there in the others.
class LocalsShape {
    // Only with() makes one that grows from a root.
    struct Grown {
        explicit Grown() = default;
    };

public:
    LocalsShape() : root_(this) {}
    LocalsShape(Grown, const LocalsShape* root) : root_(root) {}
    LocalsShape(const LocalsShape&) = delete;
    LocalsShape& operator=(const LocalsShape&) = delete;

    // The shape once `name` has been added; null when the procedure has made as many shapes as it keeps.
    const LocalsShape* with(std::string_view name) const;

private:
    // Names made by colon expansion could otherwise make a new shape in every call.
    static constexpr std::size_t max_shapes = 256;

    const LocalsShape* root_;
    mutable std::size_t made_ = 0;  // in the root: the shapes that grew from it
    mutable std::vector<std::pair<std::string, std::unique_ptr<LocalsShape>>> next_;
};

VariableScope& global_variables();

// The locals of the frame at this depth of nesting, kept from call to call so that a call allocates nothing.
// The frame clears them when it ends.
VariableScope& locals_at_this_depth();

}  // namespace kov
