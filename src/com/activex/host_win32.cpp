// ActiveX controls on screens: each widget of the kind gets a host window that holds one control in place, made from
// the class id and the properties stored with the widget, kept sized, focused and fed with keys, and torn down with
// the widget.
#include <windows.h>

#include <ole2.h>
#include <olectl.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <kov/com.h>
#include <kov/fields.h>
#include <kov/keys.h>
#include <kov/screens.h>

#include "com/activex/container_win32.h"
#include "com/activex/host.h"
#include "com/activex/properties.h"
#include "com/activex/property_bag_win32.h"
#include "com/engine/events_win32.h"
#include "com/engine/records_win32.h"
#include "com/result.h"
#include "menus/tabs/tab.h"
#include "mswin/boundary.h"
#include "mswin/context.h"
#include "mswin/gdi/handles.h"
#include "mswin/input/message_loop.h"
#include "objects/application.h"
#include "objects/com_hook.h"
#include "objects/field.h"
#include "objects/presentation.h"
#include "px/fields/field.h"
#include "px/forms/form.h"
#include "px/input/queue.h"
#include "runtime/boundary.h"
#include "screen/objects/protection.h"
#include "widgets/fields/control.h"
#include "widgets/fields/subclass.h"
#include "widgets/fields/widget_hooks.h"

namespace kov {
namespace {

constexpr const char* host_window_class = "ThalvenActiveX";
constexpr int himetric_per_inch = 2540;
// A device that answers no resolution is taken as an ordinary screen.
constexpr int usual_dpi = 96;
constexpr int control_not_created = -2;

class KovClient;

// The clients of live widgets, by widget.
std::unordered_map<const field_rec*, KovClient*>& clients() {
    static std::unordered_map<const field_rec*, KovClient*> table;
    return table;
}

KovClient* client_of(const object_rec& object) {
    const auto found = clients().find(object_cast<field_rec>(&object));
    return found == clients().end() ? nullptr : found->second;
}

int screen_dpi(int axis) {
    const int dpi = GetDeviceCaps(WindowDc(nullptr), axis);
    return dpi > 0 ? dpi : usual_dpi;
}

// A screen that no window shows: the display-only view, or a screen kept from view by its "hidden" property, as the
// report writer opens its screens. Its controls are not in user mode.
bool shown_by_no_window(const screen_rec& screen) {
    return px_screen_is_hidden(screen) || screen.has(ScreenFlag::window_hidden);
}

bool owned_by_this_program(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process == GetCurrentProcessId();
}

LRESULT CALLBACK child_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
int translate_filter(MSG* message, void*);

// One hosted control: its container sites and what it holds of the control.
class KovClient final : public KovContainer {
public:
    explicit KovClient(wc_control_rec& control) : KovContainer(control) {
        user_mode = !shown_by_no_window(control.screen());
        sizes_from_window = !user_mode || !px_field_window_suppressed(*control.field);
    }
    ~KovClient() override {
        release_control();
        tear_down_container();
    }

    // The event connection answers its own interface first.
    HRESULT query_interface(REFIID iid, void** result) override {
        if (!result) return E_POINTER;
        *result = nullptr;
        if (owner_ && SUCCEEDED(com_event_query(owner_->events, iid, result))) return S_OK;
        return KovContainer::query_interface(iid, result);
    }

    com_object_rec* owner() const { return owner_; }

    // Creates the control: 0 when it runs or when the widget names none, control_not_created when it cannot run.
    int create() {
        read_colors();
        build_font();
        const std::string_view text = scr_px_flag_get(widget(), PxSetting::activex_class_id);
        if (text.empty()) return 0;
        const std::optional<CLSID> clsid = com_clsid_of_text(text);
        if (!clsid || FAILED(make_control(*clsid))) {
            release_control();
            return control_not_created;
        }
        clsid_ = *clsid;
        clients()[&widget()] = this;
        if (FAILED(load())) {
            release_control();
            return control_not_created;
        }
        if (user_mode) owner_->events = com_event_connect(*owner_);
        SIZEL extent{};
        if (SUCCEEDED(ole_object_->GetExtent(DVASPECT_CONTENT, &extent))) fit_window(extent);
        layout();
        HWND own = nullptr;
        if (in_place_ && SUCCEEDED(in_place_->GetWindow(&own))) control_window_ = own;
        if (user_mode) subclass_children();
        return 0;
    }

