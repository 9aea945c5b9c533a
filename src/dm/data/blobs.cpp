#include "dm/data/blobs.h"

#include <algorithm>
#include <memory>

#include "dm/data/binary_variables.h"
#include "dm/data/names.h"
#include "dm/driver_calls.h"
#include "dm/engine.h"
#include "dm/tokens.h"
#include "kpl/functions/registry.h"
#include "runtime/files.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr int most_files = 32767;

constexpr dm_keyword kind_words[] = {
    {"SINGLEFILE", DM_BLOB_SINGLE_FILE},
    {"FILES", DM_BLOB_FILES},
    {"BINARY", DM_BLOB_BINARY},
    {"FUNCTION", DM_BLOB_FUNCTION},
};

Chain<Blob> blobs() { return Chain<Blob>(dm_current_engine->blobs); }
Blob* current_blob() { return static_cast<Blob*>(dm_blob_current_rec()); }

Blob* blob_in_transfer() {
    Blob* blob = current_blob();
    return blob && blob->current_occurrence != 0 ? blob : nullptr;
}

void clear_transfer(Blob& blob) {
    blob.transfer_buffer = nullptr;
    blob.transfer_length = 0;
    blob.transfer_value = 0;
}

void select_blob(Blob* blob) {
    if (blob && blob != current_blob()) clear_transfer(*blob);
    dm_current_engine->current_blob = blob;
}

void release(Blob& blob) {
    Engine& engine = *dm_current_engine;
    if (engine.current_blob == &blob) engine.current_blob = nullptr;
    const ScopedValue current(engine.current_blob, &blob);

    while (!blob.created.empty()) {
        const int occurrence = blob.current_occurrence = blob.created.begin()->first;
        dm_blob_call_filter(DM_BLOB_OCCURRENCE_RELEASING);
        dm_call_driver(DM_OP_BLOB_RELEASE_OCCURRENCE);
        blob.created.erase(occurrence);
    }
    blob.current_occurrence = 0;
    dm_blob_call_filter(DM_BLOB_RELEASING);
    dm_call_driver(DM_OP_BLOB_RELEASE);
    blobs().take(blob);
}

int name_temporary_files(Blob& blob, int count) {
    blob.files_are_temporary = true;
    for (int i = 0; i < count; ++i) {
        const auto path = create_temporary_file();
        if (!path) return SM_NOFILE;
        blob.files.push_back(*path);
    }
    return 0;
}

int name_single_file(Blob& blob) {
    if (!blob.own_source.empty()) return 0;
    if (const int error = name_temporary_files(blob, 1)) return error;
    blob.source = blob.files.front().c_str();
    return 0;
}

int name_files(Blob& blob) {
    if (blob.occurrences > most_files) return DM_BAD_ARGS;
    if (blob.own_source.empty()) {
        if (const int error = name_temporary_files(blob, blob.occurrences)) return error;
    } else {
        for (int n = 1; n <= blob.occurrences; ++n) blob.files.push_back(blob.own_source + std::to_string(n));
    }
    for (const std::string& file : blob.files) blob.own_file_names.push_back(file.c_str());
    blob.file_names = blob.own_file_names.data();
    return 0;
}

int prepare_source(Blob& blob) {
    switch (blob.kind) {
        case DM_BLOB_SINGLE_FILE: return name_single_file(blob);
        case DM_BLOB_FILES: return name_files(blob);
        case DM_BLOB_BINARY: return dm_bin_max_occur(blob.source) >= blob.occurrences ? 0 : DM_BAD_ARGS;
        default: return blob.source ? 0 : DM_BAD_ARGS;
    }
}

int set_up(Blob& blob) {
    if (const int error = prepare_source(blob)) return error;
    if (const int error = dm_call_driver(DM_OP_BLOB_DECLARE)) return error;
    if (!blob.filter && blob.kind == DM_BLOB_FUNCTION) blob.filter = kpl_find_int_function(blob.own_source);
    return blob.filter ? 0 : DM_BAD_ARGS;
}

// "name[occurrences] FROM kind source"
int read_declaration(std::string_view& cursor) {
    const auto written = dm_scan_reference(cursor);
    if (!written || written->name.empty() || written->has_substring()) return DM_BAD_ARGS;
    while (dm_token_is(cursor, "FROM") || dm_token_is(cursor, "TO")) continue;
    const auto kind = dm_token_keyword(cursor, kind_words);
    if (!kind) return DM_BAD_ARGS;

    const std::string_view source = cursor.substr(0, cursor.find(','));
    cursor.remove_prefix(source.size());
    return dm_blob_declare(written->name, *kind, trim(source), written->occurrence());
}

}  // namespace

