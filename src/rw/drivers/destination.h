// Where a stream-writing driver's output goes: a named file, a temporary file handed to a spool destination when
// the device closes, an output procedure, or the parent device's stream.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/files.h"
#include "rw/output/temporary_file.h"

namespace kov {

struct rw_device_rec;

// The output file that a device names. It is written beside the file it replaces, in the same folder, and takes that
// file's place only once the whole output is written and closed: an output that fails partway, or that never ends
// (the program ends under its run), leaves the old file as it was, and nothing beside it. Output that appends is added
// to an existing file where it stands, and one that is not stored is taken away again (FileReplacement). A device or
// port named as the output is written directly.
class rw_output_file {
public:
    // The file for writing in `mode`; null, with "Cannot create file for output." raised naming it, when it cannot
    // be written (also an existing file that does not let itself be written).
    std::FILE* open(std::string_view path, ReplacementMode mode);
    std::FILE* get() const { return file_ ? file_->get() : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    // Closes the file and gives it its place, unless an operation of the device or a write of the stream failed.
    // False when it was not stored: the old file then stands as it was.
    bool store(const rw_device_rec* device);
    // Lets go of what was written: the old file stands as it was, and nothing beside it.
    void discard() { file_.reset(); }

private:
    std::optional<FileReplacement> file_;
};

// An open destination. The stream is owned unless it is the parent's.
struct rw_destination {
    rw_temp_file spool;  // delivered at the end; removed on any path (declared first: the stream closes before)
    rw_output_file output;
    File own;  // the spool file
    std::FILE* stream = nullptr;
    bool web = false;     // handed to a web host: no stream
    bool shared = false;  // the parent's stream
};

enum class DestinationNeed { stream, none };

// Chooses and opens the destination for the device. `parent_stream` is the parent's open stream, if any. False on
// failure, with the error raised.
bool rw_destination_open(rw_device_rec* device, std::FILE* parent_stream, bool procedure_accepted,
                         rw_destination& destination);
// Closes an own stream and delivers a spool file. False when the close or the delivery failed (raised).
bool rw_destination_close(rw_device_rec* device, rw_destination& destination);

// A temporary file for spooling; none (message 3 or 5 raised) when the destination is empty or it cannot be made.
File rw_spool_open(std::string_view destination, rw_temp_file& temporary);
// Delivers the temporary file to the destination, then deletes it whether or not that worked. False on failure.
bool rw_spool_finish(std::string_view destination, bool by_command, rw_temp_file& temporary);
// Copies the file's bytes unchanged (copy), or runs the destination with the file as one quoted argument.
bool rw_spool_deliver(std::string_view destination, std::string_view file, bool copy);

// Removes an output file, but never a device or a port that was named as the output.
void rw_remove_output(std::string_view path);

// Writes every byte; false when the write falls short.
bool rw_write_all(std::FILE* stream, std::string_view bytes);

}  // namespace kov
