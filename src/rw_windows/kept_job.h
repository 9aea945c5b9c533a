// A print into a file whose job its queue was asked to keep once printed, so that the program may see it whole before
// the file takes the place of the old one, and then let it go. A program killed before that would leave the job in
// the queue for good: while it follows the job, a record of the job stands beside the file, held locked, a short text
// of lines:
//
//     kovrun kept job 1
//     printer Accounts Laser      the printer's name
//     job 12                      the job's number in its queue
//     submitted 2027 1 6 2 8 59 30 123
//                                 when the queue took it: year, month, day of the week, day, hour, minute, second,
//                                 millisecond
//     document Invoices           the names of the job's document, user and machine
//     user clerk
//     machine \\DESK
//     end
//
// The next print into that file lets go of the job the record names where it is provably that job: the same number,
// time, document, user and machine.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/files.h"
#include "runtime/non_copyable.h"

namespace kov {

struct KeptJob {
    std::string printer;
    uint32_t id = 0;
    SYSTEMTIME submitted{};
    std::string document;
    std::string user;
    std::string machine;
    bool operator==(const KeptJob& other) const;
};

std::string kept_job_record_path(std::string_view output);
std::string kept_job_text(const KeptJob& job);
// None when the text is not a whole record.
std::optional<KeptJob> read_kept_job(std::string_view text);
// The job of that number in the printer's queue, as the queue tells it; none where it has no such job or will not
// say.
std::optional<KeptJob> job_in_queue(const std::string& printer, uint32_t id);

// The record of a kept job into the file `output`, standing while the object lives and locked meanwhile.
class KeptJobRecord : NonCopyable {
    // Only begin() makes one, of a record it has written and holds.
    struct Written {
        explicit Written() = default;
    };

public:
    // None where no record can be written there: another program holds one, or the folder takes no file, or the
    // job's names cannot be written on a line.
    static std::unique_ptr<KeptJobRecord> begin(const std::string& output, const KeptJob& job);
    KeptJobRecord(Written, std::string path, File file) : path_(std::move(path)), file_(std::move(file)) {}
    ~KeptJobRecord();

private:
    std::string path_;
    File file_;
};

// Lets go of the job that a program killed as it followed a print into `output` left kept in its queue, where the
// record it left beside the file (after the file's long name, so that a print into it by any name finds it) names a
// job that is provably that one. The record goes, unless a program under way holds it, or the printer it names cannot
// be asked, when it stays for the next time.
void let_go_of_job_left(const std::string& output);

}  // namespace kov
