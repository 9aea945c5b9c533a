#include "com/activex/container_win32.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "com/wide_text.h"
#include "mswin/context.h"
#include "mswin/gdi/fonts.h"
#include "mswin/gdi/handles.h"
#include "mswin/gdi/palette.h"
#include "objects/field.h"
#include "objects/item_list.h"
#include "objects/presentation.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "screen/messages/status_line.h"
#include "widgets/fields/control.h"

namespace kov {
namespace {

constexpr int himetric_per_inch = 2540;
// A device that answers no resolution is taken as an ordinary screen.
constexpr int usual_dpi = 96;
// A font size as a CY value is in ten-thousandths of a point, 72 points to the inch.
constexpr LONGLONG font_size_units_per_inch = 72 * 10000;
constexpr UINT frame_accelerators = 6;
constexpr LCID ambient_locale = 1024;
constexpr std::size_t max_status_text = 253;

// Ambient properties that the container answers.
enum AmbientId : DISPID {
    back_color = -701,
    font = -703,
    fore_color = -704,
    locale_id = -705,
    message_reflect = -706,
    user_mode = -709,
    ui_dead = -710,
    show_grab_handles = -711,
    show_hatching = -712,
    display_as_default = -713,
    supports_mnemonics = -714,
    auto_clip = -715,
    palette = -726,
    right_to_left = -732,
    top_to_bottom = -733,
};

// A site of one interface; IUnknown answers the site itself, everything else the container.
template <typename Interface>
class KovOleBase : public Interface, public KovSiteBase {
public:
    using KovSiteBase::KovSiteBase;

