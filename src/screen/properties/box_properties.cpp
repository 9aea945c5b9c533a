// Labels, boxes, lines and tab decks.
#include "menus/tabs/tab.h"
#include "runtime/display_hook.h"
#include "screen/objects/boxes.h"
#include "screen/objects/labels.h"
#include "screen/objects/object_state.h"
#include "screen/properties/redisplay.h"
#include "screen/properties/rows.h"

namespace kov::base_properties {
namespace {

int set_label_length(Request& request) {
    if (!value_between(request, 1, UINT8_MAX)) return PR_E_VALUE;
    scr_label_set_length(label_of(request), request.value.integer);
    return 0;
}

int set_label_text(Request& request) {
    label_rec& label = label_of(request);
    const std::string text = request.value.text.empty() ? " " : request.value.text;
    if (text.size() > UINT8_MAX) return PR_E_VALUE;
    send_notice(PX_EV_LABEL_TEXT, 0, &label);
    scr_label_set_length(label, static_cast<int>(text.size()));
    label.text = text;
    obj_mark_dirty(label);
    return 0;
}

constexpr PropRow label_rows[] = {
    {PR_LABEL, text, [](Request& r) { return answer(r, label_of(r).text); }, set_label_text},
    {PR_LENGTH, integer, [](Request& r) { return answer(r, label_of(r).length()); }, set_label_length},
    item_row(PR_JUSTIFICATION, ItemCode::justification, integer, then<prop_item_set, obj_show_anew>),
};

// A finer size of the window system would override the new one.
int resize(box_rec& box, std::int64_t lines, std::int64_t columns) {
    if (lines < 1 || columns < 1 || box.top + lines > max_screen_size || box.left + columns > max_screen_size) {
        return PR_E_VALUE;
    }
    using enum PxSetting;
    if (lines != box.height()) {
        for (const PxSetting stale : {height, end_row, pixel_height, pixel_bottom}) scr_px_flag_set(box, stale, {});
    }
    if (columns != box.width()) {
        for (const PxSetting stale : {width, end_column, pixel_width, pixel_right}) scr_px_flag_set(box, stale, {});
    }
    if (scr_box_resize(box, static_cast<int>(lines), static_cast<int>(columns)) != 0) return PR_E_VALUE;
    obj_show_anew(box);
    return 0;
}

int set_end_row(Request& request) {
    box_rec& box = box_of(request);
    return resize(box, std::int64_t{request.value.integer} - box.top, box.width());
}

int set_end_column(Request& request) {
    box_rec& box = box_of(request);
    return resize(box, box.height(), std::int64_t{request.value.integer} - box.left);
}

int set_hidden(Request& request) {
    if (!value_between(request, PV_NO, PV_ALWAYS)) return PR_E_VALUE;
    scr_set_box_state_bits(box_of(request), static_cast<HiddenState>(request.value.integer));
    return 0;
}

void show_caption(object_rec& box) {
    obj_mark_dirty(box);
    send_notice(PX_EV_WIDGET_TITLE, 0, static_cast<box_rec*>(&box));
}

int get_caption_place(Request& request) {
    const box_rec& box = box_of(request);
    return answer(request, box.has(BoxFlag::caption_left)    ? PV_LEFT
                           : box.has(BoxFlag::caption_right) ? PV_RIGHT
                                                             : PV_CENTER);
}

int set_caption_place(Request& request) {
    if (!value_between(request, PV_LEFT, PV_RIGHT)) return PR_E_VALUE;
    box_rec& box = box_of(request);
    box.flags.set(BoxFlag::caption_left, request.value.integer == PV_LEFT);
    box.flags.set(BoxFlag::caption_right, request.value.integer == PV_RIGHT);
    obj_mark_dirty(box);
    send_notice(PX_EV_WIDGET_TITLE_PLACE, 0, &box);
    return 0;
}

int set_line_style(Request& request) { return accepted(scr_box_set_style(box_of(request), request.value.text) == 0); }

constexpr PropRow box_rows[] = {
    {PR_END_ROW, integer, [](Request& r) { return answer(r, box_of(r).bottom + 1); }, set_end_row},
    {PR_END_COLUMN, integer, [](Request& r) { return answer(r, box_of(r).right + 1); }, set_end_column},
    {PR_HEIGHT, integer, [](Request& r) { return answer(r, box_of(r).height()); },
     [](Request& r) { return resize(box_of(r), r.value.integer, box_of(r).width()); }},
    {PR_WIDTH, integer, [](Request& r) { return answer(r, box_of(r).width()); },
     [](Request& r) { return resize(box_of(r), box_of(r).height(), r.value.integer); }},
    {PR_HIDDEN, integer, [](Request& r) { return answer(r, with(box_of(r).hidden)); }, set_hidden},
    item_row(PR_STYLE, ItemCode::line_style, text, set_line_style),
    item_row(PR_LABEL, ItemCode::caption, text, then<prop_item_set, show_caption>),
    item_row(PR_TITLE, ItemCode::caption, text, then<prop_item_set, show_caption>),
    {PR_JUSTIFICATION, integer, get_caption_place, set_caption_place},
};

int check_deck(Request& request) { return box_of(request).has(BoxFlag::tab_control) ? 0 : PR_E_NO_HANDLER; }

tab_control_rec& deck_of(const Request& request) { return tab_make_control_record(box_of(request)); }

int get_card(Request& request) {
    std::vector<field_rec*> widgets;
    for (const tab_card_rec* card : deck_of(request).cards) widgets.push_back(card->widget);
    return answer_member(request, widgets);
}

int set_topmost_card(Request& request) {
    const tab_control_rec& deck = deck_of(request);
    if (!value_between(request, 1, deck.count())) return PR_E_VALUE;
    return accepted(tab_raise_card(*deck.card(request.value.integer - 1)->widget));
}

int set_conceal_tabs(Request& request) {
    deck_of(request).options.set(TabOption::deck, request.value.integer != 0);
    tab_select_default_card(box_of(request));
    obj_show_anew(*request.object);
    return 0;
}

constexpr PropRow deck_rows[] = {
    {PR_MEMBER, integer, get_card, nullptr, 0, PropFlag::multi_valued},
    {PR_NUMBER_OF_CARDS, integer, [](Request& r) { return answer(r, deck_of(r).count()); }},
    {PR_TOPMOST_CARD, integer, [](Request& r) { return answer(r, deck_of(r).current + 1); }, set_topmost_card},
    {PR_CONCEAL_TABS, yes_no, [](Request& r) { return answer(r, deck_of(r).is_deck()); }, set_conceal_tabs},
};

}  // namespace

void register_box_properties() {
    register_rows({ObjectKind::label}, label_rows);
    register_rows({ObjectKind::box}, box_rows);
    register_rows({ObjectKind::box}, deck_rows, check_deck);
}

}  // namespace kov::base_properties