    // Lets the control go; the widget keeps an empty window.
    void release_control() {
        if (owner_ && owner_->events) com_event_conn_free(std::exchange(owner_->events, nullptr));
        if (in_place_) {
            in_place_->UIDeactivate();
            in_place_->InPlaceDeactivate();
        }
        set_active_object(nullptr);
        unsubclass_children();
        in_place_.reset();
        control_window_ = nullptr;
        if (ole_object_) ole_object_->SetClientSite(nullptr);
        ole_object_.reset();
        client_site_.reset();
        com_control_owner_free(std::exchange(owner_, nullptr));
        release_font();
        if (filter_installed_) focus_exit(nullptr);
        if (const auto found = clients().find(&widget()); found != clients().end() && found->second == this) {
            clients().erase(found);
        }
        if (window) InvalidateRect(window, nullptr, TRUE);
    }

    void layout() {
        if (!ole_object_ || !window) return;
        if (sizes_from_window) {
            GetClientRect(window, &position_);
            SIZEL extent{(position_.right - position_.left) * himetric_per_inch / screen_dpi(LOGPIXELSX),
                         (position_.bottom - position_.top) * himetric_per_inch / screen_dpi(LOGPIXELSY)};
            ole_object_->SetExtent(DVASPECT_CONTENT, &extent);
            if (in_place_) in_place_->SetObjectRects(&position_, &position_);
        }
        ole_object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, client_site_.get(), 0, window, &position_);
    }

    void focus_entry(bool move_focus) {
        if (!control_window_) return;
        mw_control_msg_filter_set(translate_filter, this);
        filter_installed_ = true;
        if (move_focus) SetFocus(control_window_);
        if (IOleInPlaceActiveObject* active = active_object()) active->OnFrameWindowActivate(TRUE);
    }

    void focus_exit(HWND next) {
        if (filter_installed_) mw_control_msg_filter_set(nullptr, nullptr);
        filter_installed_ = false;
        if (IOleInPlaceActiveObject* active = active_object()) active->OnFrameWindowActivate(FALSE);
        if (GetCapture() && (!next || owned_by_this_program(next))) ReleaseCapture();
    }

    bool holds(HWND focused) const { return focused && window && (focused == window || IsChild(window, focused)); }

    void colors_changed() {
        read_colors();
        if (owner_ && owner_->control) {
            owner_->control->OnAmbientPropertyChange(DISPID_AMBIENT_BACKCOLOR);
            owner_->control->OnAmbientPropertyChange(DISPID_AMBIENT_FORECOLOR);
        }
    }

    // Controls make child windows late; every one of ours that is not yet subclassed is.
    void subclass_children() {
        if (!window || !user_mode) return;
        EnumChildWindows(window, subclass_child, reinterpret_cast<LPARAM>(this));
    }

    static BOOL CALLBACK subclass_child(HWND child, LPARAM self) try {
        reinterpret_cast<KovClient*>(self)->subclass(child);
        return TRUE;
    } catch (const std::exception&) {
        return FALSE;
    }

    void subclass(HWND child) {
        if (!owned_by_this_program(child) || subclassed_.contains(child)) return;
        if (mw_window_prop_get(child, WindowProperty::previous_procedure)) return;
        wc_subclass_window(child, control(), child_procedure);
        subclassed_.insert(child);
    }