    IUnknown* unknown() override { return this; }
    STDMETHODIMP QueryInterface(REFIID iid, void** result) override try {
        if (!result) return E_POINTER;
        if (iid == IID_IUnknown) {
            *result = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        return query(iid, result);
    }
    KOV_QUIET_BOUNDARY(E_OUTOFMEMORY)
    STDMETHODIMP_(ULONG) AddRef() override { return add_reference(); }
    STDMETHODIMP_(ULONG) Release() override { return release_reference(); }
};

class KovOleClientSite final : public KovOleBase<IOleClientSite> {
public:
    using KovOleBase::KovOleBase;
    STDMETHODIMP SaveObject() override { return answer(E_NOTIMPL); }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
        if (moniker) *moniker = nullptr;
        return answer(E_NOTIMPL);
    }
    STDMETHODIMP GetContainer(IOleContainer** result) override try {
        if (!result) return E_POINTER;
        *result = nullptr;
        return gone() ? E_UNEXPECTED : container_->query_interface(IID_IOleContainer, reinterpret_cast<void**>(result));
    }
    KOV_QUIET_BOUNDARY(E_OUTOFMEMORY)
    STDMETHODIMP ShowObject() override { return answer(S_OK); }
    STDMETHODIMP OnShowWindow(BOOL) override { return answer(S_OK); }
    STDMETHODIMP RequestNewObjectLayout() override { return answer(E_NOTIMPL); }
};

// A site whose interface is a window's: the container's window, with no help of its own.
template <typename Interface>
class KovOleWindowBase : public KovOleBase<Interface> {
public:
    using KovOleBase<Interface>::KovOleBase;
    STDMETHODIMP GetWindow(HWND* window) override {
        if (!window) return E_POINTER;
        *window = this->gone() ? nullptr : this->container_->window;
        return this->answer(S_OK);
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return this->answer(E_NOTIMPL); }
};

RECT client_rect(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    return rect;
}

// Windowless activation is declined, so controls activate with a window of their own.
class KovOleInPlaceSiteEx final : public KovOleWindowBase<IOleInPlaceSiteWindowless> {
public:
    using KovOleWindowBase::KovOleWindowBase;
    STDMETHODIMP CanInPlaceActivate() override { return answer(S_OK); }
    STDMETHODIMP OnInPlaceActivate() override { return answer(S_OK); }
    STDMETHODIMP OnUIActivate() override { return answer(S_OK); }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position, RECT* clip,
                                  OLEINPLACEFRAMEINFO* info) override try {
        if (frame) *frame = nullptr;
        if (document) *document = nullptr;
        if (gone()) return E_UNEXPECTED;
        if (!frame || !position || !clip || !info) return E_POINTER;
        container_->query_interface(IID_IOleInPlaceFrame, reinterpret_cast<void**>(frame));
        *position = *clip = client_rect(container_->window);
        info->cb = sizeof *info;
        info->fMDIApp = TRUE;
        info->hwndFrame = mw_context().frame_wnd;
        info->haccel = mw_context().accelerators;
        info->cAccelEntries = frame_accelerators;
        return S_OK;
    }
    KOV_QUIET_BOUNDARY(E_OUTOFMEMORY)
    STDMETHODIMP Scroll(SIZE) override { return answer(E_NOTIMPL); }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return answer(E_NOTIMPL); }
    STDMETHODIMP OnInPlaceDeactivate() override { return answer(S_OK); }
    STDMETHODIMP DiscardUndoState() override { return answer(E_NOTIMPL); }
    STDMETHODIMP DeactivateAndUndo() override { return answer(E_NOTIMPL); }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return answer(S_OK); }
    STDMETHODIMP OnInPlaceActivateEx(BOOL* no_redraw, DWORD) override {
        if (no_redraw) *no_redraw = FALSE;
        return answer(S_FALSE);
    }
    STDMETHODIMP OnInPlaceDeactivateEx(BOOL) override { return answer(S_FALSE); }
    STDMETHODIMP RequestUIActivate() override { return answer(S_FALSE); }
    STDMETHODIMP CanWindowlessActivate() override { return answer(S_FALSE); }
    STDMETHODIMP GetCapture() override { return answer(S_FALSE); }
    STDMETHODIMP SetCapture(BOOL) override { return answer(S_FALSE); }
    STDMETHODIMP GetFocus() override { return answer(S_FALSE); }
    STDMETHODIMP SetFocus(BOOL) override { return answer(S_FALSE); }
    STDMETHODIMP GetDC(LPCRECT, DWORD, HDC* dc) override {
        if (dc) *dc = nullptr;
        return answer(S_FALSE);
    }
    STDMETHODIMP ReleaseDC(HDC) override { return answer(S_FALSE); }
    STDMETHODIMP InvalidateRect(LPCRECT, BOOL) override { return answer(S_FALSE); }
    STDMETHODIMP InvalidateRgn(HRGN, BOOL) override { return answer(S_FALSE); }
    STDMETHODIMP ScrollRect(INT, INT, LPCRECT, LPCRECT) override { return answer(S_FALSE); }
    STDMETHODIMP AdjustRect(LPRECT) override { return answer(S_FALSE); }
    STDMETHODIMP OnDefWindowMessage(UINT, WPARAM, LPARAM, LRESULT* result) override {
        if (result) *result = 0;
        return answer(S_FALSE);
    }
};

class KovOleInPlaceFrame final : public KovOleWindowBase<IOleInPlaceFrame> {
public:
    using KovOleWindowBase::KovOleWindowBase;
    STDMETHODIMP GetBorder(LPRECT) override { return answer(E_NOTIMPL); }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return answer(E_NOTIMPL); }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return answer(E_NOTIMPL); }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) override try {
        if (gone()) return E_UNEXPECTED;
        container_->set_active_object(object);
        return S_OK;
    }
    KOV_QUIET_BOUNDARY(E_OUTOFMEMORY)
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return answer(E_NOTIMPL); }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return answer(E_NOTIMPL); }
    STDMETHODIMP RemoveMenus(HMENU) override { return answer(E_NOTIMPL); }
    STDMETHODIMP SetStatusText(LPCOLESTR text) override;
    STDMETHODIMP EnableModeless(BOOL enable) override {
        if (gone()) return E_UNEXPECTED;
        container_->modeless_enabled = enable != FALSE;
        return S_OK;
    }
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return answer(S_OK); }
};

