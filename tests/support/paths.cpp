#include "paths.h"

namespace kov::test {
namespace {

#ifdef _WIN32
constexpr const char* host_root = "Z:";
#else
constexpr const char* host_root = "";
#endif

}  // namespace

std::string source_dir() { return std::string(host_root).append(KOV_SOURCE_DIR); }
std::string dist_dir() { return std::string(host_root).append(KOV_DIST_DIR); }

}  // namespace kov::test
