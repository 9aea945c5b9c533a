#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "support/windows/kovrun_test.h"

namespace kov::test {
namespace {

std::set<std::string> lines_of(const std::string& file_name) {
    std::ifstream file(file_name);
    std::set<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() != '#') lines.insert(line);
    }
    return lines;
}

class ApplicationLibrary : public KovrunTest {
protected:
    ApplicationLibrary() { EXPECT_TRUE(CopyFileA(KOV_TEST_LIBRARY, "application.dll", TRUE)); }

    // Starts a screen whose entry function loads the library, installs one of its functions by prototype and runs
    // the KPL line `use`. `fields` are the screen's own.
    void start_with(const std::string& prototype, const std::string& use, const std::string& fields = "") {
        start(
            "entry_function = \"on_entry\"\nkpl = '''\nproc on_entry\n"
            "    call sm_slib_load(\"application.dll\")\n"
            "    call sm_slib_install(\"" +
            prototype + "\", 1, 0)\n    " + use + "\n'''\n" + fields);
    }

    // Runs the library's function `lister`, which writes into `file_name` what the running program lacks of what the
    // headers name, one a line, and answers how many it looked up: each line is a failure.
    void expect_nothing_lacking(const std::string& lister, const std::string& file_name) {
        start_with(lister + "(s)", "@app()->title = \"looked up \" ## " + lister + "(\"" + file_name + "\")");
        ASSERT_TRUE(wait_until([&] { return window_text(frame()).starts_with("looked up "); }));
        EXPECT_GT(std::stoi(window_text(frame()).substr(std::string("looked up ").size())), 0);
        for (const std::string& lacking : lines_of(file_name)) ADD_FAILURE() << lacking;
    }
};

TEST_F(ApplicationLibrary, IsLoadedFromKplAndCallsBack) {
    start_with("scale_field(s,i)", R"(call scale_field("quantity", 6))",
               "[[field]]\nname = \"quantity\"\nlength = 5\ntext = \"7\"\n");
    EXPECT_TRUE(frame_title_becomes("42"));
}

// The run-time's own functions that KPL and the screens call, and its hooks, as a library finds them installed once the
// program runs.
TEST_F(ApplicationLibrary, FindsEveryFunctionAndHookOfTheRunTimeInstalled) {
    start_with("list_kpl_functions(s)", R"(@app()->title = "listed " ## list_kpl_functions("installed.txt"))");
    ASSERT_TRUE(wait_until([&] { return window_text(frame()).starts_with("listed "); }));
    const std::set<std::string> installed = lines_of("installed.txt");
    ASSERT_FALSE(installed.empty()) << window_text(frame());
    for (const std::string& row : lines_of(KOV_TEST_KPL_FUNCTIONS)) EXPECT_TRUE(installed.contains(row)) << row;
}

// The names that an application finds in the headers are the names by which the running program knows each property.
TEST_F(ApplicationLibrary, KnowsEveryPropertyOfTheHeadersByItsName) {
    expect_nothing_lacking("list_unknown_properties", "unknown.txt");
}

// Every message that the headers name has a text in the running program, so that none shows as its class and number.
TEST_F(ApplicationLibrary, HasATextForEveryMessageOfTheHeaders) {
    expect_nothing_lacking("list_messages_without_text", "untold.txt");
}

}  // namespace
}  // namespace kov::test
