#include "test_control.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "test_object.h"

namespace kovtest {

IOleInPlaceFrame* kept_frame = nullptr;

namespace {

constexpr const wchar_t* window_class = L"KovTestControl";
constexpr int himetric_per_inch = 2540;
constexpr int design_dpi = 96;

enum Member : DISPID {
    caption = 1,
    typed,
    loaded,
    ambient_back_color,
    user_mode,
    show_status,
    count,
    clicks,
    live_count,
    site,
    back_color,
    show_letters,
};

enum Event : DISPID { click = 1, key_press = 2 };

constexpr DISPID ambient_back = -701;
constexpr DISPID ambient_locale = -705;
constexpr DISPID ambient_user_mode = -709;
constexpr DISPID ambient_ui_dead = -710;

long to_himetric(int pixels) { return pixels * himetric_per_inch / design_dpi; }

BSTR copy(const std::wstring& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

void answer_text(VARIANT* result, const std::wstring& text) {
    if (!result) return;
    result->vt = VT_BSTR;
    result->bstrVal = copy(text);
}

void answer_long(VARIANT* result, long value) {
    if (!result) return;
    result->vt = VT_I4;
    result->lVal = value;
}

std::wstring hex(HRESULT value) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%08lx", static_cast<unsigned long>(value));
    return text;
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
    }
    auto* control = reinterpret_cast<TestControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return control ? control->handle(window, message, wparam, lparam) : DefWindowProcW(window, message, wparam, lparam);
}

void register_window_class() {
    static bool registered = false;
    if (registered) return;
    WNDCLASSW description{};
    description.style = CS_DBLCLKS;
    description.lpfnWndProc = window_procedure;
    description.hInstance = module;
    description.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    description.lpszClassName = window_class;
    registered = RegisterClassW(&description) != 0;
}

}  // namespace

TestControl::TestControl() : extent_{to_himetric(control_width), to_himetric(control_height)} {
    ++live_objects;
    if (ITypeLib* library = type_library()) library->GetTypeInfoOfGuid(diid_control, &info_);
}

TestControl::~TestControl() {
    if (window_) DestroyWindow(window_);
    if (sink_) sink_->Release();
    if (frame_) frame_->Release();
    if (in_place_site_) in_place_site_->Release();
    if (site_) site_->Release();
    if (info_) info_->Release();
    --live_objects;
}

STDMETHODIMP TestControl::QueryInterface(REFIID iid, void** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == diid_control) {
        *result = static_cast<IDispatch*>(this);
    } else if (iid == IID_IOleObject) {
        *result = static_cast<IOleObject*>(this);
    } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject) {
        *result = static_cast<IOleInPlaceObject*>(this);
    } else if (iid == IID_IOleInPlaceActiveObject) {
        *result = static_cast<IOleInPlaceActiveObject*>(this);
    } else if (iid == IID_IOleControl) {
        *result = static_cast<IOleControl*>(this);
    } else if (iid == IID_IPersist || iid == IID_IPersistPropertyBag) {
        *result = static_cast<IPersistPropertyBag*>(this);
    } else if (iid == IID_IPersistStreamInit) {
        *result = static_cast<IPersistStreamInit*>(this);
    } else if (iid == IID_IProvideClassInfo) {
        *result = static_cast<IProvideClassInfo*>(this);
    } else if (iid == IID_IConnectionPointContainer) {
        *result = static_cast<IConnectionPointContainer*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) TestControl::AddRef() { return ++references_; }

STDMETHODIMP_(ULONG) TestControl::Release() {
    const long left = --references_;
    if (left == 0) delete this;
    return left;
}

STDMETHODIMP TestControl::GetTypeInfoCount(UINT* number) { return count_type_info(info_, number); }

STDMETHODIMP TestControl::GetTypeInfo(UINT index, LCID, ITypeInfo** info) { return give_type_info(info_, index, info); }

STDMETHODIMP TestControl::GetIDsOfNames(REFIID, LPOLESTR* names, UINT number, LCID, DISPID* ids) {
    return ids_of_names(info_, names, number, ids);
}

