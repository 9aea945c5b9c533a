#include "kpl/functions/argument_mask.h"

#include <algorithm>

#include "kpl/functions/rows.h"
#include "runtime/text.h"

namespace kov {

std::uint8_t kpl_compile_prototype(std::string_view name) {
    const std::size_t list = name.find('(');
    if (list == std::string_view::npos) return no_prototype;

    std::string_view rest = rt_skip_blanks(name.substr(list + 1));
    unsigned mask = 0;
    std::size_t count = 0;
    for (; count < max_native_arguments && !rest.empty(); ++count) {
        if (rest.front() == 's' || rest.front() == 'c') {
            mask |= 1U << count;
        } else if (rest.front() != 'i') {
            break;
        }
        rest.remove_prefix(std::min(rest.find_first_of(",)"), rest.size()));
        if (rest.starts_with(',')) rest = rt_skip_blanks(rest.substr(1));
    }
    return rest.starts_with(')') ? static_cast<std::uint8_t>(mask | 1U << count) : bad_prototype;
}

}  // namespace kov
