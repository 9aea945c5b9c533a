// Each adds a kind of field to the table of widget classes, with the opcodes and hooks that only it has.
#pragma once

namespace kov {

void wc_install_buttons();
void wc_install_list_boxes();
void wc_install_combo_boxes();
void wc_install_sliders();

}  // namespace kov