class KovOleContainer final : public KovOleBase<IOleContainer> {
public:
    using KovOleBase::KovOleBase;
    STDMETHODIMP ParseDisplayName(IBindCtx*, LPOLESTR, ULONG*, IMoniker** moniker) override {
        if (moniker) *moniker = nullptr;
        return answer(E_NOTIMPL);
    }
    STDMETHODIMP EnumObjects(DWORD, IEnumUnknown** objects) override {
        if (objects) *objects = nullptr;
        return answer(E_NOTIMPL);
    }
    STDMETHODIMP LockContainer(BOOL) override { return answer(E_NOTIMPL); }
};

int pixels_per_inch(HWND window, int axis) {
    const int pixels = GetDeviceCaps(WindowDc(window), axis);
    return pixels > 0 ? pixels : usual_dpi;
}

class KovOleControlSite final : public KovOleBase<IOleControlSite> {
public:
    using KovOleBase::KovOleBase;
    STDMETHODIMP OnControlInfoChanged() override { return answer(E_NOTIMPL); }
    STDMETHODIMP LockInPlaceActive(BOOL) override { return answer(E_NOTIMPL); }
    STDMETHODIMP GetExtendedControl(IDispatch** control) override {
        if (control) *control = nullptr;
        return answer(E_NOTIMPL);
    }
    STDMETHODIMP TransformCoords(POINTL* himetric, POINTF* point, DWORD flags) override try {
        if (gone()) return E_UNEXPECTED;
        if (!himetric || !point) return E_POINTER;
        const long dpi_x = pixels_per_inch(container_->window, LOGPIXELSX);
        const long dpi_y = pixels_per_inch(container_->window, LOGPIXELSY);
        if (flags & XFORMCOORDS_HIMETRICTOCONTAINER) {
            point->x = static_cast<float>(himetric->x * dpi_x / himetric_per_inch);
            point->y = static_cast<float>(-(himetric->y * dpi_y / himetric_per_inch));
        } else {
            himetric->x = static_cast<long>(std::trunc(point->x * himetric_per_inch)) / dpi_x;
            himetric->y = static_cast<long>(std::trunc(-(point->y * himetric_per_inch))) / dpi_y;
        }
        return S_OK;
    }
    KOV_QUIET_BOUNDARY(E_OUTOFMEMORY)
    STDMETHODIMP TranslateAccelerator(MSG*, DWORD) override { return answer(S_FALSE); }
    STDMETHODIMP OnFocus(BOOL) override { return answer(E_NOTIMPL); }
    STDMETHODIMP ShowPropertyFrame() override { return answer(E_NOTIMPL); }
};

void answer_bool(VARIANT& result, bool value) {
    result.vt = VT_BOOL;
    result.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void answer_long(VARIANT& result, long value) {
    result.vt = VT_I4;
    result.lVal = value;
}

class KovDispatchAmbients final : public KovOleBase<IDispatch> {
public:
    using KovOleBase::KovOleBase;
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return answer(E_NOTIMPL);
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return answer(E_NOTIMPL);
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) override {
        for (UINT i = 0; ids && i < count; ++i) ids[i] = DISPID_UNKNOWN;
        return answer(DISP_E_UNKNOWNNAME);
    }
    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* given, EXCEPINFO*,
                        UINT*) override try {
        if (gone()) return E_UNEXPECTED;
        VARIANT local;
        VARIANT& result = given ? *given : local;
        VariantInit(&result);
        answer_bool(result, false);
        if ((flags & DISPATCH_PROPERTYGET) == 0) return DISP_E_MEMBERNOTFOUND;
        const HRESULT found = ambient(member, result);
        if (&result == &local) VariantClear(&local);
        return found;
    }
    KOV_QUIET_BOUNDARY(E_OUTOFMEMORY)