STDMETHODIMP TestControl::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                 EXCEPINFO*, UINT*) {
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    VARIANT* value = put && params && params->cArgs > 0 ? &params->rgvarg[0] : nullptr;
    VARIANT* first = !put && params && params->cArgs > 0 ? &params->rgvarg[params->cArgs - 1] : nullptr;
    VARIANT converted;
    VariantInit(&converted);
    switch (member) {
        case caption:
            if (!put) {
                answer_text(result, caption_);
                return S_OK;
            }
            if (!value || FAILED(VariantChangeType(&converted, value, 0, VT_BSTR))) return DISP_E_TYPEMISMATCH;
            caption_.assign(converted.bstrVal, SysStringLen(converted.bstrVal));
            VariantClear(&converted);
            if (window_) InvalidateRect(window_, nullptr, TRUE);
            return S_OK;
        case typed: answer_text(result, typed_); return S_OK;
        case loaded: answer_text(result, loaded_); return S_OK;
        case ambient_back_color: {
            VARIANT back = ambient(ambient_back);
            answer_long(result, back.vt == VT_I4 ? back.lVal : -1);
            return S_OK;
        }
        case user_mode: {
            VARIANT mode = ambient(ambient_user_mode);
            if (result) {
                result->vt = VT_BOOL;
                result->boolVal = mode.vt == VT_BOOL ? mode.boolVal : VARIANT_FALSE;
            }
            return S_OK;
        }
        case show_status: {
            if (!first || FAILED(VariantChangeType(&converted, first, 0, VT_BSTR))) return DISP_E_TYPEMISMATCH;
            const HRESULT shown = frame_ ? frame_->SetStatusText(converted.bstrVal) : E_UNEXPECTED;
            VariantClear(&converted);
            answer_long(result, shown);
            return S_OK;
        }
        case show_letters: {
            if (!first || FAILED(VariantChangeType(&converted, first, 0, VT_I4))) return DISP_E_TYPEMISMATCH;
            const std::wstring letters(static_cast<std::size_t>(std::max(0L, converted.lVal)), L'x');
            answer_long(result, frame_ ? frame_->SetStatusText(letters.c_str()) : E_UNEXPECTED);
            return S_OK;
        }
        case count:
            if (!put) {
                answer_long(result, count_);
                return S_OK;
            }
            if (!value || FAILED(VariantChangeType(&converted, value, 0, VT_I4))) return DISP_E_TYPEMISMATCH;
            count_ = converted.lVal;
            return S_OK;
        case clicks: answer_long(result, clicks_); return S_OK;
        case live_count: answer_long(result, live_objects); return S_OK;
        case site: answer_text(result, site_text_); return S_OK;
        case back_color:
            if (!put) {
                if (result) {
                    result->vt = VT_UI4;
                    result->ulVal = own_color_;
                }
                return S_OK;
            }
            if (!value || FAILED(VariantChangeType(&converted, value, 0, VT_UI4))) return DISP_E_TYPEMISMATCH;
            own_color_ = converted.ulVal;
            return S_OK;
        default: return DISP_E_MEMBERNOTFOUND;
    }
}

VARIANT TestControl::ambient(DISPID member) const {
    VARIANT value;
    VariantInit(&value);
    IDispatch* ambients = nullptr;
    if (!site_ || FAILED(site_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambients)))) return value;
    DISPPARAMS none{};
    if (FAILED(ambients->Invoke(member, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr))) {
        VariantClear(&value);
    }
    ambients->Release();
    return value;
}

STDMETHODIMP TestControl::SetClientSite(IOleClientSite* site) {
    if (site) site->AddRef();
    if (site_) site_->Release();
    site_ = site;
    if (site_) {
        VARIANT back = ambient(ambient_back);
        if (back.vt == VT_I4) back_color_ = static_cast<COLORREF>(back.lVal);
    }
    return S_OK;
}

STDMETHODIMP TestControl::GetClientSite(IOleClientSite** site) {
    if (!site) return E_POINTER;
    *site = site_;
    if (site_) site_->AddRef();
    return S_OK;
}

STDMETHODIMP TestControl::Close(DWORD) {
    InPlaceDeactivate();
    return S_OK;
}

