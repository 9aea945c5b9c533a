// BLOB declarations, through which a driver streams large values.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <kov/dm_data.h>

#include "runtime/memory.h"

namespace kov {

struct Blob : dm_blob_rec {
    struct Occurrence : dm_blob_occurrence_rec {
        OwnedBlock<void> own_driver_area;
    };

    Blob(std::string_view name, int kind, std::string_view source, int occurrences);
    Blob(const Blob&) = delete;
    Blob& operator=(const Blob&) = delete;
    ~Blob();

    const std::string own_name;
    std::string own_source;
    std::vector<std::string> files;
    std::vector<const char*> own_file_names;
    bool files_are_temporary = false;
    std::map<int, Occurrence> created;

    std::string field_name;  // see dm_blob_set_mlt
};

// These work on the current engine.
Blob* dm_blob_find(std::string_view name);
// Replaces any BLOB of that name. 0, a message number or the filter's answer.
int dm_blob_declare(std::string_view name, int kind, std::string_view source, int occurrences);
// Makes the BLOB and its occurrence, which is created if need be, the current ones.
bool dm_blob_make_current(Blob& blob, int occurrence);
int dm_blob_statement(std::string_view text);
void dm_blob_release_all();

// The services of driver libraries, on the current engine's current BLOB.
int dm_blob_call_filter(int event);
int dm_blob_create_occurrence(int occurrence);
void* dm_blob_buffer(int mode, void* buffer);
int dm_blob_length(int mode, int length);
dm_blob_rec* dm_blob_current_rec();
dm_blob_occurrence_rec* dm_blob_current_occurrence_rec();
// DM_BLOB_GET needs room for 32 characters.
int dm_blob_select(int mode, char* name);
int dm_blob_occurrence(int mode, int occurrence);

}  // namespace kov
