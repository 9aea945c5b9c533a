// The IUnknown of the COM objects that we make and hand to the system or to controls.
#pragma once

#include <windows.h>

#include <unknwn.h>

namespace kov {

// An object that COM holds through `Interface`, whose id is `interface_id`: it answers for IUnknown and that
// interface, counts its references, the first of which is its maker's, and deletes itself at the last Release. It is
// used on one thread only.
template <typename Interface, const IID& interface_id>
class ComObject : public Interface {
public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** result) override {
        if (!result) return E_POINTER;
        const bool known = iid == IID_IUnknown || iid == interface_id;
        *result = known ? static_cast<Interface*>(this) : nullptr;
        if (known) AddRef();
        return known ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() noexcept override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;

private:
    ULONG references_ = 1;
};

}  // namespace kov
