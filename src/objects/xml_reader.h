// Parsing XML through libxml2, which is loaded at first use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kov {

// Its texts are in the application's code page.
struct XmlElement {
    std::string tag;
    std::string text;  // the character data directly inside it
    std::vector<XmlElement> children;
};

// 0; PR_E_VALUE for a malformed document, or one with a document type, whose entities could reach outside it;
// PR_E_ERROR without the library.
int xml_parse(std::string_view document, XmlElement& root);

}  // namespace kov
