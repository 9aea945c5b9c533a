#include "rw/drivers/html_text.h"

#include <algorithm>
#include <array>
#include <utility>

#include <kov/properties.h>

#include "objects/application.h"
#include "runtime/os.h"

namespace kov {

std::string web_html_escape(std::string_view text, size_t most, bool non_breaking, size_t* end) {
    std::string out;
    size_t kept = 0;
    for (const char c : text.substr(0, std::min(most, text.size()))) {
        switch (c) {
            case ' ': out += non_breaking ? "&nbsp;" : " "; continue;
            case '"': out += "&quot;"; break;
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c; break;
        }
        kept = out.size();
    }
    if (end) *end = kept;
    return out;
}

namespace {

constexpr std::string_view division_open = "<div class=\"sm_fontstyle\" style=\"";
constexpr std::string_view tag_close = "\">";
constexpr int normal_size = 3;
constexpr int largest_size = 7;
constexpr int size_percent[] = {60, 80, 100, 120, 150, 200, 300};

constexpr std::pair<uint32_t, std::string_view> declarations[] = {
    {html_attribute::blink, "text-decoration:blink"},
    {html_attribute::bold, "font-weight:bold"},
    {html_attribute::italic, "font-style:italic"},
    {html_attribute::underline, "text-decoration:underline"},
};

// Families with blanks in their names go in single quotes.
std::string family_list(std::string_view families) {
    std::string out = "font-family:";
    bool first = true;
    while (!families.empty()) {
        const size_t comma = families.find(',');
        std::string_view family = families.substr(0, comma);
        families = comma == std::string_view::npos ? std::string_view{} : families.substr(comma + 1);
        if (!first) out += ',';
        first = false;
        const bool quoted = family.find(' ') != std::string_view::npos;
        out += quoted ? "'" + std::string(family) + "'" : std::string(family);
    }
    return out + ";";
}

}  // namespace

std::string html_style_open(std::string_view style, std::string_view families, int size, uint32_t& attributes) {
    if (size == normal_size) size = 0;
    if (!style.empty() || !families.empty() || size > 0) {
        attributes |= html_attribute::division;
        size = std::min(size, largest_size);
    }
    if (attributes == 0) return {};
    std::string out(division_open);
    if (!style.empty()) out += std::string(style) + ";";
    if (size > 0) out += "font-size:" + std::to_string(size_percent[size - 1]) + "%;";
    if (!families.empty()) out += family_list(families);
    for (const auto& [bit, declaration] : declarations) {
        if (attributes & bit) out += std::string(declaration) + ";";
    }
    if (out.back() == ';') out.pop_back();
    return out + std::string(tag_close);
}

std::string html_style_close(bool division_open) { return division_open ? "</div>" : ""; }

std::string html_charset_meta() {
    static constexpr std::pair<int, std::string_view> charsets[] = {
        {PV_ISO_8859_1, "ISO-8859-1"},     {PV_ISO_8859_2, "ISO-8859-2"},     {PV_ISO_8859_3, "ISO-8859-3"},
        {PV_ISO_8859_4, "ISO-8859-4"},     {PV_ISO_8859_5, "ISO-8859-5"},     {PV_ISO_8859_6, "ISO-8859-6"},
        {PV_ISO_8859_7, "ISO-8859-7"},     {PV_ISO_8859_8, "ISO-8859-8"},     {PV_ISO_8859_9, "ISO-8859-9"},
        {PV_ISO_8859_10, "ISO-8859-10"},   {PV_ISO_8859_13, "ISO-8859-13"},   {PV_ISO_8859_14, "ISO-8859-14"},
        {PV_ISO_8859_15, "ISO-8859-15"},   {PV_WINDOWS_874, "windows-874"},   {PV_WINDOWS_1250, "windows-1250"},
        {PV_WINDOWS_1251, "windows-1251"}, {PV_WINDOWS_1252, "windows-1252"}, {PV_WINDOWS_1253, "windows-1253"},
        {PV_WINDOWS_1254, "windows-1254"}, {PV_WINDOWS_1255, "windows-1255"}, {PV_WINDOWS_1256, "windows-1256"},
        {PV_WINDOWS_1257, "windows-1257"}, {PV_WINDOWS_1258, "windows-1258"},
    };
    std::string_view name = "UTF-8";
    for (const auto& [code_page, charset] : charsets) {
        if (code_page == prop_app_code_page()) name = charset;
    }
    return "<meta http-equiv=\"Content-type\" content=\"text/html;charset=" + std::string(name) + "\">";
}

std::string html_temp_image_name(std::string_view extension) {
    static int counter = 0;
    return "tvkTMP" + std::to_string(os::process_id()) + "-" + std::to_string(++counter) + "." + std::string(extension);
}

}  // namespace kov
