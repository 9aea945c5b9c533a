#pragma once

#include <deque>
#include <optional>
#include <string>

namespace kov {

// Turns the sequences that a keyboard sends into logical keys, by the active key tables. It keeps no reference to the
// tables, so they may change between two keys.
class KeyTranslator {
public:
    struct Result {
        std::optional<int> key;    // nothing while the sequence is incomplete, or after it came to nothing
        bool provisional = false;  // a longer sequence may still follow; `accept` settles for this key
    };

    Result key_translate(int raw);
    void accept() { start_afresh(); }

    // The raw keys that followed a match in a sequence that came to nothing. They are to be translated again.
    bool replaying() const { return !replay_.empty(); }
    int take_replayed();

    void reset();

private:
    void start_afresh();
    Result abandon_sequence();

    std::string sequence_;
    int fallback_ = 0;  // the key of the longest complete match so far
    size_t fallback_length_ = 0;
    std::deque<unsigned char> replay_;
};

}  // namespace kov
