#include "runtime/qz/search.h"

#include "runtime/boundary.h"
#include "runtime/file_name.h"
#include "runtime/files.h"
#include "runtime/memory.h"
#include "runtime/qz/libraries.h"
#include "runtime/qz/memory_images.h"
#include "runtime/setup/setup.h"
#include "runtime/text.h"

namespace kov {
namespace {

std::string_view default_extension(FileKind kind) {
    switch (kind) {
        case FileKind::screen:
        case FileKind::splitter_screen: return string_option(SO_FEXTENSION);
        case FileKind::report: return string_option(SO_REXTENSION);
        case FileKind::setup:
        case FileKind::video:
        case FileKind::keys:
        case FileKind::messages:
        case FileKind::color_map: return "bin";
        default: return {};
    }
}

// The empty directory stands for the name as given.
std::vector<std::string> search_directories(std::string_view name) {
    std::vector<std::string> directories{""};
    if (is_absolute_path(expand_path(name))) return directories;
    directories.insert(directories.end(), qz_startup_path().begin(), qz_startup_path().end());
    for (const std::string_view directory : list_items(string_option(SO_PATH))) directories.emplace_back(directory);
    directories.push_back(cfg_config_directory());
    return directories;
}

}  // namespace

std::vector<std::string> qz_candidate_names(std::string_view name, FileKind kind) {
    if (name.empty()) return {};
    std::vector<std::string> names{with_default_extension(name, default_extension(kind))};
    if (names.front() != name) names.emplace_back(name);
    return names;
}

std::vector<std::string>& qz_startup_path() { return immortal<std::vector<std::string>, struct StartupPath>(); }

Stream qz_search_path_open(std::string_view name, FileKind kind) {
    const std::vector<std::string> names = qz_candidate_names(name, kind);
    Stream of_another_kind;
    for (const std::string& directory : search_directories(name)) {
        for (const std::string& candidate : names) {
            Stream stream = qz_disk_open(join_path(directory, candidate), DiskAccess::read);
            if (!stream) continue;
            stream->found_name = candidate;
            if (kind == FileKind::any || qz_kind_matches(qz_kind_of(*stream), kind)) return stream;
            if (!of_another_kind && kind != FileKind::kpl) of_another_kind = std::move(stream);
        }
    }
    return of_another_kind;
}

Stream qz_find_open(std::string_view name, FileKind kind) {
    for (const std::string& candidate : qz_candidate_names(name, kind)) {
        Stream image = qz_mem_open_hooked(candidate);
        if (image && qz_kind_matches(qz_kind_of(*image), kind)) return image;
    }
    if (Stream member = lib_find_member(name, kind)) return member;
    return qz_search_path_open(name, kind);
}

}  // namespace kov

const char* sm_fi_path(const char* name) try {
    using namespace kov;
    const Stream stream = qz_search_path_open(text_view(name), FileKind::any);
    if (!stream) return nullptr;
    return (immortal<std::string, struct FoundPath>() = absolute_path(stream->full_name)).c_str();
}
KOV_BOUNDARY({})
