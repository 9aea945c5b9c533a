// What a run killed as it added its output leaves, with what another program added to the file since: the next output
// to the file takes back only what is provably the run's (a part of what it adds, nothing after it), or, for a record
// of the first kind, all that follows its length; never a byte the file held before, nor another's.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/input_scratch.h"
#include "runtime/append_record.h"
#include "runtime/file_name.h"
#include "runtime/files.h"
#include "runtime/messages.h"
#include "runtime/os.h"

namespace {

// The input, read in pieces: a byte, or a length byte and that many bytes; what is missing is empty.
class Pieces {
public:
    Pieces(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}
    uint8_t byte() {
        if (rest_.empty()) return 0;
        const auto value = static_cast<uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return value;
    }
    std::string text() {
        const size_t wanted = byte();
        const size_t count = std::min(wanted, rest_.size());
        std::string piece(rest_.substr(0, count));
        rest_.remove_prefix(count);
        return piece;
    }

private:
    std::string_view rest_;
};

// What the run left beside the file.
enum class Left {
    record_of_the_first_kind,
    record_with_its_copy,
    record_with_another_copy,  // what it holds after its room is not what it says it added
    any_text,
    kinds,
};

std::optional<kov::AppendedBytes> measured(const std::string& bytes) {
    kov::replace_file("measured", bytes);
    const kov::File file = kov::rt_fopen("measured", kov::OpenMode::read);
    return file ? kov::measure_appended(file.get()) : std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    rt_reporter = [](Report, std::string_view) {};
    const test::InputScratch scratch;
    Pieces input(data, size);
    const auto left = static_cast<Left>(input.byte() % static_cast<uint8_t>(Left::kinds));
    const std::string old = input.text();
    const std::string added = input.text();
    const size_t part = input.byte() % (added.size() + 1);
    const std::string after = added.substr(0, part) + input.text();  // then another program's bytes
    const std::string place = join_path(scratch.path(), "log");
    replace_file(place, old);
    std::optional<FileIdentity> identity;
    if (const File file = rt_fopen(place, OpenMode::read)) identity = os::file_identity(file.get());
    const std::optional<AppendedBytes> bytes = measured(added);
    if (!bytes) std::abort();
    AppendRecord record{.length = static_cast<int64_t>(old.size()), .file = identity};
    std::string copy = added;
    switch (left) {
        case Left::record_of_the_first_kind: replace_file(append_record_path(place), append_record_text(record)); break;
        case Left::record_with_another_copy: copy = input.text(); [[fallthrough]];
        case Left::record_with_its_copy:
            record.added = bytes;
            replace_file(append_record_path(place), append_record_file(record, copy));
            break;
        case Left::any_text:
        case Left::kinds: replace_file(append_record_path(place), input.text()); break;
    }
    if (const File file = rt_fopen(place, OpenMode::append)) std::fwrite(after.data(), 1, after.size(), file.get());

    const bool taken = take_back_unfinished_append(place);
    const std::string before = old + after;
    const std::string now = read_file(place).value_or("<unreadable>");
    if (!taken && now != before) std::abort();
    if (now == before) return 0;
    // Something was cut: never into the old bytes, and never more than the record says.
    if (left == Left::any_text) {
        if (!before.starts_with(now)) std::abort();
        return 0;
    }
    if (now != old || file_exists(append_record_path(place))) std::abort();
    if (left == Left::record_of_the_first_kind) return 0;
    // Only a part of what the run adds, which the record's copy holds, with nothing after it.
    const bool provably_its_own =
        after.size() < added.size() && added.starts_with(after) && copy.starts_with(after) && measured(copy) == bytes;
    if (!provably_its_own) std::abort();
    return 0;
}
