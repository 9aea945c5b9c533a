// An append to a file, made so that an append that never ends, the program killed or the machine stopped under it,
// can be taken back by the next replacement of that file (FileReplacement) before it writes, and nothing else with it.
//
// What an append adds is written into its record's file, the file's name followed by ".kovundo", after room for the
// record (record_room bytes), and is added at the file's end once whole. Before its first byte reaches the file, the
// record is written into that room and down to the disk, a short text of lines:
//
//     kovrun append 2
//     length 19                        the length the file had
//     added 4096 1311768467463790320   how many bytes it adds, and a check of them
//     file 2049 1234567                its volume and index, where the system gives them
//     stamp 1337 1338 32               its access and modification times and its attributes, where they were read
//     end
//
// After the record's text, past the room's first unwritten byte (where readers end the record), the file's long path
// follows on a line of its own, where it fits: "path /home/ann/reports/week.txt". Only a record in the temporary
// folder needs it, so that one whose file was deleted can be told.
//
// What follows the length in the file is taken back only where it is provably the append's: a part of what it adds,
// from its start, with nothing after it. Where all it adds is there it stays, stored; what another program added after
// it, or in its place, stays too. A record of the first kind ("kovrun append 1", no bytes added, nothing after it) is
// of an append that continued the file as it wrote: all that follows its length was its own.
//
// A few appends under way at once each have a record of their own, numbered after the first ("log.kovundo2"); where the
// file's folder takes no file, the records are in the temporary folder (PendingAppend). A file of several names has
// its record beside the name the append was given. So that an output through another of them finds it, a note named
// after the file's identity (append_record_note_path) holds where it stands.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/files.h"

namespace kov {

// What an append adds: how many bytes, and a check of them.
struct AppendedBytes {
    int64_t length = 0;
    uint64_t check = 0;
    bool operator==(const AppendedBytes&) const = default;
};

struct AppendRecord {
    int64_t length = 0;
    std::optional<FileIdentity> file;
    std::optional<FileStamp> stamp;
    std::optional<AppendedBytes> added;  // none in a record of the first kind
    bool operator==(const AppendRecord&) const = default;
};

// The room for the record before the bytes an append adds, in its file.
constexpr int64_t record_room = 512;

std::string append_record_path(std::string_view place);

// The names that the records of appends to the file at a place may have, worked out once from its path, which costs
// looks at the disk: beside its long path, and in the temporary folder after the path as the system compares it, so
// that the same file written in other capitals, by a short name or from another folder always finds its records.
class AppendRecordNames {
public:
    explicit AppendRecordNames(const std::string& place);

    const std::string& place() const { return place_; }
    const std::string& long_place() const { return beside_; }
    // Those of the appends numbered `first` to `last` among those under way at once: beside the file, then in the
    // temporary folder.
    std::vector<std::string> numbered(int first, int last) const;
    // Every name, the first first.
    std::vector<std::string> all() const;
    // The names in the temporary folder that earlier runs gave after the path as it was written, where the system
    // compares paths otherwise: the same file written in other capitals had other names then.
    std::vector<std::string> earlier() const;

private:
    std::string place_;
    std::string beside_;     // the file's long path
    std::string temporary_;  // the first name in the temporary folder
    std::string earlier_;    // the first name that earlier runs gave there; empty where it is the same
};

// AppendRecordNames(place).all().
std::vector<std::string> append_record_paths(const std::string& place);
// In the temporary folder, the note of where the record of an append under way to a file of several names stands.
std::string append_record_note_path(const FileIdentity& file);
std::string append_record_text(const AppendRecord& record);
// What a record's room holds: the record, and after it, where given and where it fits, the path of its file.
std::string append_record_room(const AppendRecord& record, std::string_view long_place = {});
// The whole of a record's file: the record, its room, and the bytes added.
std::string append_record_file(const AppendRecord& record, std::string_view added, std::string_view long_place = {});
// None when the text is not a whole record.
std::optional<AppendRecord> read_append_record(std::string_view text);
// The length and check of the bytes of `file` from where it stands to its end; none where they cannot be read.
std::optional<AppendedBytes> measure_appended(std::FILE* file);

enum class Appended {
    stored,      // every byte is on the disk, after what the file held
    not_stored,  // the file holds nothing of it, or only what could not be told from another's additions (told)
    left,        // what reached the file could not be taken away (told): the record stays, with what was added
};

// An append under way to the file at a place: what is written goes into its record's file, held locked so that no
// other replacement, of this program or another, takes it for one that an append left as it ended (the system lets
// go of it when the program ends, however it ends). Each of a few appends under way at once has a record of its own:
// beside the file, under the record's name or one numbered after it, and where the file's folder takes no file, in the
// temporary folder under a name that the file's path gives. Where all of those are taken, what is written goes into
// a file of its own without a name (deleted as it is made, so that it goes with the program however it ends), and as
// it is added, into a record whose name is kept for that: only where the user's files have that record's names too does
// it go without one. Appends add one at a time, under a lock that writers of the file take among themselves, so each
// records the length the one before left.
class PendingAppend {
    // Only begin() makes one, of a file it has made to write into.
    struct Made {
        explicit Made() = default;
    };

public:
    // None where nothing can be made to write into. The names are those that the output worked out for its take-back
    // as it began, kept for the commit's.
    static std::unique_ptr<PendingAppend> begin(AppendRecordNames names);
    PendingAppend(Made, AppendRecordNames names, std::string path, File file, int64_t start, bool recorded)
        : names_(std::move(names)),
          place_(names_.place()),
          path_(std::move(path)),
          file_(std::move(file)),
          start_(start),
          recorded_(recorded) {}
    PendingAppend(const PendingAppend&) = delete;
    PendingAppend& operator=(const PendingAppend&) = delete;
    // What was written goes, with its record, unless that stays.
    ~PendingAppend();

    std::FILE* get() const { return file_.get(); }
    // Adds what was written at the end of the file: recorded first, down to the disk before it answers stored. Where
    // adding fails, what reached the file is cut back, where it is provably the append's. Waits while another adds to
    // the file, and first takes back what appends that never ended left, as the next output would: also one killed as
    // it added since this one began, whose part this one would otherwise add after.
    Appended commit();

private:
    // For one that began without a record: takes the name kept for an append as it adds, with what was written.
    bool take_adding_record();
    void write_note(const FileIdentity& identity);

    AppendRecordNames names_;
    const std::string& place_;
    std::string path_;  // where what is added is written: its record's file; empty for a file without a name
    File file_;
    int64_t start_ = 0;      // where in it
    bool recorded_ = false;  // it is the record's file
    bool left_ = false;
    std::string note_;  // empty where there is none
};

// Takes back what the appends that never ended added to the file at `place`, with the records they left, the one that
// added last first: where that is provably an append's, the file goes back to the length, times and attributes it had
// (where it is not, the user is told that it stays), and the record goes. A record that an append under way holds is
// left alone, and so is a file of a record's name that is no record. The record of a file that no longer stands goes.
// A file of several names is also taken back with the record that its note leads to, beside another of its names or
// in the temporary folder. Where the file cannot be cut back the user is told so, and the record stays for the next
// time: false then, and nothing may be added to the file, or written in its place, that the next time would take back
// with it. The first time in a run for a temporary folder, it also takes away what appends to any file left there that
// no output needs: records of appends killed before they added, whole records whose file was deleted from a folder that
// stands, and notes that lead to no record.
[[nodiscard]] bool take_back_unfinished_append(const AppendRecordNames& records);
[[nodiscard]] bool take_back_unfinished_append(const std::string& place);

}  // namespace kov
