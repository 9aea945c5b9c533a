#include "mswin/ini.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <utility>

#include "mswin/context.h"
#include "support/scratch_directory.h"

namespace kov {
namespace {

constexpr ULONGLONG ticks_per_hour = 36'000'000'000;

void set_written_time(const std::string& file, FILETIME time) {
    const HANDLE handle = CreateFileA(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(SetFileTime(handle, nullptr, nullptr, &time));
    CloseHandle(handle);
}

FILETIME written_time(const std::string& file) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_TRUE(GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &data));
    return data.ftLastWriteTime;
}

// Gives the file a time of last change in the past, as a file that has not been touched for hours has.
void age(const std::string& file, int hours) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time{{now.dwLowDateTime, now.dwHighDateTime}};
    time.QuadPart -= hours * ticks_per_hour;
    set_written_time(file, {time.LowPart, time.HighPart});
}

std::string read_by_windows(const char* section, const char* key, const char* fallback) {
    std::string text(1024, '\0');
    text.resize(GetPrivateProfileStringA(section, key, fallback, text.data(), static_cast<DWORD>(text.size()),
                                         mw_context().ini_file.c_str()));
    return text;
}

// A lookup: the section, the key and the value given where it is not found.
struct IniRead {
    const char* section;
    const char* key;
    const char* fallback;
};

// Each lookup gives what Windows' own reader gives for the same file.
void expect_read_as_windows(std::span<const IniRead> reads) {
    for (const auto& [section, key, fallback] : reads) {
        const std::string expected = read_by_windows(section, key, fallback);
        EXPECT_EQ(mw_ini_get(section, key, fallback), expected) << "[" << section << "] " << key;
    }
}

class Ini : public testing::Test {
protected:
    ~Ini() override { mw_context().ini_file = saved; }

    void write(std::string_view contents, int hours_ago = 1) {
        test::ScratchDirectory::write(file, contents);
        age(file, hours_ago);
    }

    const test::ScratchDirectory directory;
    const std::string file = std::filesystem::absolute("app.ini").string();
    const std::string saved = std::exchange(mw_context().ini_file, file);
};

TEST_F(Ini, ValuesAreThoseThatWindowsReads) {
    const std::string long_value(300, 'v');
    write(
        "; settings\n[Options]\nPlain=one\n  Spaced  =  two words  \nDouble=\"quoted\"\nSingle='quoted'\n"
        "Empty=\nBare\ncase=lower\nCASE=upper\n;Commented=no\nInline=a ; b\nLong=" +
        long_value + "\n[options]\nLater=second section\n[Other]\nPlain=other\n");
    const IniRead reads[] = {
        {"Options", "Plain", ""},
        {"OPTIONS", "plain", ""},
        {"Options", "Spaced", ""},
        {"Options", "Double", ""},
        {"Options", "Single", ""},
        {"Options", "Empty", "fallback"},
        {"Options", "Bare", "fallback"},
        {"Options", "Case", ""},
        {"Options", "Commented", "absent"},
        {"Options", ";Commented", ""},
        {"Options", "Inline", ""},
        {"Options", "Long", ""},
        {"Options", "Later", "absent"},
        {"Options", "Missing", "blanks  "},
        {"Other", "Plain", ""},
        {"Nowhere", "Plain", "absent"},
        {"Options", "Missing", nullptr},
    };
    expect_read_as_windows(reads);
    EXPECT_EQ(mw_ini_get("Options", "Long").size(), long_value.size());
}

