#pragma once

#include <windows.h>

#include <objidl.h>

#include <memory>
#include <string>
#include <vector>

namespace kov {

struct ComReleaser {
    void operator()(IUnknown* object) const { object->Release(); }
};
using DataObjectPointer = std::unique_ptr<IDataObject, ComReleaser>;

struct ClipboardEntry {
    CLIPFORMAT format;
    std::string bytes;  // with whatever terminators the format has
};

// The whole contents, in global memory.
constexpr FORMATETC global_memory_format(CLIPFORMAT format) {
    return {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// A data object that offers the entries, for the clipboard and for dragging.
DataObjectPointer make_data_object(std::vector<ClipboardEntry> entries);

}  // namespace kov
