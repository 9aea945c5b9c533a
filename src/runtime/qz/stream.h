// Byte streams over disk files, memory and library members. The first error sticks to a stream: every later
// operation fails, so a reader or writer may check qz_error once at the end.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kov {

// What a kind of stream supplies.
class StreamDriver {
public:
    virtual ~StreamDriver() = default;
    // The number of bytes read, fewer only at the end; -1 on failure.
    virtual int64_t read(int64_t position, void* buffer, size_t size) = 0;
    virtual bool write(int64_t position, std::string_view bytes) = 0;
    virtual int64_t size() = 0;
    virtual bool truncate(int64_t size) = 0;
    virtual bool flush() { return true; }
    // Makes what was written final, or with `discard` takes it back.
    virtual bool close(bool /*discard*/) { return true; }
};

struct KFILE {
    std::unique_ptr<StreamDriver> driver;
    std::string full_name;   // the disk path, or the name of the member or image
    std::string found_name;  // the name, with any default extension, that the search succeeded with
    bool writable = false;
    int64_t position = 0;
    bool at_end = false;
    int error = 0;  // an errno value
};

// Dropping a stream closes it; a library member or a replacing file is then left as it was. Writers call qz_close.
using Stream = std::unique_ptr<KFILE>;

enum class DiskAccess {
    read,
    write,  // creates or truncates; discarded, it removes the file only where it made it
    // As write, but the old file stays until qz_close succeeds. Through a link, the file it leads to is replaced (or
    // made) and the link stays. A device or port and a file of more than one name, also behind a link, are written
    // themselves, at qz_close.
    replace,
};

// Null on failure.
Stream qz_disk_open(std::string_view path, DiskAccess access);
// A growable stream that owns its bytes, positioned at the start.
Stream qz_mem_create(std::string contents = {});
// Reads bytes that must outlive the stream.
Stream qz_mem_open_image(std::string_view image);
// 0, or -1 when the stream was in error or its last bytes cannot be written. `discard` removes what was written.
int qz_close(Stream stream, bool discard = false);

inline int qz_error(const KFILE& stream) { return stream.error; }
inline bool qz_at_end(const KFILE& stream) { return stream.at_end; }
inline int64_t qz_tell(const KFILE& stream) { return stream.position; }
int64_t qz_size(KFILE& stream);

enum class Whence { start, current, end };
// The new position, or -1.
int64_t qz_seek(KFILE& stream, int64_t offset, Whence whence = Whence::start);

// The number of bytes read; -1 on a stream in error, or when `size` is not positive (which puts it in error). A short
// read sets the end flag.
int qz_read(KFILE& stream, void* buffer, int size);
// Exactly the next `size` bytes, or nothing. Memory grows only with the bytes that are really there.
std::optional<std::string> qz_read_alloc(KFILE& stream, int64_t size);
// Everything from the start of the stream, leaving the position at its end.
std::optional<std::string> qz_contents(KFILE& stream);
// -1 at the end.
int qz_read_byte(KFILE& stream);
// Big-endian numbers; 0 at the end.
int qz_read_u16be(KFILE& stream);
int qz_read_i16be(KFILE& stream);
uint32_t qz_read_u32be(KFILE& stream);

// Each answers 0 or -1.
int qz_write(KFILE& stream, std::string_view bytes);
int qz_write_byte(KFILE& stream, int value);
int qz_write_u16be(KFILE& stream, int value);
int qz_write_u32be(KFILE& stream, uint32_t value);
int qz_fill(KFILE& stream, size_t count, int value);
int qz_truncate(KFILE& stream, int64_t size);
int qz_flush(KFILE& stream);

}  // namespace kov
