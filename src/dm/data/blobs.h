// BLOB declarations, through which a driver streams large values.
#pragma once

#include <string_view>

#include <kov/dm_driver.h>

namespace kov {

int dm_blob_statement(std::string_view text);
// Releases every BLOB of the current engine.
void dm_blob_release_all();

// The services of driver libraries, on the current engine's current BLOB.
int dm_blob_call_filter(int event);
int dm_blob_create_occurrence(int occurrence);
void* dm_blob_buffer(int mode, void* buffer);
int dm_blob_length(int mode, int length);
dm_blob_rec* dm_blob_current_rec();
dm_blob_occurrence_rec* dm_blob_current_occurrence_rec();
int dm_blob_select(int mode, char* name);
int dm_blob_occurrence(int mode, int occurrence);

}  // namespace kov
