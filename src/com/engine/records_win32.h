// The engine's records of COM objects and their dispatch interfaces, shared by its parts: requests, value
// conversion and events.
#pragma once

#include <windows.h>

#include <ocidl.h>
#include <ole2.h>
#include <oleauto.h>

#include <deque>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "com/wide_text.h"
#include "objects/ids.h"
#include "objects/object.h"

namespace kov {

inline constexpr LCID com_default_locale = 0x400;

template <typename Interface>
struct ComReleased {
    void operator()(Interface* pointer) const {
        if (pointer) pointer->Release();
    }
};
// One reference held, released with the owner.
template <typename Interface>
using ComPtr = std::unique_ptr<Interface, ComReleased<Interface>>;

// A text as a BSTR for the length of a call.
struct Bstr {
    BSTR text = nullptr;
    explicit Bstr(std::string_view value);
    ~Bstr() { SysFreeString(text); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
};
std::string com_ansi_of(const wchar_t* text, std::size_t length);
inline std::string com_ansi_of(BSTR text) { return text ? com_ansi_of(text, SysStringLen(text)) : std::string(); }
// A new BSTR of the text, for COM to own.
BSTR com_new_bstr(std::string_view text);
// The class a GUID written with or without its braces names, or the class the system converts that one to; nothing
// for a text that is no GUID.
std::optional<CLSID> com_clsid_of_text(std::string_view text);

enum class InvokeKind : int { not_found = -1, any = 0, get = 1, put = 2, method = 3 };

// A declared parameter: VT_BYREF and VT_ARRAY as the type information gives them.
struct ParamType {
    VARTYPE type = VT_EMPTY;  // 0: the value decides
    bool out = false;         // also every by-reference parameter
    bool in = true;
};

struct Member {
    DISPID id = DISPID_UNKNOWN;
    InvokeKind kind = InvokeKind::any;
    VARTYPE value_type = VT_USERDEFINED;
    std::vector<ParamType> params;
    bool declared = false;  // the parameters come from type information
};

// Member names looked up by view, so that a call finds its cached member without copying the name.
struct MemberNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

struct com_object_rec;
struct com_event_conn_rec;
struct field_rec;

struct com_interface_rec : object_rec {
    static constexpr ObjectKind object_kind = ObjectKind::dispatch_interface;
    explicit com_interface_rec(com_object_rec& owner_object) : object_rec(object_kind), owner(&owner_object) {}

    ComPtr<IDispatch> dispatch;
    ComPtr<ITypeComp> type_comp;
    ObjectId id = 0;
    com_object_rec* owner;
    std::list<com_interface_rec*>::iterator place;  // in the owner's chain
    // Member names are compared exactly; a name may have one entry for each kind of call.
    std::unordered_map<std::string, std::deque<Member>, MemberNameHash, std::equal_to<>> members;
};

enum class ObjectState { live, released, destroying };

struct com_object_rec : object_rec {
    static constexpr ObjectKind object_kind = ObjectKind::com_object;
    com_object_rec() : object_rec(object_kind) {}

    ComPtr<IUnknown> unknown;
    ComPtr<IOleControl> control;
    std::list<com_interface_rec*> interfaces;  // the first is the default interface
    std::unordered_map<IDispatch*, com_interface_rec*> by_pointer;
    ObjectState state = ObjectState::live;
    ObjectId default_id = 0;
    com_event_conn_rec* events = nullptr;
    HBITMAP picture_bitmap = nullptr;  // a picture of sm_com_load_picture, deleted with it
    // Of an ActiveX control: its widget. The record has no id of its own; the control's host owns it.
    field_rec* widget = nullptr;
};

// The owner of a control's interfaces and events, holding the control's IUnknown, IDispatch (its first interface)
// and IOleControl; each reference is taken over. No id is registered for it, nor is it among the objects that
// releasing all of them reaches: the host frees it when the control goes.
com_object_rec* com_control_owner_make(field_rec& widget, IUnknown* unknown, IDispatch* dispatch, IOleControl* control);
void com_control_owner_free(com_object_rec* owner);

// Filled by the ActiveX host where it runs: how the engine reaches the controls on screens.
struct AxRequests {
    // The owner record of a widget's live control; null for any other object.
    com_object_rec* (*owner_of)(const object_rec& object) = nullptr;
    // The control's container answering an interface that the control's event sink does not know.
    HRESULT (*client_query)(const field_rec& widget, REFIID iid, void** result) = nullptr;
    // Around each event of a control: the control's screen is made the current one for the handler, when it is not;
    // the second call undoes what the first did.
    bool (*event_begins)(field_rec& widget) = nullptr;
    void (*event_ends)(bool selected) = nullptr;
    // Tears every control down, as COM shuts down.
    void (*release_all)() = nullptr;
};
extern AxRequests ax_requests;

// A COM object around a pointer, whose reference it takes over: its id, or -4 with the HRESULT when the pointer
// has no IDispatch.
ObjectId com_object_from_pointer(IUnknown* unknown, HRESULT& result);

// The interface id of a pointer that came back from the owner (VT_DISPATCH or VT_UNKNOWN, also by reference): one id
// for each IDispatch pointer. -1 when it yields none.
ObjectId com_interface_id_of(com_object_rec& owner, const VARIANT& value);

// The IDispatch of an object id, with a reference for the caller.
HRESULT com_dispatch_of_id(ObjectId id, IDispatch*& dispatch);

}  // namespace kov
