// KPL variables: arrays of texts of a bounded length, local to a call, shared by a module, or global.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

// Declaring a name again reshapes its record in place, so a pointer to it lasts as long as its scope. Keep the
// pointer and an occurrence number, never a view of a text.
class kpl_var_rec {
public:
    static constexpr int max_length = 255;

    kpl_var_rec(std::string_view name, int length, int occurrences)
        : name_(name), length_(length), occurrences_(occurrences) {}

    const std::string& name() const { return name_; }
    int length() const { return length_; }
    int occurrences() const { return occurrences_; }
    // The last occurrence that holds a text; 0 when all are empty.
    int used_occurrences() const { return static_cast<int>(texts_.size()); }

    // The text as it was stored; empty for an occurrence that does not exist. Occurrences count from 1.
    std::string_view text(int occurrence) const {
        const auto index = static_cast<std::size_t>(occurrence) - 1;
        return index < texts_.size() ? std::string_view(texts_[index]) : std::string_view("");
    }
    // Cuts the text to the length; does nothing for an occurrence that does not exist.
    void set_text(int occurrence, std::string_view text);

    void clear() { texts_.clear(); }
    void redeclare(int length, int occurrences);

private:
    std::string name_;
    int length_;
    int occurrences_;
    std::vector<std::string> texts_;  // up to the last one that is not empty
};

// A local of the running call, else a variable of its module. Null when there is none, or the call is suspended.
// A plain name means such a variable before it means a field; globals and then constants come after fields.
kpl_var_rec* kpl_find_variable(std::string_view name);

kpl_var_rec* kpl_find_global(std::string_view name);

}  // namespace kov
