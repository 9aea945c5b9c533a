// What an append records beside the file it continues before it adds a byte: enough to take back what it adds when it
// never ends, the program killed or the machine stopped under it. The next replacement of that file (FileReplacement)
// takes that back before it writes. The record is the file's name followed by ".kovundo", a short text of lines:
//
//     kovrun append 1
//     length 19                      the length the file had
//     file 2049 1234567              its volume and index, where the system gives them
//     stamp 1337 1338 32             its access and modification times and its attributes, where they were read
//
// A file of several names has its record beside the name the append was given. So that an output through another of
// them finds it, a note named after the file's identity (append_record_note_path) holds where it stands.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/files.h"

namespace kov {

struct AppendRecord {
    int64_t length = 0;
    std::optional<FileIdentity> file;
    std::optional<FileStamp> stamp;
    bool operator==(const AppendRecord&) const = default;
};

std::string append_record_path(std::string_view place);
// In the temporary folder, the note of where the record of an append under way to a file of several names stands.
std::string append_record_note_path(const FileIdentity& file);
std::string append_record_text(const AppendRecord& record);
// None when the text is not a whole record.
std::optional<AppendRecord> read_append_record(std::string_view text);

// The record of an append under way, held open so that no other replacement, of this program or another, takes it for
// one that an append left as it ended; the system lets go of it when the program ends, however it ends.
class HeldAppendRecord {
public:
    // Writes the record beside `place` down to the disk and holds it, with its note where the file has several names.
    // None where it cannot be written (a folder that cannot be written, another record or a file of its name standing
    // there): the append then goes on without one. A note that cannot be written leaves only the other names without
    // the way to the record.
    static std::unique_ptr<HeldAppendRecord> write(const std::string& place, const AppendRecord& record);
    HeldAppendRecord(const HeldAppendRecord&) = delete;
    HeldAppendRecord& operator=(const HeldAppendRecord&) = delete;
    // A record that is neither taken away nor voided is kept for the next replacement: what was added was not
    // taken back.
    ~HeldAppendRecord() = default;

    // Takes the record away once what was added is stored, or taken back. It claims nothing from the moment this
    // answers true, also where a name of it is left (the system stopped before it was gone); false when even that
    // could not be made sure of.
    bool take_away();

private:
    HeldAppendRecord(std::string path, File file, std::string note)
        : path_(std::move(path)), file_(std::move(file)), note_(std::move(note)) {}

    std::string path_;
    File file_;
    std::string note_;  // empty where there is none
};

// Takes back what an append that never ended added to the file at `place`, with the record it left: the file goes
// back to the length, times and attributes it had, and the record goes. A record that a replacement under way holds
// is left alone, and so is a file of the record's name that is no record. The record of a file that no longer stands
// goes. A file of several names is also taken back with the record that its note leads to, beside another of its
// names. Where the file cannot be cut back the user is told so, and the record stays for the next time: false then,
// and nothing may be added to the file, or written in its place, that the next time would take back with it.
[[nodiscard]] bool take_back_unfinished_append(const std::string& place);

}  // namespace kov
