#include "widgets/chart/properties/sources.h"

#include <algorithm>

#include "fields/reference.h"
#include "objects/screen.h"
#include "runtime/format.h"
#include "runtime/messages.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::string_view missing_value = "?";

std::vector<std::string> literal_items(std::string_view source) {
    std::string_view list = source.substr(1);
    // The sign or the decimal point of a first number separates nothing.
    const bool starts_number =
        list.size() > 1 && (list[0] == '-' || list[0] == '.') && is_digit(list[1]) && list.find(' ') != list.npos;
    const bool names_separator = !list.empty() && (is_punctuation(list[0]) || list[0] == ' ') && !starts_number;
    const char separator = names_separator ? list[0] : ' ';
    if (names_separator) list.remove_prefix(1);

    std::vector<std::string> items;
    for (size_t start = 0; start < list.size();) {
        const size_t end = std::min(list.find(separator, start), list.size());
        if (separator != ' ' || end > start) items.emplace_back(trim(list.substr(start, end - start)));
        start = end + 1;
    }
    return items;
}

std::optional<reference_rec> resolve(screen_rec& screen, std::string_view source) {
    if (source.empty()) return std::nullopt;
    if (const std::optional<reference_rec> own = ref_resolve_on_screen(screen, source)) return own;
    const CurrentScreenScope scope(screen);
    return ref_resolve(source);
}

}  // namespace

bool chart_source_is_literal(std::string_view source) { return source.starts_with('='); }

bool chart_source_exists(screen_rec& screen, std::string_view source) { return resolve(screen, source).has_value(); }

std::vector<std::string> chart_source_texts(screen_rec& screen, std::string_view source) {
    if (chart_source_is_literal(source)) return literal_items(source);
    const std::optional<reference_rec> reference = resolve(screen, source);
    return reference ? ref_get_all_texts(*reference) : std::vector<std::string>();
}

std::vector<std::string> chart_source_numbers(screen_rec& screen, std::string_view source) {
    std::vector<std::string> numbers = chart_source_texts(screen, source);
    std::optional<reference_rec> reference = chart_source_is_literal(source) ? std::nullopt : resolve(screen, source);
    for (int occurrence = 0; std::string & text : numbers) {
        ++occurrence;
        if (std::ranges::none_of(text, is_digit)) {
            text = missing_value;
        } else if (reference && ref_seek_occurrence(*reference, occurrence)) {
            text = format_text("%.15g", ref_to_double(*reference));
        } else {
            std::ranges::replace(text, rt_decimal_char(), '.');
            std::ranges::replace(text, ' ', missing_value[0]);
        }
    }
    return numbers;
}

}  // namespace kov