STDMETHODIMP TestControl::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP TestControl::GetClipboardData(DWORD, IDataObject** data) {
    if (data) *data = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP TestControl::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT position) {
    if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_SHOW && verb != OLEIVERB_UIACTIVATE) return E_NOTIMPL;
    if (window_) return position ? SetObjectRects(position, position) : S_OK;
    if (!site || !parent || !position) return E_INVALIDARG;
    IOleInPlaceSite* in_place = nullptr;
    if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&in_place)))) return E_FAIL;
    if (in_place->CanInPlaceActivate() != S_OK) {
        in_place->Release();
        return E_FAIL;
    }
    in_place->OnInPlaceActivate();
    in_place_site_ = in_place;

    // What the site offers, for the tests to see.
    IOleInPlaceUIWindow* document = nullptr;
    RECT frame_position{}, clip{};
    OLEINPLACEFRAMEINFO info{};
    info.cb = sizeof info;
    in_place->GetWindowContext(&frame_, &document, &frame_position, &clip, &info);
    if (document) document->Release();
    if (frame_ && !kept_frame) {
        kept_frame = frame_;
        kept_frame->AddRef();
    }
    IUnknown* windowless = nullptr;
    const HRESULT windowless_answer =
        site->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&windowless));
    if (windowless) windowless->Release();
    IOleInPlaceSiteEx* extended = nullptr;
    HRESULT can_windowless = E_NOINTERFACE;
    if (SUCCEEDED(site->QueryInterface(IID_IOleInPlaceSiteEx, reinterpret_cast<void**>(&extended)))) {
        // Only for the tests' container, whose extended site is its windowless one.
        IOleInPlaceSiteWindowless* as_windowless = reinterpret_cast<IOleInPlaceSiteWindowless*>(extended);
        can_windowless = as_windowless->CanWindowlessActivate();
        extended->Release();
    }
    // Which window the site and the frame answer for: the parent they gave, for a real control to live in.
    const auto window_of = [parent](IOleWindow* object) -> std::wstring {
        HWND window = nullptr;
        if (!object) return L"none";
        if (object->GetWindow(nullptr) != E_POINTER) return L"unchecked";
        if (FAILED(object->GetWindow(&window))) return L"failed";
        return window == parent ? L"parent" : L"other";
    };
    const std::wstring windows = window_of(in_place) + L"/" + window_of(frame_);
    VARIANT locale = ambient(ambient_locale);
    VARIANT dead = ambient(ambient_ui_dead);
    site_text_ = L"accelerators=" + std::to_wstring(info.cAccelEntries) + L" mdi=" + std::to_wstring(info.fMDIApp) +
                 L" windowless=" + hex(windowless_answer) + L" can_windowless=" + hex(can_windowless) + L" locale=" +
                 std::to_wstring(locale.vt == VT_I4 ? locale.lVal : -1) + L" ui_dead=" +
                 std::to_wstring(dead.vt == VT_BOOL && dead.boolVal != 0) + L" window=" + windows;

    register_window_class();
    window_ = CreateWindowExW(0, window_class, L"", WS_CHILD | WS_VISIBLE, position->left, position->top,
                              position->right - position->left, position->bottom - position->top, parent, nullptr,
                              module, this);
    if (frame_) frame_->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), L"KovTestControl");
    return window_ ? S_OK : E_FAIL;
}

STDMETHODIMP TestControl::EnumVerbs(IEnumOLEVERB** verbs) {
    if (verbs) *verbs = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP TestControl::GetUserClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = clsid_control;
    return S_OK;
}

