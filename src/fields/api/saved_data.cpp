// Saving the data of a screen in a block of memory, and putting it back. The block never leaves the process, so its
// numbers are in the machine's own order.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <kov/fields.h>

#include "fields/arrays.h"
#include "fields/bit_operations.h"
#include "fields/field_info.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"

namespace kov {
namespace {

// The block holds its size, then for each field: its length, its texts and its selected occurrences.
class save_data_buffer {
public:
    explicit save_data_buffer(std::string_view block = {}) : bytes_(block) {}

    void put(std::size_t number) {
        const auto word = static_cast<std::uint32_t>(number);
        bytes_.append(reinterpret_cast<const char*>(&word), sizeof word);
    }
    void put(std::string_view text) {
        put(text.size());
        bytes_ += text;
    }
    const std::string& bytes() const { return bytes_; }

    std::uint32_t number() {
        std::uint32_t word = 0;
        const std::string_view part = take(sizeof word);
        if (!part.empty()) std::memcpy(&word, part.data(), part.size());
        return word;
    }
    std::string text() { return std::string(take(number())); }
    bool is_sound() const { return sound_; }
    bool is_used_up() const { return position_ == bytes_.size(); }

private:
    std::string_view take(std::size_t count) {
        sound_ = sound_ && count <= bytes_.size() - position_;
        if (!sound_) return {};
        position_ += count;
        return std::string_view(bytes_).substr(position_ - count, count);
    }

    std::string bytes_;
    std::size_t position_ = 0;
    bool sound_ = true;
};

struct SavedField {
    std::vector<std::string> texts;
    std::vector<int> selection;
};

// The arrays that begin in the range; nothing when it is not one of the current screen.
std::optional<std::vector<field_rec*>> fields_in(int first, int last) {
    if (!current_screen || first < 1 || last < first - 1 || last > current_screen->field_count()) return std::nullopt;
    std::vector<field_rec*> fields;
    for (int number = first; number <= last; ++number) {
        if (current_screen->element(number)->is_first()) fields.push_back(current_screen->field(number));
    }
    return fields;
}

void save_field(const field_rec& field, save_data_buffer& buffer) {
    const reference_rec reference = *ref_from_field(field);
    buffer.put(static_cast<std::size_t>(reference.length));

    const auto texts =
        reference.is_word_wrapped() ? std::vector{ref_get_whole_text(reference)} : ref_get_all_texts(reference);
    buffer.put(texts.size());
    for (const std::string& text : texts) buffer.put(text);

    for (int occurrence = 1; occurrence <= fld_stored_occurrences(field); ++occurrence) {
        if (scr_is_occurrence_selected(field, occurrence)) buffer.put(static_cast<std::size_t>(occurrence));
    }
    buffer.put(std::size_t{0});
}

std::optional<SavedField> read_field(const field_rec& field, save_data_buffer& buffer) {
    if (buffer.number() != static_cast<std::uint32_t>(fld_onscreen_length(field))) return std::nullopt;
    const std::uint32_t count = buffer.number();
    if (count > static_cast<std::uint32_t>(fld_max_occurrences(field))) return std::nullopt;

    SavedField saved;
    while (saved.texts.size() < count && buffer.is_sound()) saved.texts.push_back(buffer.text());
    while (const std::uint32_t occurrence = buffer.number()) saved.selection.push_back(static_cast<int>(occurrence));
    return buffer.is_sound() ? std::optional(std::move(saved)) : std::nullopt;
}

int field_count() { return current_screen ? current_screen->field_count() : 0; }

}  // namespace
}  // namespace kov

using namespace kov;

char* sm_save_data(void) try { return sm_sv_data(1, field_count()); }
KOV_BOUNDARY({})
int sm_restore_data(const char* saved) try { return sm_rs_data(1, field_count(), saved); }
KOV_BOUNDARY(-1)

char* sm_sv_data(int first_field, int last_field) try {
    const auto fields = fields_in(first_field, last_field);
    if (!fields) return nullptr;
    save_data_buffer contents;
    for (const field_rec* field : *fields) save_field(*field, contents);
    save_data_buffer block;
    block.put(contents.bytes());
    return allocate_text(block.bytes());
}
KOV_BOUNDARY({})

int sm_rs_data(int first_field, int last_field, const char* saved) try {
    const auto fields = fields_in(first_field, last_field);
    if (!fields || !saved) return -1;
    constexpr std::size_t size_bytes = sizeof(std::uint32_t);
    save_data_buffer contents({saved + size_bytes, save_data_buffer({saved, size_bytes}).number()});

    std::vector<SavedField> values;
    for (const field_rec* field : *fields) {
        auto value = read_field(*field, contents);
        if (!value) return -1;
        values.push_back(std::move(*value));
    }
    if (!contents.is_used_up()) return -1;

    int result = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        field_rec& field = *(*fields)[i];
        if (fld_put_all(*ref_from_field(field), values[i].texts) != 0) result = -1;
        for (const int occurrence : values[i].selection) scr_set_occurrence_selected(field, occurrence, true);
    }
    return result;
}
KOV_BOUNDARY(-1)
