// The test objects that the COM tests drive: an object with type information, events and class information, a
// child without type information, and a second dispatch interface of the object. Both count themselves, so that a test
// can see that everything was released.
#pragma once

#include <windows.h>

#include <ocidl.h>
#include <oleauto.h>

#include <map>
#include <string>

namespace kovtest {

// {6D60354E-AFC2-4FF8-AC5E-0F16794E6B44}, registered as an in-process server.
inline constexpr CLSID clsid_test = {0x6d60354e, 0xafc2, 0x4ff8, {0xac, 0x5e, 0x0f, 0x16, 0x79, 0x4e, 0x6b, 0x44}};
// {17989647-F9EF-4186-9015-D392343A1CB4}, served by the local-server program.
inline constexpr CLSID clsid_server = {0x17989647, 0xf9ef, 0x4186, {0x90, 0x15, 0xd3, 0x92, 0x34, 0x3a, 0x1c, 0xb4}};
inline constexpr IID diid_test = {0x7628cbcf, 0xa11c, 0x4659, {0xb1, 0xac, 0xea, 0x52, 0xf6, 0x12, 0x33, 0x10}};
inline constexpr IID diid_facet = {0xaca92f4b, 0x1e56, 0x4e24, {0x84, 0x1d, 0xa8, 0x2f, 0x18, 0x7d, 0x56, 0xba}};
inline constexpr IID diid_events = {0xd284c99a, 0xc7f4, 0x4a5f, {0xa2, 0x56, 0x81, 0x03, 0x4a, 0x90, 0xb8, 0x42}};
inline constexpr GUID library_id = {0xc9e2fddd, 0xb9b7, 0x4bfb, {0xbf, 0xeb, 0xea, 0xae, 0x26, 0xe8, 0xc7, 0xbf}};

// The events by which Hold tells that it has a call, and is told to answer it.
inline constexpr const char* hold_started_event = "KovTestHolding";
inline constexpr const char* hold_release_event = "KovTestRelease";

// The module whose type library resource describes the objects.
extern HMODULE module;
// Objects alive in this process, and the locks on its class factory.
extern long live_objects;
extern long server_locks;

// The type library of the module; null when it cannot be loaded. The caller gets no reference.
ITypeLib* type_library();

// The answers that every test class gives alike: IDispatch over the one type information `info` (null when the
// type library could not be loaded), the class information of `clsid`, and the one connection point `point` of
// `owner`, which serves the events `events`.
HRESULT count_type_info(ITypeInfo* info, UINT* count);
HRESULT give_type_info(ITypeInfo* info, UINT index, ITypeInfo** result);
HRESULT ids_of_names(ITypeInfo* info, LPOLESTR* names, UINT count, DISPID* ids);
HRESULT class_info(const CLSID& clsid, ITypeInfo** info);
HRESULT find_point(REFIID iid, const IID& events, IConnectionPoint* point, IUnknown* owner, IConnectionPoint** result);

class TestObject final : public IDispatch,
                         public IProvideClassInfo,
                         public IConnectionPointContainer,
                         public IConnectionPoint {
public:
    explicit TestObject(const CLSID& clsid);
    TestObject(const TestObject&) = delete;
    TestObject& operator=(const TestObject&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** result) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argument_error) override;

    STDMETHODIMP GetClassInfo(ITypeInfo** info) override;

    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** result) override;
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** result) override;

    STDMETHODIMP GetConnectionInterface(IID* iid) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** result) override;
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
    STDMETHODIMP Unadvise(DWORD cookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections** result) override;

private:
    ~TestObject();

    HRESULT run(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, EXCEPINFO* exception);
    // Calls the event sink, when one is connected, with the arguments in DISPPARAMS order (last first).
    HRESULT fire(DISPID event, VARIANT* arguments, UINT count);
    // Fires the event with the child object, made on first use, as its one argument.
    HRESULT fire_child(DISPID event);

    long references_ = 1;
    CLSID clsid_;
    ITypeInfo* info_ = nullptr;
    IDispatch* sink_ = nullptr;
    TestObject* child_ = nullptr;
    IDispatch* untyped_ = nullptr;
    IDispatch* facet_ = nullptr;
    std::wstring name_;
    std::map<long, std::wstring> items_;
    std::wstring changed_;
    VARIANT shape_{};
};

// The class factory of both classes.
class Factory final : public IClassFactory {
public:
    explicit Factory(const CLSID& clsid) : clsid_(clsid) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** result) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** result) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    CLSID clsid_;
};

// "vt:value" of a value; arrays as "vt[rows x columns]:" and their elements, column by column.
std::wstring describe(const VARIANT& value);

}  // namespace kovtest
