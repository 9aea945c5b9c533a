#include "com/mail/mail_settings.h"

namespace kov {

// The messaging library and CDO exist only on Windows.
void mail_transports_install() { mail_transport = {}; }

}  // namespace kov
