// Writing XML documents from texts in the application's code page. The document is UTF-8.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

struct object_rec;

struct xml_writer_rec {
    std::string output;                  // what has been written since `xml_take_output`
    std::vector<std::string> open_tags;  // innermost last, in UTF-8
    bool in_start_tag = false;           // the last start tag is still open for attributes
    int code_page = 0;                   // of the texts given, taken by `xml_writer_init`
};

// Makes the writer ready for a new document: no output, no open element, and the application's code page as it is
// now. 0, or -2 (PR_E_MALLOC) when there is no memory for the output, and no document should be begun.
int xml_writer_init(xml_writer_rec& writer);

void xml_write_declaration(xml_writer_rec& writer);
// A start tag, with the XML attributes that the object, if one is given, has for that occurrence.
void xml_open_element(xml_writer_rec& writer, std::string_view tag, object_rec* object = nullptr, int occurrence = 0);
// Inside a start tag: the texts of an item run, one after another.
void xml_write_packed_attrs(std::span<const std::string_view> run, xml_writer_rec& writer);
// Character data. Control characters that XML cannot hold become question marks.
void xml_write_escaped(xml_writer_rec& writer, std::string_view text);
// Ends the element opened last: "/>" when it has no content.
void xml_close_element(xml_writer_rec& writer);

// Markup that the application supplies, as it stands.
void xml_write_markup(xml_writer_rec& writer, std::string_view markup);
// A line break, and the indentation of an element that would begin here, less `outdent` levels.
void xml_new_line(xml_writer_rec& writer, int outdent = 0);
// What has been written since the last call.
std::string xml_take_output(xml_writer_rec& writer);

}  // namespace kov