    void unsubclass(HWND child) {
        if (!subclassed_.erase(child)) return;
        const auto previous = mw_window_prop_get(child, WindowProperty::previous_procedure);
        const auto get_pointer = IsWindowUnicode(child) ? GetWindowLongPtrW : GetWindowLongPtrA;
        const auto set_pointer = IsWindowUnicode(child) ? SetWindowLongPtrW : SetWindowLongPtrA;
        if (IsWindow(child) && previous &&
            get_pointer(child, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(child_procedure)) {
            set_pointer(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        }
        mw_window_prop_remove(child, WindowProperty::previous_procedure);
        mw_window_prop_remove(child, WindowProperty::record);
    }

    void unsubclass_children() {
        while (!subclassed_.empty()) unsubclass(*subclassed_.begin());
    }

    bool is_subclassed(HWND child) const { return subclassed_.contains(child); }
    bool has_control() const { return ole_object_ != nullptr; }

    // The window last seen with the focus, to notice windows that the control makes late.
    HWND last_focus = nullptr;

private:
    HRESULT make_control(const CLSID& clsid) {
        IUnknown* unknown = nullptr;
        HRESULT result =
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                             IID_IUnknown, reinterpret_cast<void**>(&unknown));
        if (FAILED(result) || !unknown) return FAILED(result) ? result : E_NOINTERFACE;
        ComPtr<IUnknown> held(unknown);
        IOleObject* ole_object = nullptr;
        IOleInPlaceObject* in_place = nullptr;
        IOleControl* ole_control = nullptr;
        IDispatch* dispatch = nullptr;
        if (FAILED(result = unknown->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole_object)))) {
            return result;
        }
        ole_object_.reset(ole_object);
        if (FAILED(result = unknown->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&in_place)))) {
            return result;
        }
        in_place_.reset(in_place);
        if (FAILED(result = unknown->QueryInterface(IID_IOleControl, reinterpret_cast<void**>(&ole_control)))) {
            return result;
        }
        ComPtr<IOleControl> control_held(ole_control);
        if (FAILED(result = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
            return result;
        }
        if (!active_object()) {
            IOleInPlaceActiveObject* active = nullptr;
            if (SUCCEEDED(unknown->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active)))) {
                set_active_object(active);
                active->Release();
            }
        }
        IOleClientSite* site = nullptr;
        if (FAILED(result = query_interface(IID_IOleClientSite, reinterpret_cast<void**>(&site)))) {
            dispatch->Release();
            return result;
        }
        client_site_.reset(site);
        owner_ = com_control_owner_make(widget(), held.release(), dispatch, control_held.release());
        return S_OK;
    }

    // The control's own loading from the stored properties; what it does not read is set by name.
    HRESULT load() {
        ComPtr<KovPropertyBag> bag(KovPropertyBag::make(widget()));
        DWORD misc = 0;
        ole_object_->GetMiscStatus(DVASPECT_CONTENT, &misc);
        const bool site_first = (misc & OLEMISC_SETCLIENTSITEFIRST) != 0;
        if (site_first) ole_object_->SetClientSite(client_site_.get());

        HRESULT result = S_OK;
        IUnknown& unknown = *owner_->unknown;
        IPersistPropertyBag* persist_bag = nullptr;
        const bool use_bag =
            !app_flag(AppFlag::old_ax_initialize) && !scr_px_flag_value(widget(), PxFlag::no_property_bag) &&
            SUCCEEDED(unknown.QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist_bag)));
        if (use_bag) {
            result = bag->empty() ? persist_bag->InitNew() : persist_bag->Load(bag.get(), nullptr);
            persist_bag->Release();
        } else {
            result = init_new(unknown);
        }
        if (FAILED(result)) return result;

        if (!bag->empty()) {
            const ComQuietScope quiet;
            const obj_id_node_rec node = obj_id_lookup(obj_id_of(widget()));
            for (const AxPropertyItem& item : bag->unread()) {
                com_request_rec request{.node = node, .name = item.name.c_str(), .value = item.value.c_str()};
                if (com_request_hook) com_request_hook(ComRequest::put_property, request);
            }
        }
        if (!site_first) ole_object_->SetClientSite(client_site_.get());
        return S_OK;
    }

    static HRESULT init_new(IUnknown& unknown) {
        IPersistStreamInit* stream = nullptr;
        if (SUCCEEDED(unknown.QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&stream)))) {
            const HRESULT result = stream->InitNew();
            stream->Release();
            return result;
        }
        IPersistStorage* storage = nullptr;
        if (FAILED(unknown.QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&storage)))) return S_OK;
        ComPtr<IPersistStorage> held(storage);
        ILockBytes* bytes = nullptr;
        HRESULT result = CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes);
        if (FAILED(result)) return result;
        ComPtr<ILockBytes> held_bytes(bytes);
        IStorage* document = nullptr;
        result = StgCreateDocfileOnILockBytes(bytes, STGM_SHARE_EXCLUSIVE | STGM_READWRITE | STGM_CREATE, 0, &document);
        if (FAILED(result)) return result;
        result = storage->InitNew(document);
        document->Release();
        return result;
    }

    // The window takes the control's own size, unless the widget fixes both of its own.
    void fit_window(const SIZEL& extent) {
        if (!window || extent.cx <= 0 || extent.cy <= 0) return;
        const PerAxis<Measure>& size = control().field->array->memo.size;
        if (size.horizontal.unit != Unit::unset && size.vertical.unit != Unit::unset) return;
        const int width = extent.cx * screen_dpi(LOGPIXELSX) / himetric_per_inch;
        const int height = extent.cy * screen_dpi(LOGPIXELSY) / himetric_per_inch;
        RECT client{};
        GetClientRect(window, &client);
        if (client.right == width && client.bottom == height) return;
        RECT outer{0, 0, width, height};
        AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE)));
        SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    CLSID clsid_{};
    RECT position_{};
    HWND control_window_ = nullptr;
    ComPtr<IOleObject> ole_object_;
    ComPtr<IOleInPlaceObject> in_place_;
    ComPtr<IOleClientSite> client_site_;
    com_object_rec* owner_ = nullptr;  // the control's IUnknown, IDispatch, IOleControl and event connection
    std::unordered_set<HWND> subclassed_;
    bool filter_installed_ = false;
};

