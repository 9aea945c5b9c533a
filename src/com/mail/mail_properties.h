// The mail properties, as rows of the property system for mail objects.
#pragma once

namespace kov {

// Registers the names and rows; once per process.
void mail_properties_install();

}  // namespace kov
