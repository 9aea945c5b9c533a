#include <kov/properties.h>

#include "com/mail/mail_functions.h"
#include "com/mail/mail_object.h"
#include "com/mail/mail_properties.h"
#include "com/mail/mail_settings.h"

namespace kov {

void mail_startup() {
    if (mail_system()) return;
    mail_system_create();
    mail_properties_install();
    mail_functions_install();
    mail_transports_install();
}

void mail_shutdown() {
    if (!mail_system()) return;
    mail_transport_shutdown();
    while (!mail_object_list().empty()) mail_object_free(mail_object_list().front());
    mail_system_destroy();
}

}  // namespace kov
