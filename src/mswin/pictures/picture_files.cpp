#include "mswin/pictures/picture_files.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include <kov/system.h>

#include "kovjpeg/kovjpeg.h"
#include "mswin/gdi/handles.h"
#include "runtime/file_name.h"
#include "runtime/files.h"
#include "runtime/os.h"
#include "runtime/qz/libraries.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr int most_tiff_colors = 256;

struct PictureLibrary {
    void* module = nullptr;
    decltype(&ReadFileIntoDIB) read = nullptr;
    decltype(&ReduceDIB) reduce = nullptr;
};
PictureLibrary picture_library;

void free_global(void* block) {
    const HGLOBAL handle = GlobalHandle(block);
    GlobalUnlock(handle);
    GlobalFree(handle);
}
using GlobalBlock = std::unique_ptr<void, HandleDeleter<free_global>>;

std::optional<Dib> unpack(const GlobalBlock& block) {
    if (!block) return std::nullopt;
    return read_packed_dib({static_cast<const char*>(block.get()), GlobalSize(GlobalHandle(block.get()))});
}

// The library reads only files.
std::optional<DecodedPicture> mw_load_tiff(std::string_view file) {
    if (!picture_library.module || !(file.starts_with("II") || file.starts_with("MM"))) return std::nullopt;
    const std::optional<std::string> path = create_temporary_file();
    if (!path) return std::nullopt;
    const ScopeExit remove([&path] { remove_file(*path); });
    if (!replace_file(*path, file)) return std::nullopt;

    const GlobalBlock block(picture_library.read(path->c_str()));
    std::optional<Dib> dib = unpack(block);
    if (dib && dib->colors.empty()) {
        const GlobalBlock reduced(picture_library.reduce(block.get(), most_tiff_colors, 1));
        if (reduced) dib = unpack(reduced);
    }
    return still_picture(std::move(dib));
}

struct Loader {
    std::string_view key;
    std::string_view long_extension;
    std::optional<DecodedPicture> (*load)(std::string_view file);
};

constexpr Loader picture_loader_table[] = {{"bmp", "bmp", mw_load_bmp},
                                           {"gif", "gif", mw_load_gif},
                                           {"png", "png", mw_load_png},
                                           {"jpg", "jpeg", mw_load_jpeg},
                                           {"tif", "tiff", mw_load_tiff}};

std::vector<Loader> loaders_for(std::string_view extension) {
    std::vector<Loader> loaders(std::begin(picture_loader_table), std::end(picture_loader_table));
    std::ranges::stable_partition(loaders, [extension](const Loader& loader) {
        return equals_caseless(extension, loader.key) || equals_caseless(extension, loader.long_extension);
    });
    return loaders;
}

using Source = std::optional<std::string> (*)(const std::string& name);

std::optional<std::string> read_named_file(const std::string& name) {
    return file_exists(name) ? read_file(name) : std::nullopt;
}

std::optional<std::string> read_along_path(const std::string& name) {
    const char* path = sm_fi_path(name.c_str());
    return path ? read_file(path) : std::nullopt;
}

std::optional<DecodedPicture> load_with(const std::vector<Loader>& loaders, const std::string& name,
                                        std::initializer_list<Source> sources) {
    for (const Source source : sources) {
        const std::optional<std::string> file = source(name);
        if (!file) continue;
        for (const Loader& loader : loaders) {
            if (std::optional<DecodedPicture> picture = loader.load(*file)) return picture;
        }
    }
    return std::nullopt;
}

std::optional<DecodedPicture> load_from(const std::string& name, std::initializer_list<Source> sources) {
    const std::string_view extension = extension_of(name);
    std::optional<DecodedPicture> picture = load_with(loaders_for(extension), name, sources);
    for (const Loader& loader : picture_loader_table) {
        if (picture || !extension.empty()) break;
        picture = load_with({loader}, name + "." + std::string(loader.key), sources);
    }
    return picture;
}

}  // namespace

std::optional<std::string> read_picture_from_library(const std::string& name) {
    const Stream member = lib_find_member(name, FileKind::binary);
    return member ? qz_contents(*member) : std::nullopt;
}

std::optional<std::string> read_picture_from_path(const std::string& name) {
    std::optional<std::string> file = read_along_path(name);
    return file ? file : read_named_file(name);
}

std::optional<DecodedPicture> mw_picture_load_file(std::string_view name) {
    const std::string file_name(name);
    std::optional<DecodedPicture> picture = load_from(file_name, {read_picture_from_library});
    return picture ? std::move(picture) : load_from(file_name, {read_named_file, read_along_path});
}

void mw_picture_library_open() {
    mw_picture_library_close();
    PictureLibrary& library = picture_library;
    library.module = os::load_module("kovjpeg.dll");
    if (!library.module) return;
    library.read = reinterpret_cast<decltype(library.read)>(os::module_entry(library.module, "ReadFileIntoDIB"));
    library.reduce = reinterpret_cast<decltype(library.reduce)>(os::module_entry(library.module, "ReduceDIB"));
    if (!library.read || !library.reduce) mw_picture_library_close();
}

void mw_picture_library_close() {
    if (picture_library.module) os::unload_module(picture_library.module);
    picture_library = {};
}

}  // namespace kov
