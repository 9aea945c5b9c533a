// Device files: a character printer's escape sequences, page and cell sizes and box characters, as records of a
// block file of kind 14. docs/kovpack.md describes the source.
#include "rw/output/device_file.h"

#include <algorithm>

#include "kovpack/block_writer.h"
#include "kovpack/compilers.h"
#include "runtime/bytes.h"

namespace kov::pack {
namespace {

namespace t = rw_device_tag;

struct Tagged {
    std::string_view key;
    int tag;
};

constexpr Tagged text_keys[] = {
    {"driver", t::driver},
    {"init", t::init},
    {"reset", t::reset},
    {"spool", t::spool},
    {"procedure", t::procedure},
    {"font", t::font_name},
    {"printer", t::printer},
    {"landscape_sequence", t::landscape_sequence},
    {"portrait_sequence", t::portrait_sequence},
};
constexpr Tagged number_keys[] = {
    {"lines", t::page_lines},        {"columns", t::page_columns},    {"feed_lines", t::feed_lines},
    {"left_margin", t::left_margin}, {"buffer_size", t::buffer_size}, {"char_width", t::char_width},
    {"line_height", t::line_height}, {"font_size", t::font_size},
};
constexpr std::string_view attribute_keys[] = {"bold_on",    "bold_off",     "italic_on",
                                               "italic_off", "underline_on", "underline_off"};

void counted(std::string& record, const Value& value) {
    const std::string& text = value.text();
    if (text.size() > 32767) value.fail("is longer than 32767 characters");
    append_u16(record, static_cast<uint32_t>(text.size()));
    record += text;
}

void text_record(std::vector<std::string>& records, int tag, const Value& value) {
    std::string record(1, static_cast<char>(tag));
    counted(record, value);
    records.push_back(std::move(record));
}

void number_record(std::vector<std::string>& records, int tag, int32_t value) {
    std::string record(1, static_cast<char>(tag));
    append_u16(record, static_cast<uint32_t>(value) & 0xFFFF);
    records.push_back(std::move(record));
}

}  // namespace

std::string compile_device(const Source& source) {
    const Value root = parse_toml(source);
    root.allow_only({"driver",
                     "init",
                     "reset",
                     "spool",
                     "procedure",
                     "font",
                     "printer",
                     "landscape_sequence",
                     "portrait_sequence",
                     "lines",
                     "columns",
                     "feed_lines",
                     "left_margin",
                     "buffer_size",
                     "char_width",
                     "line_height",
                     "font_size",
                     "fixed_length",
                     "orientation",
                     "no_grid",
                     "attributes",
                     "box",
                     "fonts"});
    std::vector<std::string> records;
    // The driver comes first: choosing it resets the driver's settings that follow.
    for (const Tagged& key : text_keys) {
        if (const Value* value = root.find(key.key)) text_record(records, key.tag, *value);
    }
    for (const Tagged& key : number_keys) {
        const Value* value = root.find(key.key);
        if (!value) continue;
        const bool cell = key.tag == t::char_width || key.tag == t::line_height || key.tag == t::font_size;
        number_record(records, key.tag, value->integer(cell ? 1 : -32768, 32767));
    }
    if (const Value* value = root.find("fixed_length"))
        number_record(records, value->boolean() ? t::fixed_length : t::variable_length, 0);
    if (const Value* value = root.find("orientation")) {
        if (value->text() != "landscape" && value->text() != "portrait")
            value->fail("is neither \"landscape\" nor \"portrait\"");
        number_record(records, value->text() == "landscape" ? t::landscape : t::portrait, 0);
    }
    if (const Value* value = root.find("no_grid"); value && value->boolean()) number_record(records, t::no_grid, 0);
    if (const Value* attributes = root.find("attributes")) {
        for (const Value& entry : attributes->members()) {
            const auto* found = std::ranges::find(attribute_keys, entry.key());
            if (found == std::end(attribute_keys)) entry.fail("is no text attribute");
            text_record(records, t::attribute_first + static_cast<int>(found - attribute_keys), entry);
        }
    }
    if (const Value* box = root.find("box")) {
        const auto pieces = box->elements();
        if (pieces.size() > 12) box->fail("has more than 12 pieces");
        for (size_t i = 0; i < pieces.size(); ++i) text_record(records, t::box_first + static_cast<int>(i), pieces[i]);
    }
    if (const Value* fonts = root.find("fonts")) {
        for (const Value& font : fonts->members()) {
            font.allow_only({"start", "end"});
            for (const auto& [key, tag] : {std::pair{"start", t::font_start}, std::pair{"end", t::font_end}}) {
                const Value* sequence = font.find(key);
                if (!sequence) continue;
                std::string record(1, static_cast<char>(tag));
                if (font.key().size() > 32767) font.fail("is too long a name");
                append_u16(record, static_cast<uint32_t>(font.key().size()));
                record += font.key();
                counted(record, *sequence);
                records.push_back(std::move(record));
            }
        }
    }
    BlockWriter writer(FileKind::report_device);
    writer.add_records(rw_device_record_tag, records);
    return writer.finish();
}

}  // namespace kov::pack
