#include "runtime/qz/libraries.h"

#include <algorithm>
#include <vector>

#include "runtime/boundary.h"
#include "runtime/file_name.h"
#include "runtime/memory.h"
#include "runtime/messages.h"
#include "runtime/qz/library_file.h"
#include "runtime/qz/memory_stream.h"
#include "runtime/qz/search.h"
#include "runtime/text.h"

namespace kov {

class Library {
public:
    int number = 0;
    std::string path;
    bool writable = false;
    // Shared with the streams of members being written, which may outlive the library's closing.
    std::shared_ptr<LibraryFile> file;
};

namespace {

enum class Purpose { read, write, system };

// In search order.
using Libraries = std::vector<std::unique_ptr<Library>>;
Libraries& libraries() { return immortal<Libraries>(); }

int tell_source_control(kov_source_control_request request, const std::string& library, const std::string& member) {
    return lib_source_control ? lib_source_control(request, {library.c_str(), member.c_str()}) : 0;
}

// Holds the member's check-out from its opening to its closing.
class MemberWriter final : public MemoryDriver {
public:
    MemberWriter(std::shared_ptr<LibraryFile> library, std::string path, std::string_view name)
        : library_(std::move(library)), path_(std::move(path)), name_(name) {}
    ~MemberWriter() override {
        if (!closed_) tell_source_control(LIB_CANCEL_CHECK_OUT, path_, name_);
    }

    bool close(bool discard) override {
        closed_ = true;
        bool stored = false;
        if (!discard) {
            const FileKind kind = qz_kind_of(*qz_mem_open_image(contents_));
            stored = library_->store({name_, kind, std::move(contents_)});
        }
        tell_source_control(stored ? LIB_CHECK_IN : LIB_CANCEL_CHECK_OUT, path_, name_);
        return stored || discard;
    }

private:
    std::shared_ptr<LibraryFile> library_;
    std::string path_;
    std::string name_;
    bool closed_ = false;
};

int lowest_free_number() {
    int number = 0;
    while (lib_find_by_number(number)) ++number;
    return number;
}

Library* find_by_path(std::string_view path) {
    const auto found = std::ranges::find_if(
        libraries(), [&](const auto& library) { return rt_name_compare(library->path, path) == 0; });
    return found == libraries().end() ? nullptr : found->get();
}

int open_library(std::string_view name, Purpose purpose) {
    const Stream found = qz_search_path_open(name, FileKind::library);
    if (!found) return LIB_ERR_NOT_FOUND;
    const std::string path = absolute_path(found->full_name);
    const bool writable = purpose == Purpose::write;
    Library* library = find_by_path(path);
    if (library && (library->writable || !writable)) return library->number;

    File file = rt_fopen(path, writable ? OpenMode::update : OpenMode::read);
    if (!file) return LIB_ERR_IO;
    std::shared_ptr<LibraryFile> contents = LibraryFile::open(std::move(file));
    if (!contents) return LIB_ERR_DAMAGED;

    if (!library) {
        const int number = lowest_free_number();
        const auto place = purpose == Purpose::system ? libraries().end() : libraries().begin();
        library = libraries().insert(place, std::make_unique<Library>())->get();
        library->number = number;
        library->path = path;
    }
    library->writable = writable;
    library->file = std::move(contents);
    return library->number;
}

int open_or_report(const char* name, Purpose purpose) {
    const int result = open_library(text_view(name), purpose);
    if (result < 0) report(Report::last_resort, format_text("Error: library %s could not be opened.", name));
    return result;
}

}  // namespace

Library* lib_find_by_number(int number) {
    const auto found =
        std::ranges::find_if(libraries(), [&](const auto& library) { return library->number == number; });
    return found == libraries().end() ? nullptr : found->get();
}

bool lib_is_writable(const Library& library) { return library.writable; }

std::vector<std::string> lib_member_names(const Library& library, FileKind kind) {
    std::vector<std::string> names;
    for (const LibraryFile::Member& member : library.file->members()) {
        if (member.kind == kind) names.push_back(member.name);
    }
    return names;
}

Stream lib_member_read(Library& library, std::string_view name, FileKind kind) {
    for (const std::string& candidate : qz_candidate_names(name, kind)) {
        const LibraryFile::Member* const member = library.file->find(candidate, kind);
        if (!member) continue;
        std::optional<std::string> contents = library.file->read(*member);
        Stream stream =
            make_stream(std::make_unique<MemoryDriver>(contents ? std::move(*contents) : ""), candidate, false);
        if (!contents) stream->error = EIO;
        return stream;
    }
    return nullptr;
}

Stream lib_find_member(std::string_view name, FileKind kind) {
    for (const auto& library : libraries()) {
        if (Stream member = lib_member_read(*library, name, kind)) return member;
    }
    return nullptr;
}

Stream lib_member_open(Library& library, std::string_view name) {
    if (!library.writable || name.empty() || name.find('\0') != std::string_view::npos) return nullptr;
    if (tell_source_control(LIB_CHECK_OUT, library.path, std::string(name)) < 0) return nullptr;
    return make_stream(std::make_unique<MemberWriter>(library.file, library.path, name), name, true);
}

std::optional<std::string> lib_extract_to_temp(std::string_view name) {
    const Stream member = lib_find_member(name, FileKind::binary);
    if (!member) return std::nullopt;
    // Windows knows some kinds of file only by their extension.
    std::optional<NewFile> copy = open_temporary_file(extension_of(name));
    if (!copy) {
        report_message(SM_LIB_TEMP_CREATE);
        return std::nullopt;
    }
    const std::optional<std::string> contents = qz_contents(*member);
    const bool copied =
        contents && std::fwrite(contents->data(), 1, contents->size(), copy->file.get()) == contents->size();
    if (rt_fclose(std::move(copy->file)) == 0 && copied) return std::move(copy->path);
    remove_file(copy->path);
    report_message(SM_LIB_TEMP_COPY);
    return std::nullopt;
}

}  // namespace kov

using namespace kov;

int sm_l_open(const char* name) try { return open_or_report(name, Purpose::read); }
KOV_BOUNDARY(-1)
int sm_l_open_write(const char* name) try { return open_or_report(name, Purpose::write); }
KOV_BOUNDARY(-1)
int sm_l_open_syslib(const char* name) try { return open_or_report(name, Purpose::system); }
KOV_BOUNDARY(-1)

int sm_l_close(int library) try {
    const size_t closed = std::erase_if(libraries(), [&](const auto& open) { return open->number == library; });
    return closed > 0 ? 0 : LIB_ERR_NOT_OPEN;
}
KOV_BOUNDARY(-1)

void sm_l_close_all() try { libraries().clear(); }
KOV_BOUNDARY_VOID