KovClient* client_of_window(HWND window) { return reinterpret_cast<KovClient*>(GetWindowLongPtrA(window, 0)); }

// The control of the widget, through its host window or one of the control's windows.
KovClient* client_owning(HWND window) {
    for (HWND each = window; each; each = GetParent(each)) {
        char name[32];
        if (GetClassNameA(each, name, sizeof name) && std::string_view(name) == host_window_class) {
            return client_of_window(each);
        }
    }
    return nullptr;
}

// What the pump does with a message while a control has the focus.
HRESULT ax_translate_accelerator(MSG& message, KovClient& client) {
    IOleInPlaceActiveObject* active = client.active_object();
    return active ? active->TranslateAccelerator(&message) : S_FALSE;
}

bool is_tab(const MSG& message) {
    return ((message.message == WM_KEYDOWN || message.message == WM_KEYUP) && message.wParam == VK_TAB) ||
           (message.message == WM_CHAR && message.wParam == '\t');
}

int translate_filter(MSG* message, void*) {
    KovClient* client = message ? client_owning(message->hwnd) : nullptr;
    if (!client) return static_cast<int>(ControlFilterAnswer::not_taken);
    if (ax_translate_accelerator(*message, *client) == S_OK) return static_cast<int>(ControlFilterAnswer::consumed);
    // The control did not want the Tab, which moves to the next field.
    if (is_tab(*message)) return static_cast<int>(ControlFilterAnswer::not_taken);
    return static_cast<int>(ControlFilterAnswer::dispatch);
}

