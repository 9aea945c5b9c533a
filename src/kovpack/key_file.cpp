#include <algorithm>

#include "kovpack/block_writer.h"
#include "kovpack/compilers.h"
#include "runtime/bytes.h"
#include "runtime/format.h"
#include "runtime/setup/key_tables.h"
#include "screen/keys/key_codes.h"

namespace kov::pack {
namespace {

// A sequence may hold zero bytes only where the stored form cannot mistake them for its padding. One that begins
// with a zero is a key without a character, as the window system sends it: a zero, the virtual key, and the
// modifiers (2 Shift, 4 Ctrl, 8 Alt) plus 1.
std::string sequence_of(const Value& value) {
    const std::string& sequence = value.text();
    if (sequence.empty() || sequence.size() > max_key_sequence || sequence.back() == '\0') {
        value.fail(format_text("a sequence for \"%s\" must have 1 to %d bytes and not end in a zero", value.key(),
                               max_key_sequence));
    }
    constexpr size_t virtual_key_length = 3;
    constexpr unsigned char modifier_bits = 0x0F;
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(sequence[at]); };
    if (sequence.front() == '\0' && (sequence.size() != virtual_key_length || byte(1) == 0 || (byte(2) & 1) == 0 ||
                                     (byte(2) & ~modifier_bits) != 0)) {
        value.fail(
            format_text("the sequence for \"%s\" begins with a zero, so it must be a key without a character: "
                        "a zero, its virtual key, and its modifiers plus 1",
                        value.key()));
    }
    return sequence;
}

std::vector<KeyEntry> sorted_entries(const Value& keys) {
    std::vector<KeyEntry> entries;
    for (const Value& key : keys.members()) {
        for (const Value& value : key.elements()) {
            const std::string sequence = sequence_of(value);
            if (std::ranges::find(entries, sequence, &KeyEntry::sequence) != entries.end()) {
                value.fail(format_text("another key already has this sequence of \"%s\"", key.key()));
            }
            entries.push_back({sequence, key_code_of(key.key(), key)});
        }
    }
    std::ranges::sort(entries, {}, &KeyEntry::sequence);
    return entries;
}

void write_translations(BlockWriter& file, const std::vector<KeyEntry>& entries) {
    std::vector<std::string> records;
    for (const KeyEntry& entry : entries) {
        std::string& record = records.emplace_back();
        append_u16(record, static_cast<uint32_t>(entry.key));
        record.append(entry.sequence).append(max_key_sequence - entry.sequence.size(), '\0');
    }
    file.add_records(key_translations_tag, records, max_key_sequence);
}

void write_labels(BlockWriter& file, const Value& labels, const std::vector<KeyEntry>& entries) {
    std::string pairs;
    std::string texts;
    for (const Value& label : labels.members()) {
        const int key = key_code_of(label.key(), label);
        if (std::ranges::find(entries, key, &KeyEntry::key) == entries.end()) {
            label.fail(format_text("\"%s\" has a label but no sequence", label.key()));
        }
        if (texts.size() > UINT16_MAX) label.fail(format_text("no room for the label of \"%s\"", label.key()));
        append_u16(pairs, static_cast<uint32_t>(key));
        append_u16(pairs, static_cast<uint32_t>(texts.size()));
        append_terminated(texts, label.c_text());
    }
    file.add(key_labels_tag, labels.members().size(), pairs + texts);
}

void write_table(BlockWriter& file, const Value& table) {
    table.allow_only({"name", "keys", "labels"});
    const Value* const name = table.find("name");
    file.add(key_table_name_tag, 0, (name ? name->c_text() : std::string()) + '\0');
    const std::vector<KeyEntry> entries = sorted_entries(table.require("keys"));
    write_translations(file, entries);
    if (const Value* const labels = table.find("labels")) write_labels(file, *labels, entries);
}

}  // namespace

int key_code_of(std::string_view name, const Value& place) {
    std::string_view rest = name;
    const std::optional<int> code = key_parse_with_modifiers(rest);
    if (!code || !rest.empty()) place.fail(format_text("unknown key \"%s\"", name));
    return *code;
}

std::string compile_keys(const Source& source) {
    const Value top = parse_toml(source);
    top.allow_only({"table"});
    BlockWriter file(FileKind::keys);
    for (const Value& table : top.require("table").elements()) write_table(file, table);
    return file.finish();
}

}  // namespace kov::pack
