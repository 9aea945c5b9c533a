#include "mswin/clipboard/data_object.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "mswin/boundary.h"
#include "mswin/com_object.h"

namespace kov {
namespace {

class KovDataObject final : public ComObject<IDataObject, IID_IDataObject> {
public:
    explicit KovDataObject(std::vector<ClipboardEntry> entries) : entries_(std::move(entries)) {}

    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override try {
        const ClipboardEntry* const entry = find(*format);
        if (!entry) return DV_E_FORMATETC;
        const HGLOBAL block = GlobalAlloc(GHND, entry->bytes.size());
        void* const bytes = block ? GlobalLock(block) : nullptr;
        if (!bytes) {
            if (block) GlobalFree(block);
            return E_OUTOFMEMORY;
        }
        std::memcpy(bytes, entry->bytes.data(), entry->bytes.size());
        GlobalUnlock(block);
        *medium = {};
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        return S_OK;
    }
    KOV_QUIET_BOUNDARY(E_OUTOFMEMORY)
    STDMETHODIMP QueryGetData(FORMATETC* format) override try { return find(*format) ? S_OK : S_FALSE; }
    KOV_QUIET_BOUNDARY(E_OUTOFMEMORY)

    STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** result) override {
        *result = nullptr;
        if (direction != DATADIR_GET) return S_FALSE;
        return mw_within_boundary(
            [&] {
                std::vector<FORMATETC> formats;
                for (const ClipboardEntry& entry : entries_) formats.push_back(global_memory_format(entry.format));
                return SHCreateStdEnumFmtEtc(static_cast<UINT>(formats.size()), formats.data(), result);
            },
            E_OUTOFMEMORY);
    }

    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return DATA_S_SAMEFORMATETC; }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_FAIL; }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_NOCONNECTION; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    const ClipboardEntry* find(const FORMATETC& format) const {
        if (format.dwAspect != DVASPECT_CONTENT || (format.tymed & TYMED_HGLOBAL) == 0) return nullptr;
        const auto found = std::ranges::find(entries_, format.cfFormat, &ClipboardEntry::format);
        return found != entries_.end() ? &*found : nullptr;
    }

    std::vector<ClipboardEntry> entries_;
};

}  // namespace

DataObjectPointer make_data_object(std::vector<ClipboardEntry> entries) {
    return DataObjectPointer(new KovDataObject(std::move(entries)));
}

}  // namespace kov