// A window of a screen that is not a sibling lies above the widget's screen: the widget is out of reach.
bool under_modal_screen(const screen_rec& screen) {
    for (const screen_rec* above = screen.above; above; above = above->above) {
        if (!above->has(ScreenFlag::sibling)) return true;
    }
    return false;
}

bool is_input_message(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR ||
           (message >= WM_LBUTTONDOWN && message <= WM_RBUTTONDBLCLK);
}

// Input in the control: nothing while it is out of reach; otherwise the screen manager goes to its screen and field.
// A widget that the cursor may not be moved to takes no input until the cursor is there.
bool swallow_input(wc_control_rec& control, UINT message) {
    field_rec& widget = control.field->field();
    screen_rec& screen = control.screen();
    if (under_modal_screen(screen) || tab_widget_hidden(widget)) return true;
    if (message == WM_LBUTTONUP) return false;
    if (&screen != stack_top) px_pkt_goto_form(screen);
    const element_rec* current = stack_top ? stack_top->current_element : nullptr;
    if (current && current->field == &widget) return false;
    if (inp_object_protection(control.element(), TPROTECT) != 0) return true;
    px_pkt_goto_field(screen, control.element().field_number, 0, -1);
    return false;
}

LRESULT CALLBACK child_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) try {
    return mw_within_boundary([&]() -> LRESULT {
        const WindowMessage event{window, message, wparam, lparam};
        wc_control_rec* control = wc_control_of(window);
        KovClient* client = client_owning(window);
        if (!control || !client) return wc_call_previous(event);
        switch (message) {
            case WM_DESTROY:
            case WM_NCDESTROY: {
                const WNDPROC previous =
                    reinterpret_cast<WNDPROC>(mw_window_prop_get(window, WindowProperty::previous_procedure));
                client->unsubclass(window);
                return previous ? CallWindowProcA(previous, window, message, wparam, lparam)
                                : DefWindowProcA(window, message, wparam, lparam);
            }
            case WM_PARENTNOTIFY:
                if (LOWORD(wparam) == WM_CREATE) client->subclass(reinterpret_cast<HWND>(lparam));
                if (LOWORD(wparam) == WM_DESTROY) client->unsubclass(reinterpret_cast<HWND>(lparam));
                break;
            case WM_SETFOCUS: client->focus_entry(false); break;
            case WM_KILLFOCUS: {
                const HWND next = reinterpret_cast<HWND>(wparam);
                if (!client->holds(next)) {
                    client->focus_exit(next);
                } else if (!client->is_subclassed(next)) {
                    client->subclass_children();
                }
                break;
            }
            case WM_NCHITTEST:
                if (tab_widget_hidden(control->field->field())) return HTTRANSPARENT;
                mw_context().hover_window = window;
                break;
            case WM_MOUSEMOVE:
                if (tab_widget_hidden(control->field->field())) return 0;
                break;
            default: break;
        }
        if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) wc_hooks.tooltip_relay(*control, event);
        if (is_input_message(message) && swallow_input(*control, message)) return 0;
        return wc_call_previous(event);
    });
}
KOV_BOUNDARY(0)

// The brush that the screen gives text fields, for a host window without a control.
void erase_empty(HWND window, HDC dc) {
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageA(
        GetParent(window), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window)));
    RECT rect{};
    GetClientRect(window, &rect);
    FillRect(dc, &rect, brush ? brush : GetSysColorBrush(COLOR_WINDOW));
}

