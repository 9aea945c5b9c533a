#include "runtime/qz/stream.h"

#include <algorithm>
#include <cerrno>

#include "runtime/bytes.h"

namespace kov {
namespace {

int fail(KFILE& stream, int error) {
    if (stream.error == 0) stream.error = error;
    return -1;
}

uint32_t read_number(KFILE& stream, int size) {
    unsigned char bytes[sizeof(uint32_t)];
    if (qz_read(stream, bytes, size) != size) return 0;
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) value = value << 8 | bytes[i];
    return value;
}

int write_number(KFILE& stream, void (*append)(std::string&, uint32_t), uint32_t value) {
    std::string bytes;
    append(bytes, value);
    return qz_write(stream, bytes);
}

}  // namespace

int qz_close(Stream stream, bool discard) {
    if (!stream) return -1;
    const bool failed = stream->error != 0;
    return stream->driver->close(discard || failed) && !failed ? 0 : -1;
}

int64_t qz_size(KFILE& stream) { return stream.error ? -1 : stream.driver->size(); }

int64_t qz_seek(KFILE& stream, int64_t offset, Whence whence) {
    if (stream.error) return -1;
    if (whence == Whence::current) offset += stream.position;
    if (whence == Whence::end) offset += stream.driver->size();
    if (offset < 0) return fail(stream, EINVAL);
    stream.at_end = false;
    return stream.position = offset;
}

int qz_read(KFILE& stream, void* buffer, int size) {
    if (stream.error || size <= 0) return fail(stream, EINVAL);
    const int64_t count = stream.driver->read(stream.position, buffer, static_cast<size_t>(size));
    if (count < 0) return fail(stream, EIO);
    stream.position += count;
    if (count < size) stream.at_end = true;
    return static_cast<int>(count);
}

std::optional<std::string> qz_read_alloc(KFILE& stream, int64_t size) {
    if (stream.error || size < 0 || size > INT32_MAX) return std::nullopt;
    if (size == 0) return std::string();
    if (size > 0 && size > stream.driver->size() - stream.position) {
        stream.at_end = true;
        return std::nullopt;
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    if (qz_read(stream, bytes.data(), static_cast<int>(size)) != size) return std::nullopt;
    return bytes;
}

std::optional<std::string> qz_contents(KFILE& stream) {
    qz_seek(stream, 0);
    return qz_read_alloc(stream, qz_size(stream));
}

int qz_read_byte(KFILE& stream) {
    unsigned char byte = 0;
    return qz_read(stream, &byte, 1) == 1 ? byte : -1;
}

int qz_read_u16be(KFILE& stream) { return static_cast<int>(read_number(stream, sizeof(uint16_t))); }
int qz_read_i16be(KFILE& stream) { return static_cast<int16_t>(read_number(stream, sizeof(int16_t))); }
uint32_t qz_read_u32be(KFILE& stream) { return read_number(stream, sizeof(uint32_t)); }

int qz_write(KFILE& stream, std::string_view bytes) {
    if (stream.error || !stream.writable) return fail(stream, EINVAL);
    if (!bytes.empty() && !stream.driver->write(stream.position, bytes)) return fail(stream, EIO);
    stream.position += std::ssize(bytes);
    return 0;
}

int qz_write_byte(KFILE& stream, int value) { return write_number(stream, append_u8, static_cast<uint32_t>(value)); }
int qz_write_u16be(KFILE& stream, int value) { return write_number(stream, append_u16, static_cast<uint32_t>(value)); }
int qz_write_u32be(KFILE& stream, uint32_t value) { return write_number(stream, append_u32, value); }
int qz_fill(KFILE& stream, size_t count, int value) {
    return qz_write(stream, std::string(count, static_cast<char>(value)));
}

int qz_truncate(KFILE& stream, int64_t size) {
    if (stream.error || !stream.writable || size < 0) return fail(stream, EINVAL);
    return stream.driver->truncate(size) ? 0 : fail(stream, EIO);
}

int qz_flush(KFILE& stream) { return stream.error == 0 && stream.driver->flush() ? 0 : fail(stream, EIO); }

}  // namespace kov
