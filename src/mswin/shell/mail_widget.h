// Pictures of windows sent as mail attachments.
#pragma once

namespace kov {

// Installs sm_mail_widget and sm_n_mail_widget for KPL.
void mw_install_mail_widget_functions();

}  // namespace kov
