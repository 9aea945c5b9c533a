// The test control: an in-place control with a window of its own that shows its caption and the keys it was given,
// loads itself from a property bag, reads its container's ambient properties and fires Click and KeyPress.
#pragma once

#include <windows.h>

#include <ocidl.h>
#include <ole2.h>
#include <olectl.h>

#include <string>

namespace kovtest {

// {E7542D11-E087-4570-B064-7AF6ADE6FB33}, registered with the in-process server.
inline constexpr CLSID clsid_control = {0xe7542d11, 0xe087, 0x4570, {0xb0, 0x64, 0x7a, 0xf6, 0xad, 0xe6, 0xfb, 0x33}};
inline constexpr IID diid_control = {0x6e79a42d, 0xa329, 0x475c, {0x84, 0xd5, 0x7f, 0xe2, 0x56, 0x62, 0x17, 0x0d}};
inline constexpr IID diid_control_events = {
    0x18190dd4, 0xd2ee, 0x49c6, {0x9a, 0xf0, 0xe1, 0x63, 0xfa, 0x72, 0x53, 0x00}};

// The first in-place frame that a control was given, kept past the control's end: a host that let it go must answer
// E_UNEXPECTED to calls that come late.
extern IOleInPlaceFrame* kept_frame;

// The control's natural size in pixels, at 96 pixels to the inch: whole hundredths of a millimetre.
inline constexpr int control_width = 240;
inline constexpr int control_height = 72;

class TestControl final : public IDispatch,
                          public IOleObject,
                          public IOleInPlaceObject,
                          public IOleInPlaceActiveObject,
                          public IOleControl,
                          public IPersistPropertyBag,
                          public IPersistStreamInit,
                          public IProvideClassInfo,
                          public IConnectionPointContainer {
public:
    TestControl();
    TestControl(const TestControl&) = delete;
    TestControl& operator=(const TestControl&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** result) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argument_error) override;

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override;
    STDMETHODIMP GetClientSite(IOleClientSite** site) override;
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD) override;
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override;
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject** data) override;
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT position) override;
    STDMETHODIMP EnumVerbs(IEnumOLEVERB** verbs) override;
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* clsid) override;
    STDMETHODIMP GetUserType(DWORD, LPOLESTR* type) override;
    STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override;
    STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override;
    STDMETHODIMP Advise(IAdviseSink*, DWORD* cookie) override;
    STDMETHODIMP Unadvise(DWORD) override { return OLE_E_NOCONNECTION; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA** advise) override;
    STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override;
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceObject and IOleInPlaceActiveObject
    STDMETHODIMP GetWindow(HWND* window) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override;
    STDMETHODIMP UIDeactivate() override { return S_OK; }
    STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override;
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(LPMSG message) override;
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

    // IOleControl
    STDMETHODIMP GetControlInfo(CONTROLINFO*) override { return E_NOTIMPL; }
    STDMETHODIMP OnMnemonic(MSG*) override { return E_NOTIMPL; }
    STDMETHODIMP OnAmbientPropertyChange(DISPID member) override;
    STDMETHODIMP FreezeEvents(BOOL freeze) override;

    // IPersist, IPersistPropertyBag and IPersistStreamInit
    STDMETHODIMP GetClassID(CLSID* clsid) override;
    STDMETHODIMP InitNew() override;
    STDMETHODIMP Load(IPropertyBag* bag, IErrorLog* log) override;
    STDMETHODIMP Save(IPropertyBag* bag, BOOL, BOOL) override;
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    STDMETHODIMP Load(LPSTREAM) override { return E_NOTIMPL; }
    STDMETHODIMP Save(LPSTREAM, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }

    STDMETHODIMP GetClassInfo(ITypeInfo** info) override;

    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** result) override;
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** result) override;

    // The window's messages.
    LRESULT handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    // The point where the event sink connects; it lives inside the control.
    class EventPoint final : public IConnectionPoint {
    public:
        explicit EventPoint(TestControl& control) : control_(control) {}
        STDMETHODIMP QueryInterface(REFIID iid, void** result) override;
        STDMETHODIMP_(ULONG) AddRef() override { return control_.AddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return control_.Release(); }
        STDMETHODIMP GetConnectionInterface(IID* iid) override;
        STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** result) override;
        STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
        STDMETHODIMP Unadvise(DWORD cookie) override;
        STDMETHODIMP EnumConnections(IEnumConnections** result) override;

    private:
        TestControl& control_;
    };

private:
    ~TestControl();

    // An ambient property of the container; VT_EMPTY when it has none.
    VARIANT ambient(DISPID member) const;
    void fire(DISPID event, VARIANT* arguments, UINT count);
    void paint(HWND window);

    long references_ = 1;
    ITypeInfo* info_ = nullptr;
    IOleClientSite* site_ = nullptr;
    IOleInPlaceSite* in_place_site_ = nullptr;
    IOleInPlaceFrame* frame_ = nullptr;
    IDispatch* sink_ = nullptr;
    EventPoint point_{*this};
    HWND window_ = nullptr;
    SIZEL extent_;
    std::wstring caption_;
    std::wstring typed_;
    std::wstring loaded_ = L"none";
    std::wstring site_text_;
    long count_ = 0;
    long clicks_ = 0;
    int frozen_ = 0;
    COLORREF back_color_ = RGB(255, 255, 255);  // the container's
    ULONG own_color_ = 0;                       // the BackColor property, which it only keeps
};

}  // namespace kovtest
