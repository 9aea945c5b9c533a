#include "objects/xml_writer.h"

#include <new>
#include <utility>

#include <kov/properties.h>

#include "objects/application.h"
#include "objects/code_pages.h"
#include "objects/properties.h"

namespace kov {
namespace {

constexpr int indent_width = 2;
// Room for a screen's document, so that it seldom has to grow.
constexpr std::size_t output_reserve = 4096;

std::string utf8(const xml_writer_rec& writer, std::string_view text) { return xml_to_utf8(text, writer.code_page); }

void end_start_tag(xml_writer_rec& writer) {
    if (std::exchange(writer.in_start_tag, false)) writer.output += '>';
}

}  // namespace

int xml_writer_init(xml_writer_rec& writer) try {
    writer = xml_writer_rec{.code_page = prop_app_code_page()};
    writer.output.reserve(output_reserve);
    return 0;
} catch (const std::bad_alloc&) {
    return PR_E_MALLOC;
}

void xml_write_declaration(xml_writer_rec& writer) { writer.output += R"(<?xml version="1.0" encoding="UTF-8"?>)"; }

void xml_open_element(xml_writer_rec& writer, std::string_view tag, object_rec* object, int occurrence) {
    end_start_tag(writer);
    writer.output += '<' + writer.open_tags.emplace_back(utf8(writer, tag));
    writer.in_start_tag = true;
    if (!object) return;
    // Through the property system, so that every kind of object answers for its own attributes.
    const int error = prop_last_error();
    const std::optional<std::string> attributes = prop_fetch_str({obj_id_of(*object), PR_XML_ATTRIBUTES, occurrence});
    prop_note_result(error);
    if (attributes && !attributes->empty()) {
        const std::string_view run[] = {*attributes};
        xml_write_packed_attrs(run, writer);
    }
}

void xml_write_packed_attrs(std::span<const std::string_view> run, xml_writer_rec& writer) {
    for (const std::string_view text : run) writer.output += ' ' + utf8(writer, text);
}

void xml_close_element(xml_writer_rec& writer) {
    writer.output += std::exchange(writer.in_start_tag, false) ? "/>" : "</" + writer.open_tags.back() + '>';
    writer.open_tags.pop_back();
}

void xml_write_escaped(xml_writer_rec& writer, std::string_view text) {
    if (!text.empty()) end_start_tag(writer);
    for (const char character : utf8(writer, text)) {
        switch (character) {
            case '<': writer.output += "&lt;"; break;
            case '>': writer.output += "&gt;"; break;
            case '&': writer.output += "&amp;"; break;
            case '"': writer.output += "&quot;"; break;
            case '\r': writer.output += "&#13;"; break;
            case '\n':
            case '\t': writer.output += character; break;
            default: writer.output += static_cast<unsigned char>(character) < ' ' ? '?' : character; break;
        }
    }
}

void xml_write_markup(xml_writer_rec& writer, std::string_view markup) {
    if (!markup.empty()) end_start_tag(writer);
    writer.output += utf8(writer, markup);
}

void xml_new_line(xml_writer_rec& writer, int outdent) {
    end_start_tag(writer);
    writer.output += '\n';
    writer.output.append((writer.open_tags.size() - outdent) * indent_width, ' ');
}

std::string xml_take_output(xml_writer_rec& writer) { return std::exchange(writer.output, {}); }

}  // namespace kov
