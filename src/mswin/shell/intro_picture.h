#pragma once

namespace kov {

// Shows the INI file's IntroPixmap, if any, until sm_mw_DismissIntroPixmap or the first wait for input.
void mw_show_intro_picture();

}  // namespace kov
