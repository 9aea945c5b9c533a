#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kdb/fixture.h"

namespace kov::test {
namespace {

class KdbScratch : public KdbTest {
protected:
    void SetUp() override {
        std::filesystem::create_directory("temporary");
        for (const char* const name : {"TMP", "TMPDIR"}) setenv(name, (directory.path() + "/temporary").c_str(), 1);
        KdbTest::SetUp();
    }
    void TearDown() override {
        for (const char* const name : {"TMP", "TMPDIR", "KDB_DEBUG"}) unsetenv(name);
    }
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool memory_is_measurable = false;
#else
constexpr bool memory_is_measurable = true;
#endif

// The bytes of the files that this program has open in `directory` under no name.
std::uintmax_t unnamed_bytes_in(const std::string& directory) {
    const std::string deleted = " (deleted)";
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code gone;
        const std::string target = std::filesystem::read_symlink(entry.path(), gone).string();
        if (!gone && target.starts_with(directory + "/") && target.ends_with(deleted))
            bytes += std::filesystem::file_size(entry.path());
    }
    return bytes;
}

long peak_megabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

TEST_F(KdbScratch, ALargeResultIsSortedOnDisk) {
    given_numbers(500);
    const long memory_before = peak_megabytes();
    {
        KdbStatement select(db.handle, "select x.a + 1000 * y.a, '" + std::string(200, 'w') +
                                           "' from n x, n y where y.a <= 400 order by 1 desc");
        ASSERT_EQ(select.execute(), kdb_ok);
        int32_t number = 0;
        kdb_desc_item item{KdbType::integer, sizeof number, &number};
        const kdb_desc_block block{1, 1, &item};
        for (int row = 200'000 - 1; row >= 0; --row) {
            ASSERT_EQ(kdb_fetch(select.handle(), &block), kdb_ok);
            ASSERT_EQ(number, row % 500 + 1 + 1000 * (row / 500 + 1));
        }
        EXPECT_EQ(kdb_fetch(select.handle(), &block), kdb_no_more_rows);
    }
    if (memory_is_measurable) {
        EXPECT_LT(peak_megabytes() - memory_before, 16);  // the rows take 40
    }
    // The work database, which nothing but this program can reach.
    const std::string temporary = std::filesystem::canonical("temporary").string();
    EXPECT_TRUE(std::filesystem::is_empty(temporary));
    EXPECT_GT(unnamed_bytes_in(temporary), 1'000'000u);
    db.close();
    EXPECT_EQ(unnamed_bytes_in(temporary), 0u);
}

TEST_F(KdbScratch, TheWorkDatabaseCanBeKept) {
    db.close();
    setenv("KDB_DEBUG", "", 1);
    ASSERT_EQ(db.open("d.db"), kdb_ok);
    EXPECT_FALSE(std::filesystem::is_empty("temporary"));
    db.close();
    EXPECT_FALSE(std::filesystem::is_empty("temporary"));
}

TEST_F(KdbScratch, NumbersAreSecondsInLocalTime) {
    setenv("TZ", "EST5", 1);
    tzset();
    expect({
        {"create table t (d datetime, i int)", ""},
        {"insert into t (d) values (86400)", ""},
        {"update t set i = d", ""},
        {"select * from t", "1970/01/01 19:00:00,86400"},
    });
}

}  // namespace
}  // namespace kov::test
