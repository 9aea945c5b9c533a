// A widget's stored properties as the property bag that a control loads itself from.
#pragma once

#include <windows.h>

#include <ocidl.h>

#include <string>
#include <vector>

#include "com/activex/properties.h"
#include "mswin/com_object.h"

namespace kov {

struct field_rec;

class KovPropertyBag final : public ComObject<IPropertyBag, IID_IPropertyBag> {
public:
    // The widget's property items of the stored sub-codes, in their order, sorted by name without case. Items
    // without a value are left out. One reference for the caller.
    static KovPropertyBag* make(const field_rec& widget);

    STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override;
    STDMETHODIMP Write(LPCOLESTR name, VARIANT* value) override;

    bool empty() const { return entries_.empty(); }
    // The properties that the control did not read, to be set one by one.
    std::vector<AxPropertyItem> unread() const;

private:
    struct Entry {
        AxPropertyItem item;
        bool storable = true;
        bool read = false;
    };

    KovPropertyBag() = default;
    ~KovPropertyBag() override = default;
    Entry* find(std::string_view name);

    std::vector<Entry> entries_;
};

}  // namespace kov
