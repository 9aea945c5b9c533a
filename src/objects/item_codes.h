#pragma once

#include <cstdint>

namespace kov {

// The codes of the items that objects store. An item's data is a text with its terminator unless a layout is given.
enum class ItemCode : std::uint8_t {
    name = 1,
    minimum = 2,  // of a range or a scale
    maximum = 3,
    next_field = 4,
    field_state = 5,  // only inside a screen file's field record
    status_text = 6,
    screen_exit_function = 7,
    resize_function = 8,
    help_screen = 9,
    validation_function = 10,  // of a field, group or grid
    calculation = 11,          // calc statements run at validation, one for each item
    edit_mask = 12,
    default_button = 13,  // be16 field number, be16 occurrence
    scale = 14,           // be32, be32, precision byte, height byte
    check_digit = 15,     // modulus byte, minimum digits byte
    double_click = 16,    // a control string
    border = 17,          // style byte, caption text
    menu_script = 18,     // of a screen's menu bar or a field's pop-up menu
    entry_function = 19,  // of a field, group, grid or menu
    selection_screen = 20,
    cancel_button = 21,  // as `default_button`
    exit_function = 22,  // of a field, group, grid or menu
    automatic_help = 23,
    automatic_selection = 24,
    menu_name = 25,
    choice = 26,  // one for each choice of an option menu or combo box
    row_entry_function = 27,
    editor_grid = 28,  // only its presence counts
    row_exit_function = 29,
    column_click_action = 30,  // decimal
    column_click_function = 31,
    column_arrow_shown = 32,      // decimal
    column_arrow_direction = 33,  // decimal
    sort_order = 34,              // decimal
    sort_function = 35,
    title = 36,  // of a window
    screen_entry_function = 37,
    data_type = 38,   // type byte, precision byte
    return_key = 39,  // be16 key, optional third byte
    kpl_source = 40,  // one for each line
    submenu = 41,
    char_pattern = 42,        // the regular expression that each character must match
    field_pattern = 43,       // the regular expression that the whole value must match
    system_date_format = 45,  // the field fills itself with the current date and time
    date_format = 46,
    amount_format = 47,
    old_menu_script = 48,
    previous_field = 49,
    scroll_method = 51,
    null_edit = 52,
    kpl_procedure_index = 53,
    kpl_statement_index = 54,
    group_choice = 55,  // marker's column offset byte, be16 attribute
    mnemonic = 56,      // position byte, from 0; `inactive_mnemonic` marks an inactive menu item
    idle_timeout = 57,  // decimal, seconds
    comments = 58,
    transaction = 60,   // sub-coded
    report = 61,        // chunks of a report's structure
    presentation = 62,  // sub-coded: objects/presentation.h
    font = 64,          // objects/fonts.h
    web = 66,           // sub-coded
    caption = 70,       // of a box
    external_help = 71,
    class_id = 72,          // of an ActiveX control
    foreground_color = 83,  // objects/colors.h
    background_color = 84,
    border_color = 85,
    choice_source = 87,  // source kind byte, visible rows byte, source screen name
    line_style = 88,
    wrap_store = 89,
    three_d = 91,  // "1" or "0"; absent: the application's look
    column_title = 92,
    grid_settings = 93,         // only inside a screen file's box record
    echo_character = 97,        // one byte
    justification = 101,        // decimal: PV_LEFT, PV_CENTER or PV_RIGHT
    size_to_contents = 102,     // "1"
    tab_control_options = 103,  // be16
    tab_card_options = 104,     // be16
    card_entry_function = 105,
    card_exit_function = 106,
    card_hide_function = 107,
    card_expose_function = 108,
    java_tag = 109,
    pane_content = 116,  // kind byte, name
    row_size = 117,      // sub-coded by row
    column_size = 118,   // sub-coded by column
    tooltip = 119,
    web_row = 120,
    web_column = 121,
    xml_tag = 122,
    xml_attributes = 123,
    xml_prefix = 124,
    xml_postfix = 125,
    memo = 126,  // sub-coded 1 to 9
};

inline constexpr std::uint8_t inactive_mnemonic = 255;

}  // namespace kov
