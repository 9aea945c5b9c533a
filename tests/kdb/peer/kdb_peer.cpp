// Another program on a test's database, started by the test in the test's directory: `kdb_peer read DATABASE NAME`,
// `kdb_peer hold DATABASE COUNT` or `kdb_peer sort DATABASE`. It answers 0 when its role went as expected, and tells
// the test how far it came through files there.
#include <charconv>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "runtime/files.h"
#include "support/kdb_connection.h"

namespace kov::test {
namespace {

enum Outcome { as_expected = 0, refused = 1, not_whole = 2, unknown_role = 3, bad_argument = 4 };

// Reads the table n again and again until the file "stop" appears, and writes the number of its reads into the file
// `name`: 1 after the first, and the whole count at the end. Reads of different readers take different times, so that
// once they have drifted apart some read is under way at every moment.
int read(std::string_view database, std::string_view name) {
    KdbConnection reader(database);
    if (kdb_warning != kdb_read_only) return refused;
    std::string sql = "select count(*) from n where a > 0";
    for (char letter = name.back(); letter > '0'; --letter) sql += " and a > 0";
    // Every row is read under the guard, and none is left to count after it.
    KdbStatement select(reader.handle, sql + " and b = 'none'");
    int reads = 0;
    for (; !file_exists("stop"); ++reads) {
        if (select.run() != "0") return not_whole;
        if (reads == 0) replace_file(name, "1");
    }
    replace_file(name, std::to_string(reads));
    return as_expected;
}

// Holds the database, tells the test so, and once the file "go" appears inserts the numbers after the last of n, one
// statement each, and commits.
int hold(std::string_view database, int count) {
    KdbConnection holder(database);
    if (kdb_warning != kdb_ok) return refused;
    replace_file("holding", "");
    while (!file_exists("go")) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string answer = holder.run("select count(*) from n");
    KdbStatement insert(holder.handle, "insert into n values (:a, 'new')");
    for (int a = std::stoi(answer) + 1; count > 0; ++a, --count) {
        if (insert.execute({std::to_string(a).c_str()}) != kdb_ok) return not_whole;
    }
    return kdb_commit(holder.handle) == kdb_ok ? as_expected : not_whole;
}

// Sorts n against itself, with the work database in use, tells the test so, and waits to be killed.
int sort(std::string_view database) {
    KdbConnection sorter(database);
    KdbStatement select(sorter.handle, "select x.a + 1000 * y.a from n x, n y order by 1 desc");
    if (select.execute() != kdb_ok) return not_whole;
    replace_file("sorting", "");
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace
}  // namespace kov::test

int main(int argc, char** argv) {
    using namespace kov::test;
    if (argc < 3) return unknown_role;
    const std::string_view role = argv[1];
    const std::string_view database = argv[2];
    const std::string_view extra = argc > 3 ? argv[3] : "";
    if (role == "read") return extra.empty() ? bad_argument : read(database, extra);
    if (role == "hold") {
        int count = 0;
        const char* const end = extra.data() + extra.size();
        const auto [last, error] = std::from_chars(extra.data(), end, count);
        return extra.empty() || error != std::errc() || last != end || count < 0 ? bad_argument : hold(database, count);
    }
    if (role == "sort") return sort(database);
    return unknown_role;
}
