#include "kpl/files/handles.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include <kov/fio.h>

#include "kpl/files/last_error.h"
#include "runtime/boundary.h"
#include "runtime/files.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr int handle_count = 64;
constexpr int max_line_length = 255;

constexpr std::pair<std::string_view, OpenMode> open_modes[] = {
    {"r", OpenMode::read_text}, {"rb", OpenMode::read},           {"w", OpenMode::write_text},
    {"wb", OpenMode::write},    {"a", OpenMode::append_text},     {"ab", OpenMode::append},
    {"r+b", OpenMode::update},  {"w+b", OpenMode::create_update}, {"a+b", OpenMode::append_update},
};

enum class Direction { none, reading, writing };

struct Slot {
    // Standard I/O needs a seek between a read and a write, of which a KPL program knows nothing.
    std::FILE* turned(Direction wanted) {
        if (direction != Direction::none && direction != wanted) rt_fseek(file.get(), 0, SEEK_CUR);
        direction = wanted;
        std::clearerr(file.get());
        return file.get();
    }

    File file;
    Direction direction = Direction::none;
};

std::array<Slot, handle_count>& slots() { return immortal<std::array<Slot, handle_count>>(); }

// Records whether the handle is good.
Slot* find_slot(int handle) {
    const bool in_range = handle >= 0 && handle < handle_count;
    Slot* const slot = in_range ? &slots()[static_cast<std::size_t>(handle)] : nullptr;
    return fio_record(!slot ? KOV_FIO_BAD_HANDLE : !slot->file ? KOV_FIO_NOT_OPEN : 0) == 0 ? slot : nullptr;
}

int record_success(bool succeeded) { return fio_record(succeeded ? 0 : KOV_FIO_IO_ERROR); }
int record_failed_read(std::FILE* file) {
    return fio_record(std::ferror(file) ? KOV_FIO_IO_ERROR : KOV_FIO_END_OF_FILE);
}

std::string read_line(std::FILE* file, std::size_t limit) {
    std::string line;
    int c = std::getc(file);
    for (; c != EOF && c != '\n' && line.size() < limit; c = std::getc(file)) line += static_cast<char>(c);
    if (c == EOF && (line.empty() || std::ferror(file))) {
        record_failed_read(file);
        return {};
    }
    if (c != EOF && c != '\n') {
        std::ungetc(c, file);
        fio_record(KOV_FIO_LINE_CUT);
    }
    return line;
}

}  // namespace

void fio_close_all() {
    for (Slot& slot : slots()) {
        if (slot.file) rt_fclose(std::move(slot.file));
        slot = {};
    }
    fio_record(0);
}

}  // namespace kov

using namespace kov;

int sm_fio_open(const char* file_name, const char* mode) try {
    const auto* known = std::ranges::find(open_modes, text_view(mode), &std::pair<std::string_view, OpenMode>::first);
    if (known == std::end(open_modes)) return fio_record(KOV_FIO_BAD_MODE);
    const auto slot = std::ranges::find_if(slots(), [](const Slot& candidate) { return !candidate.file; });
    if (slot == slots().end()) return fio_record(KOV_FIO_NO_HANDLES);

    *slot = {rt_fopen(text_view(file_name), known->second)};
    if (!slot->file) return fio_record(KOV_FIO_CANNOT_OPEN);
    fio_record(0);
    return static_cast<int>(slot - slots().begin());
}
KOV_BOUNDARY(-1)

int sm_fio_close(int handle) try {
    Slot* const slot = find_slot(handle);
    return slot ? record_success(rt_fclose(std::move(slot->file)) == 0) : fio_last_error;
}
KOV_BOUNDARY(-1)

int sm_fio_puts(const char* text, int handle) try {
    Slot* const slot = find_slot(handle);
    if (!slot) return fio_last_error;
    std::FILE* const file = slot->turned(Direction::writing);
    return record_success(std::fputs(text ? text : "", file) != EOF && std::putc('\n', file) != EOF);
}
KOV_BOUNDARY(-1)

int sm_fio_putc(int character, int handle) try {
    Slot* const slot = find_slot(handle);
    return slot ? record_success(std::putc(character, slot->turned(Direction::writing)) != EOF) : fio_last_error;
}
KOV_BOUNDARY(-1)

char* sm_fio_gets(int handle, int length) try {
    static std::array<char, max_line_length + 1> line;
    const auto limit = static_cast<std::size_t>(length >= 1 && length <= max_line_length ? length : max_line_length);
    Slot* const slot = find_slot(handle);
    copy_text(line, slot ? read_line(slot->turned(Direction::reading), limit) : "");
    return line.data();
}
KOV_BOUNDARY({})

int sm_fio_getc(int handle) try {
    Slot* const slot = find_slot(handle);
    if (!slot) return fio_last_error;
    const int c = std::getc(slot->turned(Direction::reading));
    return c != EOF ? c : record_failed_read(slot->file.get());
}
KOV_BOUNDARY(-1)

int sm_fio_rewind(int handle) try {
    Slot* const slot = find_slot(handle);
    return slot ? record_success(rt_fseek(slot->file.get(), 0, SEEK_SET) == 0) : fio_last_error;
}
KOV_BOUNDARY(-1)

int sm_fio_error() try { return fio_last_error; }
KOV_BOUNDARY(-1)

int sm_fio_error_set(int code) try { return std::exchange(fio_last_error, code); }
KOV_BOUNDARY(-1)

FILE* sm_fio_handle(int handle) try {
    Slot* const slot = find_slot(handle);
    return slot ? slot->file.get() : nullptr;
}
KOV_BOUNDARY({})