LRESULT CALLBACK host_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) try {
    return mw_within_boundary([&]() -> LRESULT {
        if (message == WM_CREATE) {
            auto* client = static_cast<KovClient*>(reinterpret_cast<const CREATESTRUCTA*>(lparam)->lpCreateParams);
            SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(client));
            if (client) client->window = window;
            return 0;
        }
        KovClient* client = client_of_window(window);
        if (!client) return DefWindowProcA(window, message, wparam, lparam);
        switch (message) {
            case WM_SIZE: client->layout(); return 0;
            case WM_SETFOCUS: client->focus_entry(true); return 0;
            case WM_KILLFOCUS:
                if (!client->holds(reinterpret_cast<HWND>(wparam))) client->focus_exit(reinterpret_cast<HWND>(wparam));
                return 0;
            case WM_ERASEBKGND:
                if (client->has_control()) break;
                erase_empty(window, reinterpret_cast<HDC>(wparam));
                return 1;
            case WM_SETCURSOR: {
                const HWND focused = GetFocus();
                if (focused != client->last_focus && focused != window) {
                    client->last_focus = focused;
                    if (client->holds(focused)) client->subclass_children();
                }
                break;
            }
            case WM_NCDESTROY: SetWindowLongPtrA(window, 0, 0); break;
            default: break;
        }
        return DefWindowProcA(window, message, wparam, lparam);
    });
}
KOV_BOUNDARY(0)

void register_window_class() {
    const WNDCLASSA description{.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                .lpfnWndProc = host_procedure,
                                .cbWndExtra = sizeof(void*),
                                .hInstance = mw_context().instance,
                                .hCursor = LoadCursor(nullptr, IDC_ARROW),
                                .lpszClassName = host_window_class};
    RegisterClassA(&description);
}

// The widget's record in the window system: the host window and its client.
class ActiveXControl final : public wc_control_rec {
public:
    ~ActiveXControl() override { client_.reset(); }

    void describe(WindowSpec& spec) override {
        spec.class_name = host_window_class;
        if (field->field().items.has(ItemCode::border)) spec.style |= WS_BORDER;
        client_ = std::make_unique<KovClient>(*this);
        spec.parameter = std::shared_ptr<void>(client_.get(), [](void*) {});
    }

    void attach(bool creating) override {
        if (!client_) return;
        if (creating) {
            client_->create();
        } else {
            client_->colors_changed();
        }
    }

    void close() override {
        client_.reset();
        wc_control_rec::close();
    }

    void release() override {
        if (client_) client_->release_control();
    }

    void refresh(int occurrence) override {
        wc_control_rec::refresh(occurrence);
        if (client_) client_->colors_changed();
    }

    bool holds_focus(HWND focused) const override { return client_ && client_->holds(focused); }
    HWND place_cursor(const CaretRequest&) override { return nullptr; }

private:
    std::unique_ptr<KovClient> client_;
};

com_object_rec* owner_of_widget(const object_rec& object) {
    KovClient* client = client_of(object);
    return client ? client->owner() : nullptr;
}

HRESULT client_query(const field_rec& widget, REFIID iid, void** result) {
    KovClient* client = client_of(widget);
    return client ? client->query_interface(iid, result) : E_NOINTERFACE;
}

// The handler of a control's event runs with the control's screen current.
bool event_begins(field_rec& widget) {
    screen_rec* screen = widget.owner;
    if (!screen || screen == stack_top) return false;
    int number = 0;
    for (const screen_rec* each = base_screen; each && each != screen; each = each->above) ++number;
    return sm_wselect(number) >= 0;
}

void event_ends(bool selected) {
    if (selected) sm_wdeselect();
    px_inq_put(PX_KEY_NULL);
}

void release_all() {
    while (!clients().empty()) clients().begin()->second->release_control();
}

}  // namespace

void ax_host_install() {
    wc_register_class<ActiveXControl>(px_widget_kind::activex);
    mw_at_stage(ShellStage::register_classes, register_window_class);
    ax_requests = {
        .owner_of = owner_of_widget,
        .client_query = client_query,
        .event_begins = event_begins,
        .event_ends = event_ends,
        .release_all = release_all,
    };
    ax_has_control_hook = [](const object_rec& widget) { return owner_of_widget(widget) != nullptr; };
}

}  // namespace kov
