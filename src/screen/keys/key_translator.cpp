#include "screen/keys/key_translator.h"

#include <algorithm>
#include <iterator>

#include "runtime/display_hook.h"
#include "runtime/setup/key_tables.h"
#include "screen/keys/key_codes.h"

namespace kov {
namespace {

struct Match {
    std::optional<int> key;  // from the first table that has the very sequence
    bool may_continue = false;
};

Match find_match(std::string_view sequence) {
    Match match;
    for (const key_table_rec& table : key_tables()) {
        if (!table.active) continue;
        // The entries that begin with the sequence lie together, the sequence itself (when present) first.
        const auto first = std::ranges::lower_bound(table.entries, sequence, std::ranges::less{}, &KeyEntry::sequence);
        const auto last = std::partition_point(
            first, table.entries.end(), [&](const KeyEntry& entry) { return entry.sequence.starts_with(sequence); });
        if (first == last) continue;
        if (first->sequence.size() == sequence.size() && !match.key) match.key = first->key;
        if (std::prev(last)->sequence.size() > sequence.size()) match.may_continue = true;
    }
    return match;
}

bool is_printable(int character) {
    constexpr int printable_bits = 0x60;
    constexpr int delete_character = 0x7F;
    return (character & printable_bits) != 0 && character != delete_character;
}

// A window system sends a key that has no character as zero, the key and its modifiers. All three belong together
// even when no table knows the key, or the modifiers would be taken for a control character.
bool is_unfinished_virtual_key(std::string_view sequence) {
    constexpr size_t virtual_key_length = 3;
    return display_hook && sequence.front() == '\0' && sequence.size() < virtual_key_length;
}

}  // namespace

KeyTranslator::Result KeyTranslator::key_translate(int raw) {
    if (key_tables().empty() || !key_is_character(raw) || (sequence_.empty() && is_printable(raw))) {
        start_afresh();
        return {raw};
    }

    sequence_ += static_cast<char>(raw);
    Match match = find_match(sequence_);
    if (!match.key && is_unfinished_virtual_key(sequence_)) return {};
    if (!match.key && sequence_.size() == 1) match.key = raw;
    if (!match.key) return match.may_continue ? Result{} : abandon_sequence();

    if (match.may_continue) {
        fallback_ = *match.key;
        fallback_length_ = sequence_.size();
    } else {
        start_afresh();
    }
    return {match.key, match.may_continue};
}

int KeyTranslator::take_replayed() {
    const int raw = replay_.front();
    replay_.pop_front();
    return raw;
}

void KeyTranslator::reset() {
    start_afresh();
    replay_.clear();
}

void KeyTranslator::start_afresh() {
    sequence_.clear();
    fallback_ = 0;
}

KeyTranslator::Result KeyTranslator::abandon_sequence() {
    Result result;
    if (fallback_ != 0) {
        result.key = fallback_;
        const std::string_view unmatched = std::string_view(sequence_).substr(fallback_length_);
        replay_.insert(replay_.begin(), unmatched.begin(), unmatched.end());
    }
    start_afresh();
    return result;
}

}  // namespace kov
