#include "com/activex/property_bag_win32.h"

#include <oleauto.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "com/engine/records_win32.h"
#include "objects/field.h"
#include "objects/item_list.h"
#include "objects/presentation.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::size_t max_written_name = 32;
// A control's own bookkeeping, which is not stored with the widget; any part of it counts.
constexpr std::string_view unwritten_names = "_ExtentX\n_ExtentY\n_StockProps\n_Version";

constexpr PxSetting stored_settings[] = {PxSetting::activex_properties, PxSetting::activex_more_properties,
                                         PxSetting::activex_last_properties};

std::string ansi_of(LPCOLESTR text) { return text ? com_ansi_of(text, std::wcslen(text)) : std::string(); }

// The value of an entry as a BSTR VARIANT, changed to the wanted type.
HRESULT text_as(const std::string& text, VARTYPE wanted, VARIANT& value) {
    VARIANT source;
    source.vt = VT_BSTR;
    source.bstrVal = com_new_bstr(text);
    VariantInit(&value);
    const HRESULT changed =
        wanted == VT_BSTR ? VariantCopy(&value, &source) : VariantChangeType(&value, &source, 0, wanted);
    VariantClear(&source);
    return SUCCEEDED(changed) ? S_OK : E_FAIL;
}

AxValueType type_of_variant(VARTYPE type, bool& storable) {
    storable = true;
    switch (type) {
        case VT_I2:
        case VT_I4:
        case VT_I1:
        case VT_UI1:
        case VT_UI2:
        case VT_UI4:
        case VT_I8:
        case VT_UI8:
        case VT_INT:
        case VT_UINT: return AxValueType::integer;
        case VT_DATE: return AxValueType::date;
        case VT_BOOL: return AxValueType::boolean;
        case VT_DISPATCH:
        case VT_UNKNOWN:
        case VT_SAFEARRAY:
        case VT_CARRAY:
        case VT_USERDEFINED: storable = false; return AxValueType::text;
        default: return (type & VT_ARRAY) ? (storable = false, AxValueType::text) : AxValueType::text;
    }
}

}  // namespace

KovPropertyBag* KovPropertyBag::make(const field_rec& widget) {
    auto* bag = new KovPropertyBag;
    for (const PxSetting setting : stored_settings) {
        const auto sub_code = static_cast<std::uint8_t>(setting);
        for (const item_rec& item : widget.items) {
            if (item.code != ItemCode::presentation || item.byte(0) != sub_code) continue;
            std::optional<AxPropertyItem> parsed = ax_property_parse_item(item.text(1));
            if (!parsed || parsed->value.empty()) continue;
            bag->entries_.push_back({std::move(*parsed)});
        }
    }
    std::ranges::stable_sort(bag->entries_, [](const Entry& a, const Entry& b) {
        return rt_compare_caseless(a.item.name, b.item.name) < 0;
    });
    return bag;
}

KovPropertyBag::Entry* KovPropertyBag::find(std::string_view name) {
    const auto found = std::ranges::lower_bound(
        entries_, name, [](std::string_view a, std::string_view b) { return rt_compare_caseless(a, b) < 0; },
        [](const Entry& entry) -> std::string_view { return entry.item.name; });
    return found != entries_.end() && equals_caseless(found->item.name, name) ? &*found : nullptr;
}

STDMETHODIMP KovPropertyBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*) try {
    if (!name || !value) return E_POINTER;
    Entry* entry = find(ansi_of(name));
    if (!entry) return E_INVALIDARG;
    const AxPropertyItem& item = entry->item;
    VARTYPE wanted = value->vt;
    if (wanted == VT_EMPTY) {
        wanted = item.type == AxValueType::integer   ? VARTYPE{VT_INT}
                 : item.type == AxValueType::boolean ? VARTYPE{VT_BOOL}
                                                     : VARTYPE{VT_BSTR};
    }
    VARIANT read;
    VariantInit(&read);
    HRESULT result = S_OK;
    if (item.type == AxValueType::date && (wanted == VT_R8 || wanted == VT_DATE)) {
        const Bstr text(item.value);
        DATE date = 0;
        result = VarDateFromStr(text.text, LOCALE_USER_DEFAULT, 0, &date);
        read.vt = wanted;
        read.date = date;
        if (FAILED(result)) result = E_FAIL;
    } else if (item.type == AxValueType::color &&
               (wanted == VT_I4 || wanted == VT_UI4 || wanted == VT_INT || wanted == VT_UINT)) {
        read.vt = wanted;
        read.ulVal = static_cast<ULONG>(std::strtoul(item.value.c_str(), nullptr, 10));
    } else if (item.type == AxValueType::boolean && wanted == VT_BOOL) {
        read.vt = VT_BOOL;
        read.boolVal = std::strtol(item.value.c_str(), nullptr, 10) != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
        result = text_as(item.value, wanted, read);
    }
    if (FAILED(result)) return result;
    VariantClear(value);
    *value = read;
    entry->read = true;
    return S_OK;
} catch (...) {
    return E_FAIL;
}

STDMETHODIMP KovPropertyBag::Write(LPCOLESTR wide_name, VARIANT* value) try {
    if (!wide_name || !value) return E_POINTER;
    std::string name = ansi_of(wide_name).substr(0, max_written_name);
    if (unwritten_names.find(name) != std::string_view::npos) return S_OK;
    bool storable = true;
    const AxValueType type = type_of_variant(value->vt, storable);
    VARIANT text;
    VariantInit(&text);
    if (FAILED(VariantChangeType(&text, value, VARIANT_NOVALUEPROP, VT_BSTR))) return E_FAIL;
    const std::string written = com_ansi_of(text.bstrVal);
    VariantClear(&text);
    const auto same = std::ranges::find_if(entries_, [&](const Entry& entry) { return entry.item.name == name; });
    if (same != entries_.end()) {
        same->item.value = written;
        return S_OK;
    }
    // Kept in order, so that lookups find it.
    const auto place = std::ranges::upper_bound(
        entries_, std::string_view(name),
        [](std::string_view a, std::string_view b) { return rt_compare_caseless(a, b) < 0; },
        [](const Entry& entry) -> std::string_view { return entry.item.name; });
    entries_.insert(place, {{type, std::move(name), written}, storable});
    return S_OK;
} catch (...) {
    return E_FAIL;
}

std::vector<AxPropertyItem> KovPropertyBag::unread() const {
    std::vector<AxPropertyItem> items;
    for (const Entry& entry : entries_) {
        if (!entry.read && entry.storable) items.push_back(entry.item);
    }
    return items;
}

}  // namespace kov
