#include "kovchart/configuration.h"

#include <gtest/gtest.h>

#include <string>

namespace kov::chart {
namespace {

TEST(Configuration, TheCapabilitiesFileIsNamedSoThatTheSystemFindsItWhereverTheInstallationIs) {
    const struct {
        std::string directory, file;
    } cases[] = {
        {"C:\\kovrun", "C:\\kovrun\\chartcap"},
        {"C:\\kovrun\\", "C:\\kovrun\\chartcap"},
        {"C:/kovrun/", "C:/kovrun/chartcap"},
        {"C:", "C:chartcap"},
        {"", "chartcap"},
        // The long form takes a doubled separator as a name of its own.
        {"\\\\?\\unix\\home\\kovrun\\", "\\\\?\\unix\\home\\kovrun\\chartcap"},
        {"\\\\?\\C:\\kovrun\\", "\\\\?\\C:\\kovrun\\chartcap"},
        {"\\\\server\\share\\kovrun\\", "\\\\server\\share\\kovrun\\chartcap"},
        {"\\\\?\\UNC\\server\\share\\kovrun\\", "\\\\?\\UNC\\server\\share\\kovrun\\chartcap"},
    };
    for (const auto& [directory, file] : cases) EXPECT_EQ(capabilities_file(directory), file) << directory;
}

}  // namespace
}  // namespace kov::chart
