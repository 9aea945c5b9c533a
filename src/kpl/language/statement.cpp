#include "kpl/language/statement.h"

#include "runtime/text.h"

namespace kov {

std::string_view kpl_proc_rec::name() const {
    return head ? trim_trailing(std::string_view(*head).substr(0, head->find('('))) : std::string_view();
}

}  // namespace kov
