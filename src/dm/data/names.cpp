#include "dm/data/names.h"

#include "kpl/calc/calc.h"
#include "runtime/text.h"

namespace kov {

std::optional<WrittenReference> dm_scan_reference(std::string_view& cursor) {
    const std::string_view start = rt_skip_blanks(cursor);
    std::string_view rest = start;
    WrittenReference reference;
    if (rest.empty() || calc_eval_reference(reference, rest, {}, CalcOption::blank_ends)) return std::nullopt;

    reference.text = trim_trailing(start.substr(0, start.size() - rest.size()));
    cursor = rt_skip_blanks(rest);
    return reference;
}

}  // namespace kov