// Lines that a reader of its own could take otherwise than Windows: blanks of every kind, a key given twice, odd
// section headers, letters beyond ASCII in either case, a file of other line ends.
TEST_F(Ini, OddLinesAreReadAsWindowsReadsThem) {
    const std::string files[] = {
        "\xEF\xBB\xBF[Options]\r\n\tTabbed\t=\tvalue\t\r\nTwice\r\nTwice=second\r\nDup=first\r\ndup=second\r\n"
        "=novalue\r\nBlanks=   \r\nEnd=\x1A\r\n\r\n"
        "  [Other]  \r\nIndented=yes\r\n[ Spaced ]\r\nInside=yes\r\n[Junk] after\r\nAfter=yes\r\n[\r\nBroken=yes\r\n"
        "[Letters]\r\n\xC4nderung=upper\r\nKey[1]=bracket\r\nQuote=\"\r\nHalf=\"open\r\nClosing=end\"\r\n"
        "Mixed='one\"\r\nLast=no newline",
        "[Options]\nTabbed=plain\n[Options]\nTwice=later section\n",
    };
    const IniRead reads[] = {
        {"Options", "Tabbed", ""},        {"Options", "Twice", "fb"},
        {"Options", "Dup", ""},           {"Options", "", "fb"},
        {"Options", "Blanks", "fb"},      {"Options", "End", "fb"},
        {"Options", "Missing", "tab\t"},  {"Options", "Missing", " lead"},
        {"Other", "Indented", "fb"},      {"Spaced", "Inside", "fb"},
        {" Spaced ", "Inside", "fb"},     {"Junk", "After", "fb"},
        {"Junk] after", "After", "fb"},   {"", "Broken", "fb"},
        {"Options", "Broken", "fb"},      {"Letters", "\xC4nderung", "fb"},
        {"Letters", "\xE4nderung", "fb"}, {"Letters", "Key[1]", "fb"},
        {"Letters", "Quote", "fb"},       {"Letters", "Half", "fb"},
        {"Letters", "Closing", "fb"},     {"Letters", "Mixed", "fb"},
        {"Letters", "Last", "fb"},        {"Options", " Tabbed ", "fb"},
    };
    for (const std::string& contents : files) {
        write(contents);
        expect_read_as_windows(reads);
    }
}

TEST_F(Ini, AChangedFileIsReadAgain) {
    write("[Options]\nTitle=first\n", 3);
    EXPECT_EQ(mw_ini_get("Options", "Title"), "first");
    write("[Options]\nTitle=again\n", 2);
    EXPECT_EQ(mw_ini_get("Options", "Title"), "again") << "the same size, another time";
    write("[Options]\nTitle=now\n", 0);
    EXPECT_EQ(mw_ini_get("Options", "Title"), "now") << "just written";

    mw_ini_put("Options", "Title", "put");
    EXPECT_EQ(mw_ini_get("Options", "Title"), "put");
    age(file, 1);
    EXPECT_EQ(mw_ini_get("Options", "Title"), "put");
    mw_ini_put("Options", "Title", "put again");
    EXPECT_EQ(mw_ini_get("Options", "Title"), "put again");

    std::filesystem::remove(file);
    EXPECT_EQ(mw_ini_get("Options", "Title", "gone"), "gone");
}

// A file of the same size and time of last writing is seen too: another one put in its place, and one written over it
// whose time is then set back, as a copy that keeps its source's time does.
TEST_F(Ini, AFileOfTheSameSizeAndTimeIsReadAgain) {
    write("[Options]\nTitle=first\n", 3);
    EXPECT_EQ(mw_ini_get("Options", "Title"), "first");
    const FILETIME then = written_time(file);
    const std::string other = std::filesystem::absolute("other.ini").string();
    test::ScratchDirectory::write(other, "[Options]\nTitle=moved\n");
    set_written_time(other, then);
    ASSERT_TRUE(MoveFileExA(other.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(mw_ini_get("Options", "Title"), "moved") << "another file in its place";
    test::ScratchDirectory::write(file, "[Options]\nTitle=again\n");
    set_written_time(file, then);
    EXPECT_EQ(mw_ini_get("Options", "Title"), "again") << "written over";
}

TEST_F(Ini, ASectionLongerThanWindowsGivesWholeIsReadKeyByKey) {
    std::string contents = "[Environment]\n";
    for (int key = 0; key < 400; ++key) contents += "KEY" + std::to_string(key) + "=" + std::string(100, 'x') + "\n";
    write(contents + "LAST=found\n");
    EXPECT_EQ(mw_ini_get("Environment", "LAST"), "found");
    EXPECT_EQ(mw_ini_keys("Environment").size(), 401u);
}

}  // namespace
}  // namespace kov
