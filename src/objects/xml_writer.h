#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kov {

struct object_rec;

// Builds a UTF-8 document from texts in the application's code page.
class XmlWriter {
public:
    void write_declaration();

    // A start tag, with the XML attributes that the object, if one is given, has for that occurrence.
    void open_element(std::string_view tag, object_rec* object = nullptr, int occurrence = 0);
    // Inside a start tag: the texts of an item run, one after another.
    void write_packed_attrs(const std::vector<std::string_view>& run);
    // Ends the element opened last.
    void close_element();

    // Character data. Control characters that XML cannot hold become question marks.
    void write_escaped(std::string_view text);
    // Markup that the application supplies, as it stands.
    void write_markup(std::string_view markup);
    // A line break, and the indentation of an element that would begin here, less `outdent` levels.
    void new_line(int outdent = 0);

    // What has been written since the last call.
    std::string take();

private:
    void end_start_tag();

    std::string output_;
    std::vector<std::string> open_tags_;
    bool in_start_tag_ = false;
};

}  // namespace kov