private:
    HRESULT ambient(DISPID member, VARIANT& result) const {
        const KovContainer& container = *container_;
        switch (member) {
            case back_color: answer_long(result, static_cast<long>(container.background)); return S_OK;
            case fore_color: answer_long(result, static_cast<long>(container.foreground)); return S_OK;
            case font: {
                IDispatch* font_dispatch = nullptr;
                const_cast<KovContainer&>(container).query_interface(IID_IFontDisp,
                                                                     reinterpret_cast<void**>(&font_dispatch));
                result.vt = VT_DISPATCH;
                result.pdispVal = font_dispatch;
                return S_OK;
            }
            case locale_id: answer_long(result, ambient_locale); return S_OK;
            case user_mode: answer_bool(result, container.user_mode); return S_OK;
            case ui_dead: answer_bool(result, !container.user_mode); return S_OK;
            case auto_clip:
            case top_to_bottom: answer_bool(result, true); return S_OK;
            case message_reflect:
            case show_grab_handles:
            case show_hatching:
            case display_as_default:
            case supports_mnemonics:
            case right_to_left: return S_OK;
            case palette:
                if (HPALETTE application = mw_palette_get()) {
                    result.vt = VT_UI4;
                    result.ulVal = static_cast<ULONG>(reinterpret_cast<ULONG_PTR>(application));
                    return S_OK;
                }
                return DISP_E_MEMBERNOTFOUND;
            default: return DISP_E_MEMBERNOTFOUND;
        }
    }
};

class KovSimpleFrameSite final : public KovOleBase<ISimpleFrameSite> {
public:
    using KovOleBase::KovOleBase;
    STDMETHODIMP PreMessageFilter(HWND, UINT, WPARAM, LPARAM, LRESULT*, DWORD*) override { return answer(S_OK); }
    STDMETHODIMP PostMessageFilter(HWND, UINT, WPARAM, LPARAM, LRESULT*, DWORD) override { return answer(S_OK); }
};

// Null when memory runs out, which the asker hears as E_OUTOFMEMORY.
KovSiteBase* make_site(Site which, KovContainer& container) {
    switch (which) {
        case Site::client: return new (std::nothrow) KovOleClientSite(container);
        case Site::in_place: return new (std::nothrow) KovOleInPlaceSiteEx(container);
        case Site::frame: return new (std::nothrow) KovOleInPlaceFrame(container);
        case Site::container: return new (std::nothrow) KovOleContainer(container);
        case Site::control: return new (std::nothrow) KovOleControlSite(container);
        case Site::ambients: return new (std::nothrow) KovDispatchAmbients(container);
        case Site::simple_frame: return new (std::nothrow) KovSimpleFrameSite(container);
        case Site::count: break;
    }
    return nullptr;
}

struct SiteOfInterface {
    const IID* iid;
    Site site;
};
const SiteOfInterface site_table[] = {
    {&IID_IOleClientSite, Site::client},      {&IID_IOleInPlaceSite, Site::in_place},
    {&IID_IOleInPlaceSiteEx, Site::in_place}, {&IID_ISimpleFrameSite, Site::simple_frame},
    {&IID_IOleInPlaceFrame, Site::frame},     {&IID_IOleInPlaceUIWindow, Site::frame},
    {&IID_IOleWindow, Site::frame},           {&IID_IOleContainer, Site::container},
    {&IID_IOleControlSite, Site::control},    {&IID_IDispatch, Site::ambients},
};

// The interface of a site as the IID asks for it.
void* as_interface(KovSiteBase& site) {
    // Each site derives from one chain of interfaces, so every interface of the chain is the same pointer.
    IUnknown* unknown = site.unknown();
    unknown->AddRef();
    return unknown;
}

}  // namespace

HRESULT KovSiteBase::query(REFIID iid, void** result) {
    *result = nullptr;
    return gone() ? E_NOINTERFACE : container_->query_interface(iid, result);
}

STDMETHODIMP KovOleInPlaceFrame::SetStatusText(LPCOLESTR wide) try {
    if (gone()) return E_UNEXPECTED;
    field_rec& widget = container_->widget();
    if (!container_->user_mode || !scr_px_flag_value(widget, PxFlag::control_status_text)) return S_OK;
    std::string text = wide ? com_ansi_of(wide, std::wcslen(wide)) : std::string();
    HRESULT result = S_OK;
    if (text.size() > max_status_text) {
        text.resize(max_status_text);
        result = INPLACE_S_TRUNCATED;
    }
    // An item holds one character less, with its terminator.
    text.resize(std::min(text.size(), max_item_data - 1));
    const std::optional<item_rec> stored = scr_item_scan(widget.items, ItemCode::status_text);
    if ((stored ? std::string(stored->text()) : std::string()) == text) return result;
    if (text.empty()) {
        scr_item_set(widget.items, ItemCode::status_text, std::nullopt);
    } else {
        scr_item_set_text(widget.items, ItemCode::status_text, text);
    }
    screen_rec* screen = widget.owner;
    if (screen && screen->current_element && screen->current_element->field == &widget) {
        scr_status_clear();
        scr_status_redraw();
    }
    return result;
} catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
} catch (...) {
    return E_FAIL;
}