STDMETHODIMP TestControl::GetUserType(DWORD, LPOLESTR* type) {
    if (type) *type = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP TestControl::SetExtent(DWORD aspect, SIZEL* size) {
    if (aspect != DVASPECT_CONTENT || !size) return E_INVALIDARG;
    extent_ = *size;
    return S_OK;
}

STDMETHODIMP TestControl::GetExtent(DWORD aspect, SIZEL* size) {
    if (aspect != DVASPECT_CONTENT || !size) return E_INVALIDARG;
    *size = extent_;
    return S_OK;
}

STDMETHODIMP TestControl::Advise(IAdviseSink*, DWORD* cookie) {
    if (cookie) *cookie = 0;
    return E_NOTIMPL;
}

STDMETHODIMP TestControl::EnumAdvise(IEnumSTATDATA** advise) {
    if (advise) *advise = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP TestControl::GetMiscStatus(DWORD, DWORD* status) {
    if (!status) return E_POINTER;
    *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_RECOMPOSEONRESIZE;
    return S_OK;
}

STDMETHODIMP TestControl::GetWindow(HWND* window) {
    if (!window) return E_POINTER;
    *window = window_;
    return window_ ? S_OK : E_FAIL;
}

STDMETHODIMP TestControl::InPlaceDeactivate() {
    if (window_) {
        DestroyWindow(window_);
        window_ = nullptr;
    }
    if (frame_) {
        frame_->Release();
        frame_ = nullptr;
    }
    if (in_place_site_) {
        in_place_site_->OnInPlaceDeactivate();
        in_place_site_->Release();
        in_place_site_ = nullptr;
    }
    return S_OK;
}

STDMETHODIMP TestControl::SetObjectRects(LPCRECT position, LPCRECT) {
    if (!position) return E_POINTER;
    if (window_) {
        MoveWindow(window_, position->left, position->top, position->right - position->left,
                   position->bottom - position->top, TRUE);
    }
    return S_OK;
}

// Every key goes to the window; the container decides what leaves it.
STDMETHODIMP TestControl::TranslateAccelerator(LPMSG) { return S_FALSE; }

STDMETHODIMP TestControl::OnAmbientPropertyChange(DISPID member) {
    if (member == ambient_back || member == DISPID_UNKNOWN) {
        VARIANT back = ambient(ambient_back);
        if (back.vt == VT_I4) back_color_ = static_cast<COLORREF>(back.lVal);
        if (window_) InvalidateRect(window_, nullptr, TRUE);
    }
    return S_OK;
}

STDMETHODIMP TestControl::FreezeEvents(BOOL freeze) {
    frozen_ += freeze ? 1 : -1;
    return S_OK;
}

STDMETHODIMP TestControl::GetClassID(CLSID* clsid) { return GetUserClassID(clsid); }

STDMETHODIMP TestControl::InitNew() {
    loaded_ = L"initnew";
    return S_OK;
}

STDMETHODIMP TestControl::Load(IPropertyBag* bag, IErrorLog* log) {
    if (!bag) return E_POINTER;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    if (SUCCEEDED(bag->Read(L"Caption", &value, log)) && value.vt == VT_BSTR) {
        caption_.assign(value.bstrVal, SysStringLen(value.bstrVal));
    }
    VariantClear(&value);
    loaded_ = L"bag";
    return S_OK;
}

STDMETHODIMP TestControl::Save(IPropertyBag* bag, BOOL, BOOL) {
    if (!bag) return E_POINTER;
    VARIANT value;
    value.vt = VT_BSTR;
    value.bstrVal = copy(caption_);
    const HRESULT saved = bag->Write(L"Caption", &value);
    VariantClear(&value);
    return saved;
}

STDMETHODIMP TestControl::GetClassInfo(ITypeInfo** info) { return class_info(clsid_control, info); }

STDMETHODIMP TestControl::EnumConnectionPoints(IEnumConnectionPoints** result) {
    if (result) *result = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP TestControl::FindConnectionPoint(REFIID iid, IConnectionPoint** result) {
    return find_point(iid, diid_control_events, &point_, static_cast<IDispatch*>(this), result);
}

STDMETHODIMP TestControl::EventPoint::QueryInterface(REFIID iid, void** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (iid != IID_IUnknown && iid != IID_IConnectionPoint) return E_NOINTERFACE;
    *result = this;
    AddRef();
    return S_OK;
}

STDMETHODIMP TestControl::EventPoint::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = diid_control_events;
    return S_OK;
}

STDMETHODIMP TestControl::EventPoint::GetConnectionPointContainer(IConnectionPointContainer** result) {
    if (!result) return E_POINTER;
    *result = &control_;
    control_.AddRef();
    return S_OK;
}

STDMETHODIMP TestControl::EventPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (!sink || !cookie) return E_POINTER;
    if (control_.sink_) return CONNECT_E_ADVISELIMIT;
    IDispatch* events = nullptr;
    if (FAILED(sink->QueryInterface(diid_control_events, reinterpret_cast<void**>(&events)))) {
        return CONNECT_E_CANNOTCONNECT;
    }
    control_.sink_ = events;
    *cookie = 1;
    return S_OK;
}

STDMETHODIMP TestControl::EventPoint::Unadvise(DWORD cookie) {
    if (cookie != 1 || !control_.sink_) return CONNECT_E_NOCONNECTION;
    IDispatch* sink = control_.sink_;
    control_.sink_ = nullptr;
    sink->Release();
    return S_OK;
}

STDMETHODIMP TestControl::EventPoint::EnumConnections(IEnumConnections** result) {
    if (result) *result = nullptr;
    return E_NOTIMPL;
}

void TestControl::fire(DISPID event, VARIANT* arguments, UINT number) {
    if (!sink_) return;
    AddRef();
    IDispatch* sink = sink_;
    sink->AddRef();
    DISPPARAMS params{arguments, nullptr, number, 0};
    sink->Invoke(event, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    sink->Release();
    Release();
}

void TestControl::paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT rect;
    GetClientRect(window, &rect);
    HBRUSH brush = CreateSolidBrush(back_color_);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    SetBkMode(dc, TRANSPARENT);
    const std::wstring text = caption_ + L"\n" + typed_;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, DT_LEFT | DT_TOP);
    EndPaint(window, &paint);
}

LRESULT TestControl::handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_PAINT: paint(window); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
        case WM_LBUTTONDOWN:
            SetFocus(window);
            ++clicks_;
            fire(click, nullptr, 0);
            return 0;
        case WM_CHAR: {
            // The handler may change the key, or take it away with 0.
            short key = static_cast<short>(wparam);
            VARIANT argument;
            argument.vt = VT_BYREF | VT_I2;
            argument.piVal = &key;
            AddRef();
            fire(key_press, &argument, 1);
            if (key != 0) typed_ += static_cast<wchar_t>(key);
            if (window_) InvalidateRect(window_, nullptr, TRUE);
            Release();
            return 0;
        }
        default: return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace kovtest
