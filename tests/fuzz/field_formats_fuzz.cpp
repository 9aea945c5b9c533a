// The input is a format, a line feed and a text. It is tried as every kind of format, and as a statement.
#include <cstdint>
#include <cstdlib>

#include "fields/amounts.h"
#include "fields/bundles.h"
#include "fields/colon_expansion.h"
#include "fields/dates.h"
#include "fields/scanning.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view format = input.substr(0, input.find('\n'));
    std::string_view text = input.substr(std::min(format.size() + 1, size));

    const std::string stripped = val_strip_amount(text, format);
    if (!stripped.empty() && !Decimal::parse(stripped, '.')) std::abort();
    const AmountEdit edit = val_amount_edit_parse(format);
    if (const auto amount = val_read_amount(text, edit)) val_format_amount(*amount, edit, 20);
    if (const auto date = val_date_parse(format, text)) val_date_format(format, *date);

    std::optional<std::string> expanded;
    if ((ref_colon_expand(expanded, text) == COLON_EXPANDED) != expanded.has_value()) std::abort();
    bnd_send_text(text);
    bnd_receive_text(text);
    val_wildcard_match(text, format);
    ref_scan_position_list(text, 6);
    val_double_to_text(val_scan_double(text));
    return 0;
}
