#include "runtime/setup/setup_file.h"

#include "runtime/qz/record_file.h"
#include "runtime/text.h"

namespace kov {
namespace {

void add_alternative(SetupValues& values, std::string_view name, std::string_view value) {
    const auto [entry, is_new] = values.try_emplace(std::string(name));
    if (!is_new) entry->second += '\0';
    entry->second += value;
}

bool parse_binary(std::string_view bytes, SetupValues& values) {
    return read_record_file(*qz_mem_open_image(bytes), FileKind::setup, [&](ByteReader& record) {
        const std::string_view name = record.terminated();
        add_alternative(values, name, record.terminated());
        return !name.empty();
    });
}

bool parse_text(std::string_view text, SetupValues& values) {
    for (const std::string_view untrimmed : split_lines(text)) {
        const std::string_view line = trim(untrimmed);
        if (line.empty() || line.starts_with('#')) continue;
        const size_t equals = line.find('=');
        if (equals == 0 || equals == std::string_view::npos) return false;
        add_alternative(values, trim(line.substr(0, equals)), trim(line.substr(equals + 1)));
    }
    return true;
}

}  // namespace

std::optional<SetupValues> setup_file_parse(std::string_view bytes) {
    SetupValues values;
    const bool is_binary = bytes.find('\0') != std::string_view::npos;
    if (!(is_binary ? parse_binary(bytes, values) : parse_text(bytes, values))) return std::nullopt;
    return values;
}

}  // namespace kov
