#include "menus/choices/chooser.h"

#include <algorithm>

#include "fields/put.h"
#include "fields/reference.h"
#include "menus/arrays/scrolling.h"
#include "runtime/display_hook.h"
#include "runtime/text.h"
#include "screen/keys/key_codes.h"

namespace kov {
namespace {

constexpr int default_page = 10;

}  // namespace

Chooser::Chooser(element_rec& element, const option_menu_list& list)
    : place_(element), list_(list), index_(menu_opt_current_index(element)) {}

void Chooser::choose(int index) {
    element_rec* const shown = element();
    if (!shown || index < 1 || index > count()) return;
    index_ = index;
    if (list_.source == ChoiceSource::own_occurrences) {
        scrl_show_occurrence(*shown, index);
    } else {
        fld_put_ref(ref_from_element(*shown), list_.choices[index - 1]);
    }
}

bool Chooser::step(int key) {
    const int page = visible_rows() <= 0 ? default_page : std::max(visible_rows() - 1, 1);
    int target = 0;
    switch (key) {
        case DARR: target = index_ == 0 ? 1 : index_after(1); break;
        case UARR: target = index_after(-1); break;
        case SPGU: target = index_after(page); break;
        case SPGD: target = index_after(-page); break;
        default: target = index_starting_with(static_cast<char>(key));
    }
    if (target == 0) return false;
    choose(target);
    if (element_rec* const shown = element()) send_notice(PX_EV_OPTMENU_SELECT, target, shown);
    return true;
}

// Only a move from the very end wraps round.
int Chooser::index_after(int distance) const {
    if (distance < 0 && index() == 1) return count();
    if (distance > 0 && index() == count()) return 1;
    return std::clamp(index() + distance, 1, count());
}

int Chooser::index_starting_with(char first) const {
    for (int tried = 0; tried < count(); ++tried) {
        const int place = (index_ + tried) % count();
        if (starts_with_caseless(rt_skip_blanks(list_.choices[place]), {&first, 1})) return place + 1;
    }
    return 0;
}

}  // namespace kov