KovContainer::KovContainer(wc_control_rec& control) : control_(&control) {}

KovContainer::~KovContainer() { tear_down_container(); }

field_rec& KovContainer::widget() const { return control_->field->field(); }

HRESULT KovContainer::query_interface(REFIID iid, void** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (iid == IID_IFontDisp) {
        if (!font_) return E_NOINTERFACE;
        font_->AddRef();
        *result = font_.get();
        return S_OK;
    }
    for (const SiteOfInterface& row : site_table) {
        if (iid != *row.iid) continue;
        KovSiteBase* found = site(row.site);
        if (!found) return E_OUTOFMEMORY;
        *result = as_interface(*found);
        return S_OK;
    }
    return E_NOINTERFACE;
}

KovSiteBase* KovContainer::site(Site which) {
    KovSiteBase*& slot = sites_[static_cast<int>(which)];
    if (!slot) slot = make_site(which, *this);
    return slot;
}

void KovContainer::set_active_object(IOleInPlaceActiveObject* object) {
    if (object == active_.get()) return;
    if (object) object->AddRef();
    active_.reset(object);
}

void KovContainer::read_colors() {
    if (!window) return;
    HWND parent = GetParent(window);
    const WindowDc dc(window);
    const LRESULT brush = SendMessageA(parent, WM_CTLCOLORMSGBOX, reinterpret_cast<WPARAM>(static_cast<HDC>(dc)),
                                       reinterpret_cast<LPARAM>(window));
    if (brush) {
        foreground = mw_color_to_palette(GetTextColor(dc));
        background = mw_color_to_palette(GetBkColor(dc));
        InvalidateRect(window, nullptr, TRUE);
    }
}

void KovContainer::build_font() {
    if (!window) return;
    const Font widget_font = mw_object_font(*control_->field);
    HFONT handle = widget_font ? widget_font.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTA logical{};
    GetObjectA(handle, sizeof logical, &logical);
    TEXTMETRICA metrics{};
    {
        const WindowDc dc(window);
        const SelectedObject selected(dc, handle);
        GetTextMetricsA(dc, &metrics);
    }
    const int dpi = GetDeviceCaps(WindowDc(nullptr), LOGPIXELSY);

    const std::wstring face(logical.lfFaceName, logical.lfFaceName + std::strlen(logical.lfFaceName));
    FONTDESC description{};
    description.cbSizeofstruct = sizeof description;
    description.lpstrName = const_cast<LPOLESTR>(face.c_str());
    description.cySize.int64 = static_cast<LONGLONG>(metrics.tmHeight - metrics.tmInternalLeading) *
                               font_size_units_per_inch / (dpi > 0 ? dpi : usual_dpi);
    description.sWeight = static_cast<SHORT>(metrics.tmWeight);
    description.sCharset = metrics.tmCharSet;
    description.fItalic = metrics.tmItalic != 0;
    description.fUnderline = metrics.tmUnderlined != 0;
    description.fStrikethrough = metrics.tmStruckOut != 0;
    font_.reset();
    IFontDisp* made = nullptr;
    if (SUCCEEDED(OleCreateFontIndirect(&description, IID_IFontDisp, reinterpret_cast<void**>(&made)))) {
        font_.reset(made);
    }
    InvalidateRect(window, nullptr, TRUE);
}

void KovContainer::tear_down_container() {
    active_.reset();
    font_.reset();
    for (KovSiteBase*& slot : sites_) {
        if (!slot) continue;
        slot->detach();
        slot->unknown()->Release();
        slot = nullptr;
    }
}

}  // namespace kov
