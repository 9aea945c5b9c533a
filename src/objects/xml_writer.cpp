#include "objects/xml_writer.h"

#include <utility>

#include "objects/application.h"
#include "objects/code_pages.h"
#include "objects/properties.h"

namespace kov {
namespace {

constexpr int indent_width = 2;

std::string utf8(std::string_view text) { return xml_to_utf8(text, prop_app_code_page()); }

}  // namespace

void XmlWriter::write_declaration() { output_ += R"(<?xml version="1.0" encoding="UTF-8"?>)"; }

void XmlWriter::end_start_tag() {
    if (std::exchange(in_start_tag_, false)) output_ += '>';
}

void XmlWriter::open_element(std::string_view tag, object_rec* object, int occurrence) {
    end_start_tag();
    output_ += '<' + open_tags_.emplace_back(utf8(tag));
    in_start_tag_ = true;
    if (!object) return;
    // Through the property system, so that every kind of object answers for its own attributes.
    const int error = prop_last_error();
    const std::optional<std::string> attributes = prop_fetch_str({obj_id_of(*object), PR_XML_ATTRIBUTES, occurrence});
    prop_note_result(error);
    if (attributes && !attributes->empty()) write_packed_attrs({*attributes});
}

void XmlWriter::write_packed_attrs(const std::vector<std::string_view>& run) {
    for (const std::string_view text : run) output_ += ' ' + utf8(text);
}

void XmlWriter::close_element() {
    output_ += std::exchange(in_start_tag_, false) ? "/>" : "</" + open_tags_.back() + '>';
    open_tags_.pop_back();
}

void XmlWriter::write_escaped(std::string_view text) {
    if (!text.empty()) end_start_tag();
    for (const char character : utf8(text)) {
        switch (character) {
            case '<': output_ += "&lt;"; break;
            case '>': output_ += "&gt;"; break;
            case '&': output_ += "&amp;"; break;
            case '"': output_ += "&quot;"; break;
            case '\r': output_ += "&#13;"; break;
            case '\n':
            case '\t': output_ += character; break;
            default: output_ += static_cast<unsigned char>(character) < ' ' ? '?' : character; break;
        }
    }
}

void XmlWriter::write_markup(std::string_view markup) {
    if (!markup.empty()) end_start_tag();
    output_ += utf8(markup);
}

void XmlWriter::new_line(int outdent) {
    end_start_tag();
    output_ += '\n';
    output_.append((open_tags_.size() - outdent) * indent_width, ' ');
}

std::string XmlWriter::take() { return std::exchange(output_, {}); }

}  // namespace kov