Blob::Blob(std::string_view blob_name, int blob_kind, std::string_view source_text, int count)
    : dm_blob_rec{}, own_name(blob_name), own_source(source_text) {
    name = own_name.c_str();
    kind = blob_kind;
    source = own_source.empty() ? nullptr : own_source.c_str();
    occurrences = std::max(count, 1);
}

Blob::~Blob() {
    if (!files_are_temporary) return;
    for (const std::string& file : files) remove_file(file);
}

Blob* dm_blob_find(std::string_view name) {
    if (!dm_current_engine) return nullptr;
    for (Blob& blob : blobs()) {
        if (blob.own_name == name) return &blob;
    }
    return nullptr;
}

int dm_blob_declare(std::string_view name, int kind, std::string_view source, int occurrences) {
    auto declared = std::make_unique<Blob>(name, kind, source, occurrences);
    if (Blob* old = dm_blob_find(name)) release(*old);
    Blob& blob = blobs().push_front(std::move(declared));

    select_blob(&blob);
    const ScopeExit deselect([] { select_blob(nullptr); });
    const int error = set_up(blob);
    if (error != 0) release(blob);
    return error != 0 ? error : dm_blob_call_filter(DM_BLOB_DECLARED);
}

bool dm_blob_make_current(Blob& blob, int occurrence) {
    select_blob(&blob);
    return dm_blob_create_occurrence(occurrence) == 0 && dm_blob_occurrence(DM_BLOB_SET, occurrence) == occurrence;
}

int dm_blob_statement(std::string_view text) {
    if (!dm_current_engine || dm_current_engine->blob_area_size == 0) return -1;
    if (trim(text).empty()) {
        dm_blob_release_all();
        return 0;
    }
    do {
        if (const int error = read_declaration(text)) return error;
    } while (dm_token_char(text, ','));
    return 0;
}

void dm_blob_release_all() {
    while (dm_current_engine && !blobs().empty()) release(blobs().front());
}

int dm_blob_call_filter(int event) {
    const Blob* blob = current_blob();
    return blob && blob->filter ? blob->filter(event) : DM_BLOB_FAILED;
}

int dm_blob_create_occurrence(int occurrence) {
    Blob* blob = current_blob();
    if (!blob || occurrence < 1 || occurrence > blob->occurrences) return DM_BAD_ARGS;
    if (blob->created.contains(occurrence)) return 0;

    OwnedBlock<void> area(mem_alloc_zeroed(static_cast<std::size_t>(dm_current_engine->blob_area_size)));
    if (!area) return SM_MALLOC;
    blob->created[occurrence] = {{nullptr, area.get()}, std::move(area)};

    const ScopedValue current(blob->current_occurrence, occurrence);
    const int error = dm_call_driver(DM_OP_BLOB_CREATE_OCCURRENCE);
    if (error == 0) dm_blob_call_filter(DM_BLOB_OCCURRENCE_CREATED);
    return error;
}

void* dm_blob_buffer(int mode, void* buffer) {
    Blob* blob = blob_in_transfer();
    if (!blob || (mode != DM_BLOB_GET && mode != DM_BLOB_SET)) return nullptr;
    if (mode == DM_BLOB_SET) blob->transfer_buffer = buffer;
    return blob->transfer_buffer;
}

int dm_blob_length(int mode, int length) {
    Blob* blob = blob_in_transfer();
    if (!blob || (mode != DM_BLOB_GET && mode != DM_BLOB_SET)) return 0;
    if (mode == DM_BLOB_SET) blob->transfer_length = length;
    return blob->transfer_length;
}

dm_blob_rec* dm_blob_current_rec() { return dm_current_engine ? dm_current_engine->current_blob : nullptr; }

dm_blob_occurrence_rec* dm_blob_current_occurrence_rec() {
    Blob* blob = current_blob();
    if (!blob) return nullptr;
    const auto found = blob->created.find(blob->current_occurrence);
    return found == blob->created.end() ? nullptr : &found->second;
}

int dm_blob_select(int mode, char* name) {
    if (mode == DM_BLOB_GET && name) {
        const Blob* blob = current_blob();
        return static_cast<int>(copy_text({name, dm_max_name_length + 1}, blob ? blob->name : ""));
    }
    const std::string_view wanted = text_view(name);
    Blob* blob = dm_blob_find(wanted);
    if (mode != DM_BLOB_SET || !dm_current_engine || (!blob && !wanted.empty())) return -1;
    select_blob(blob);
    return static_cast<int>(wanted.size());
}

int dm_blob_occurrence(int mode, int occurrence) {
    Blob* blob = current_blob();
    if (blob && mode == DM_BLOB_GET) return blob->current_occurrence;
    if (!blob || mode != DM_BLOB_SET || !blob->created.contains(occurrence)) return 0;
    if (occurrence != blob->current_occurrence) clear_transfer(*blob);
    return blob->current_occurrence = occurrence;
}

}  // namespace kov
