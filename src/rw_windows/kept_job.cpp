#include "rw_windows/kept_job.h"

#include <winspool.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <vector>

#include "runtime/os.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "rw_windows/printer_calls.h"

namespace kov {
namespace {

constexpr std::string_view record_extension = ".kovjob";
constexpr std::string_view first_line = "kovrun kept job 1";
// The last line: a record cut short as it was written, which says nothing true, has none.
constexpr std::string_view last_line = "end";

std::array<WORD*, 8> parts_of(SYSTEMTIME& time) {
    return {&time.wYear, &time.wMonth,  &time.wDayOfWeek, &time.wDay,
            &time.wHour, &time.wMinute, &time.wSecond,    &time.wMilliseconds};
}

std::string text_of(const SYSTEMTIME& time) {
    SYSTEMTIME copy = time;
    std::string text;
    for (const WORD* part : parts_of(copy)) text += (text.empty() ? "" : " ") + std::to_string(*part);
    return text;
}

bool read_time(std::string_view words, SYSTEMTIME& time) {
    for (WORD* part : parts_of(time)) {
        words = rt_skip_blanks(words);
        const auto [stop, error] = std::from_chars(words.data(), words.data() + words.size(), *part);
        if (error != std::errc() || stop == words.data()) return false;
        words.remove_prefix(static_cast<size_t>(stop - words.data()));
    }
    return rt_skip_blanks(words).empty();
}

bool fits_on_a_line(std::string_view name) { return name.find_first_of("\r\n") == std::string_view::npos; }

std::string name_of(const char* name) { return name ? name : ""; }

// Opens the printer of that name; null where it cannot be.
HANDLE open_printer(const std::string& printer_name) {
    HANDLE printer = nullptr;
    std::string name = printer_name;
    return OpenPrinterA(name.data(), &printer, nullptr) ? printer : nullptr;
}

}  // namespace

bool KeptJob::operator==(const KeptJob& other) const {
    return printer == other.printer && id == other.id && document == other.document && user == other.user &&
           machine == other.machine && std::memcmp(&submitted, &other.submitted, sizeof submitted) == 0;
}

std::string kept_job_record_path(std::string_view output) {
    return std::string(output) + std::string(record_extension);
}

std::string kept_job_text(const KeptJob& job) {
    return std::string(first_line) + "\nprinter " + job.printer + "\njob " + std::to_string(job.id) + "\nsubmitted " +
           text_of(job.submitted) + "\ndocument " + job.document + "\nuser " + job.user + "\nmachine " + job.machine +
           "\n" + std::string(last_line) + "\n";
}

std::optional<KeptJob> read_kept_job(std::string_view text) {
    const std::vector<std::string_view> lines = split_lines(text);
    if (lines.size() < 2 || lines.front() != first_line || lines.back() != last_line) return std::nullopt;
    KeptJob job;
    std::array<bool, 6> read{};
    auto& [has_printer, has_id, has_submitted, has_document, has_user, has_machine] = read;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const size_t blank = line.find(' ');
        const std::string_view name = line.substr(0, blank);
        const std::string_view value = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
        const auto take = [&](bool& seen, std::string& into) {
            if (seen) return false;
            into = std::string(value);
            return seen = true;
        };
        bool taken = false;
        if (name == "printer") {
            taken = take(has_printer, job.printer);
        } else if (name == "job" && !has_id) {
            const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), job.id);
            taken = has_id = error == std::errc() && stop == value.data() + value.size() && !value.empty();
        } else if (name == "submitted" && !has_submitted) {
            taken = has_submitted = read_time(value, job.submitted);
        } else if (name == "document") {
            taken = take(has_document, job.document);
        } else if (name == "user") {
            taken = take(has_user, job.user);
        } else if (name == "machine") {
            taken = take(has_machine, job.machine);
        }
        if (!taken) return std::nullopt;
    }
    if (!std::ranges::all_of(read, [](bool seen) { return seen; })) return std::nullopt;
    return job;
}

std::optional<KeptJob> job_in_queue(const std::string& printer_name, uint32_t id) {
    HANDLE printer = open_printer(printer_name);
    if (!printer) return std::nullopt;
    const ScopeExit close([&] { ClosePrinter(printer); });
    const rw_printer_calls& calls = rw_printer_calls_in_use();
    DWORD needed = 0;
    calls.get_job(printer, id, job_information_level, nullptr, 0, &needed);
    if (needed < sizeof(JOB_INFO_1A)) return std::nullopt;
    std::vector<BYTE> details(needed, 0);
    if (!calls.get_job(printer, id, job_information_level, details.data(), needed, &needed)) return std::nullopt;
    const auto& info = *reinterpret_cast<const JOB_INFO_1A*>(details.data());
    if (info.JobId != id) return std::nullopt;
    return KeptJob{
        printer_name, id, info.Submitted, name_of(info.pDocument), name_of(info.pUserName), name_of(info.pMachineName)};
}

std::unique_ptr<KeptJobRecord> KeptJobRecord::begin(const std::string& output, const KeptJob& job) {
    if (!std::ranges::all_of(std::array{job.printer, job.document, job.user, job.machine}, fits_on_a_line))
        return nullptr;
    std::string path = kept_job_record_path(os::long_path(output));
    File file = os::create_new_file(path);
    if (!file) return nullptr;
    const std::string text = kept_job_text(job);
    // Held from the first: one that another print finds unwritten is not taken for one left by a program killed.
    if (!os::try_lock_for_writing(file.get()) || std::fwrite(text.data(), 1, text.size(), file.get()) != text.size() ||
        std::fflush(file.get()) != 0) {
        file.reset();
        remove_file(path);
        return nullptr;
    }
    return std::make_unique<KeptJobRecord>(Written{}, std::move(path), std::move(file));
}

KeptJobRecord::~KeptJobRecord() {
    file_.reset();
    remove_file(path_);
}

namespace {

void let_go_of_job_recorded(const std::string& path) {
    if (os::path_kind(path) != os::PathKind::file) return;
    File record = rt_fopen(path, OpenMode::update);
    if (!record || !os::try_lock_for_writing(record.get())) return;
    const std::optional<std::string> text = read_file(path);
    // A file of that name that is no record, not even one whose writing stopped, is not this program's to take away.
    if (!text || !(text->starts_with(first_line) || first_line.starts_with(*text))) return;
    const std::optional<KeptJob> left = read_kept_job(*text);
    if (left) {
        HANDLE printer = open_printer(left->printer);
        if (!printer) return;
        const ScopeExit close([&] { ClosePrinter(printer); });
        // The queue may have given its number to another job since; only the very job is let go.
        if (job_in_queue(left->printer, left->id) == left)
            rw_printer_calls_in_use().set_job(printer, left->id, command_only_level, nullptr, job_control_release);
    }
    record.reset();
    remove_file(path);
}

}  // namespace

void let_go_of_job_left(const std::string& output) {
    // Beside the file's long name, whichever name the print that left it was given; earlier runs left it beside the
    // name as it was written.
    const std::string path = kept_job_record_path(os::long_path(output));
    let_go_of_job_recorded(path);
    if (const std::string as_written = kept_job_record_path(output); !os::same_file(as_written, path))
        let_go_of_job_recorded(as_written);
}

}  // namespace kov
