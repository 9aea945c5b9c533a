// Message, setup and video files.
#include <algorithm>
#include <map>

#include "kovpack/block_writer.h"
#include "kovpack/compilers.h"
#include "runtime/format.h"
#include "runtime/message_file.h"
#include "runtime/qz/record_file.h"
#include "runtime/scope_guard.h"
#include "runtime/setup/video.h"
#include "runtime/text.h"

namespace kov::pack {
namespace {

struct NamedMessage {
    std::string_view name;
    int number;
};

constexpr NamedMessage named_messages[] = {
#define KOV_MESSAGE(name, number) {#name, number},
#include <kov/dm_messages.def>
#include <kov/messages.def>
#undef KOV_MESSAGE
};

std::string record_file(FileKind kind, const std::vector<std::string>& records) {
    BlockWriter file(kind);
    file.add_records(record_block_tag, records);
    return file.finish();
}

// NAME = "text" for the system's own messages, 4096 = "text" or NAME = {number = 4096, text = "text"} for others.
MessageEntry message_of(const Value& value) {
    if (value.type() == Value::Type::table) {
        value.allow_only({"number", "text"});
        return {value.require("number").integer(0, highest_message_number), value.key(),
                value.require("text").c_text()};
    }
    const auto* const named = std::ranges::find(named_messages, value.key(), &NamedMessage::name);
    if (named != std::end(named_messages)) return {named->number, value.key(), value.c_text()};
    const std::optional<int32_t> number = parse_integer(value.key());
    if (!number || *number < 0 || *number > highest_message_number) {
        value.fail(format_text("unknown message \"%s\"", value.key()));
    }
    return {*number, "", value.c_text()};
}

void append_video_value(std::string& bytes, const Value& value) {
    switch (value.type()) {
        case Value::Type::text: bytes += value.text(); break;
        case Value::Type::boolean: append_u16(bytes, value.boolean()); break;
        case Value::Type::array:
            for (const Value& element : value.elements()) append_video_value(bytes, element);
            break;
        default: append_u16(bytes, static_cast<uint32_t>(value.integer(0, UINT16_MAX)));
    }
}

}  // namespace

std::string compile_messages(std::span<const Source> sources) {
    std::map<int, std::string> places;
    std::map<int, std::string> by_number;
    for (const Source& source : sources) {
        const Value table = parse_toml(source);
        for (const Value& value : table.members()) {
            const MessageEntry message = message_of(value);
            const auto [first, is_new] =
                places.emplace(message.number, format_text("%s:%d", value.file(), value.line()));
            if (!is_new)
                value.fail(format_text("message \"%s\" already has a text, at %s", value.key(), first->second));
            std::string& record = by_number[message.number];
            append_u16(record, static_cast<uint32_t>(message.number));
            append_terminated(record, message.name);
            append_terminated(record, message.text);
        }
    }
    std::vector<std::string> records;
    for (auto& [number, record] : by_number) records.push_back(std::move(record));
    return record_file(FileKind::messages, records);
}

std::string compile_setup(const Source& source) {
    const Value table = parse_toml(source);
    std::vector<std::string> records;
    for (const Value& variable : table.members()) {
        if (variable.key().empty()) variable.fail("a setup variable needs a name");
        for (const Value& alternative : variable.elements()) {
            std::string& record = records.emplace_back();
            append_terminated(record, variable.key());
            const bool is_number = alternative.type() == Value::Type::integer;
            append_terminated(record, is_number ? std::to_string(alternative.integer()) : alternative.c_text());
        }
    }
    return record_file(FileKind::setup, records);
}

std::string compile_video(const Source& source) {
    const Value table = parse_toml(source);
    video_setup_rec trial;
    std::vector<std::string> records;
    for (const Value& setting : table.members()) {
        std::string bytes;
        append_video_value(bytes, setting);
        if (bytes.size() > UINT16_MAX || !video_apply_setting(trial, setting.key(), bytes)) {
            setting.fail(format_text("unknown setting or bad value \"%s\"", setting.key()));
        }
        std::string& record = records.emplace_back();
        append_terminated(record, setting.key());
        append_u16(record, static_cast<uint32_t>(bytes.size()));
        record += bytes;
    }
    std::string file = record_file(FileKind::video, records);

    const ScopedValue keep_description(video_setup(), trial);
    if (video_file_read(*qz_mem_open_image(file)) != 0) {
        table.fail("\"lines\", \"columns\", \"reserved_lines\" and \"status_line\" do not fit together");
    }
    return file;
}

}  // namespace kov::pack
