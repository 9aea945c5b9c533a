// What has happened to an element since its window was last brought up to date.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "objects/display_attribute.h"

namespace kov {

// Insertions into and deletions from a sequence, merged into the fewest replacements. Carried out in order, each is at
// its final position, so what it inserts can be read from the sequence as it is in the end.
class EditScript {
public:
    struct Edit {
        int position = 0;
        int deleted = 0;
        int inserted = 0;
        bool operator==(const Edit&) const = default;
    };

    void replace(int position, int deleted, int inserted);
    bool is_inserted(int position) const;
    const std::vector<Edit>& edits() const { return edits_; }

private:
    std::vector<Edit> edits_;
};

struct PendingText {
    std::optional<std::string> before;  // without it, the range is sent whether it differs or not
    int first = 0;
    int last = 0;
};

struct PendingSelection {
    bool before = false;
    bool forced = false;
};

struct PendingAttribute {
    DisplayAttribute before = 0;
    bool had_own = false;
};

struct PendingFieldChanges {
    // By occurrence; 0 in a window of one occurrence.
    std::map<int, PendingText> texts;
    std::map<int, PendingSelection> selections;
    std::map<int, PendingAttribute> attributes;
    std::optional<PendingAttribute> attribute_of_all;

    EditScript rows;          // counted from 1
    EditScript wrapped_text;  // counted from 0

    std::optional<int> shift_offset;
    std::optional<int> top_occurrence;
    std::optional<int> length_before_resize;
    std::optional<int> length_before;
    std::optional<bool> active_before;
    std::optional<bool> hidden_before;
    std::optional<bool> horizontal_bar;
    std::optional<bool> vertical_bar;
    std::optional<bool> right_aligned;
    bool mnemonic = false;
    bool look = false;
    bool colors = false;
    bool title = false;
    bool everything = false;
};

}  // namespace kov
