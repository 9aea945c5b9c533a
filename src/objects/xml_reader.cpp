#include "objects/xml_reader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>

#include <kov/properties.h>

#include "objects/application.h"
#include "objects/code_pages.h"
#include "runtime/os.h"
#include "runtime/text.h"

namespace kov {
namespace {

#ifdef _WIN32
constexpr const char* library_name = "libxml2.dll";
#else
constexpr const char* library_name = "libxml2.so.2";
#endif

struct XmlLibrary {
    decltype(&xmlReadMemory) read_memory = nullptr;
    decltype(&xmlFreeDoc) free_document = nullptr;
};

const XmlLibrary* xml_library() {
    static XmlLibrary library;
    if (!library.read_memory) {
        void* module = os::load_module(library_name);
        if (!module) return nullptr;
        library.read_memory =
            reinterpret_cast<decltype(library.read_memory)>(os::module_entry(module, "xmlReadMemory"));
        library.free_document =
            reinterpret_cast<decltype(library.free_document)>(os::module_entry(module, "xmlFreeDoc"));
    }
    return library.read_memory && library.free_document ? &library : nullptr;
}

std::string local_text(const xmlChar* utf8) {
    return xml_from_utf8(text_view(reinterpret_cast<const char*>(utf8)), prop_app_code_page());
}

// The parser limits the depth of a document, and with it this recursion.
XmlElement element_of(const xmlNode& node) {
    XmlElement element;
    if (node.ns && node.ns->prefix) element.tag = local_text(node.ns->prefix) + ':';
    element.tag += local_text(node.name);
    for (const xmlNode* child = node.children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) element.children.push_back(element_of(*child));
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
            element.text += local_text(child->content);
    }
    return element;
}

}  // namespace

int xml_parse(std::string_view document, XmlElement& root) {
    const XmlLibrary* library = xml_library();
    if (!library) return PR_E_ERROR;
    if (document.empty() || document.size() > INT_MAX) return PR_E_VALUE;

    constexpr int parse_options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    const std::unique_ptr<xmlDoc, decltype(library->free_document)> parsed(
        library->read_memory(document.data(), static_cast<int>(document.size()), nullptr, nullptr, parse_options),
        library->free_document);
    if (!parsed || parsed->intSubset) return PR_E_VALUE;
    for (const xmlNode* node = parsed->children; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE) root = element_of(*node);
    }
    return 0;
}

}  // namespace kov
