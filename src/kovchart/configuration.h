// Where the library finds its configuration.
#pragma once

#include <string>
#include <string_view>

namespace kov::chart {

// The file whose presence says that `directory` holds the configuration. The directory may end in a separator or not,
// and may be in the long form (\\?\...), whose names the system takes exactly as written: no separator is doubled.
std::string capabilities_file(std::string_view directory);

}  // namespace kov::chart
