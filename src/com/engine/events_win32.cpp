#include "com/engine/events_win32.h"

#include <ocidl.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <kov/messages.h>
#include <kov/object_interface.h>
#include <kov/properties.h>

#include "com/engine/arguments_win32.h"
#include "com/providers.h"
#include "kpl/calc/calc.h"
#include "kpl/calls.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/text.h"

namespace kov {

struct com_event_param_rec {
    std::string name;
    VARTYPE type = VT_EMPTY;  // the base type, with VT_BYREF for a pointer and VT_ARRAY for a SAFEARRAY
    USHORT flags = 0;         // PARAMFLAG_FIN, PARAMFLAG_FOUT
    bool takes_in() const { return flags == 0 || (flags & PARAMFLAG_FIN); }
    bool gives_out() const { return flags == 0 || (flags & PARAMFLAG_FOUT); }
};

struct com_event_rec {
    DISPID id = DISPID_UNKNOWN;
    std::string name;
    std::optional<std::string> handler;
    std::optional<std::vector<com_event_param_rec>> params;  // none when the names did not match the parameters
    VARTYPE return_type = VT_VOID;
};

// The arguments of the event being handled, converted to their declared types; made when KPL first asks for them.
struct com_call_frame_rec {
    std::vector<VARIANT> values;  // one per declared parameter, of its type without VT_BYREF
    ~com_call_frame_rec() {
        for (VARIANT& value : values) VariantClear(&value);
    }
};

class EventSink;

struct com_event_conn_rec {
    ComPtr<IUnknown> unknown;
    ComPtr<IOleControl> control;
    IID iid{};
    std::vector<com_event_rec> events;  // sorted by dispatch id
    DWORD cookie = 0;
    EventSink* sink = nullptr;  // one reference held while connected

    // Of the event being handled.
    DISPPARAMS* params = nullptr;
    const com_event_rec* event = nullptr;
    std::unique_ptr<com_call_frame_rec> frame;
    bool busy = false;
    bool delete_pending = false;
    std::vector<ObjectId> temporaries;  // objects made from the arguments of its events
    com_object_rec* owner = nullptr;    // null once the object is gone
};

namespace {

// The incoming calls, innermost last.
std::vector<com_event_conn_rec*>& current_calls() {
    static std::vector<com_event_conn_rec*> calls;
    return calls;
}

void free_now(com_event_conn_rec* connection);
HRESULT fire(com_event_conn_rec& connection, DISPID id, DISPPARAMS* params, VARIANT* result);

}  // namespace

// The sink handed to the object. Once the connection lets it go it answers E_UNEXPECTED, whoever still holds it.
class EventSink final : public IDispatch {
public:
    explicit EventSink(com_event_conn_rec& connection) : connection_(&connection) {}
    EventSink(const EventSink&) = delete;
    EventSink& operator=(const EventSink&) = delete;

    void detach() { connection_ = nullptr; }

    STDMETHODIMP QueryInterface(REFIID iid, void** result) override try {
        if (!result) return E_POINTER;
        *result = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch && (!connection_ || iid != connection_->iid)) {
            // A control's sink speaks for the control's container too.
            field_rec* widget = connection_ && connection_->owner ? connection_->owner->widget : nullptr;
            return widget && ax_requests.client_query ? ax_requests.client_query(*widget, iid, result) : E_NOINTERFACE;
        }
        *result = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    KOV_QUIET_BOUNDARY(E_OUTOFMEMORY)
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override {
        if (!connection_) return E_UNEXPECTED;
        if ((flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
        try {
            return fire(*connection_, id, params, result);
        } catch (const std::exception&) {
            return E_OUTOFMEMORY;
        }
    }

private:
    ~EventSink() = default;
    ULONG references_ = 1;
    com_event_conn_rec* connection_;
};

namespace {

VARTYPE param_type(const TYPEDESC& type) {
    if (type.vt == VT_PTR) return static_cast<VARTYPE>(param_type(*type.lptdesc) | VT_BYREF);
    if (type.vt == VT_SAFEARRAY) return static_cast<VARTYPE>(param_type(*type.lptdesc) | VT_ARRAY);
    return type.vt;
}

void build_table(com_event_conn_rec& connection, ITypeInfo& source) {
    TYPEATTR* attributes = nullptr;
    if (FAILED(source.GetTypeAttr(&attributes))) return;
    const WORD functions = attributes->cFuncs;
    source.ReleaseTypeAttr(attributes);
    for (WORD i = 0; i < functions; ++i) {
        FUNCDESC* function = nullptr;
        if (FAILED(source.GetFuncDesc(i, &function))) continue;
        com_event_rec event{.id = function->memid, .return_type = function->elemdescFunc.tdesc.vt};
        std::vector<BSTR> names(static_cast<std::size_t>(function->cParams) + 1, nullptr);
        UINT count = 0;
        source.GetNames(function->memid, names.data(), static_cast<UINT>(names.size()), &count);
        if (count > 0) event.name = com_ansi_of(names[0]);
        if (count == names.size()) {
            std::vector<com_event_param_rec> params;
            for (SHORT p = 0; p < function->cParams; ++p) {
                const ELEMDESC& described = function->lprgelemdescParam[p];
                params.push_back(
                    {com_ansi_of(names[p + 1]), param_type(described.tdesc),
                     static_cast<USHORT>(described.paramdesc.wParamFlags & (PARAMFLAG_FIN | PARAMFLAG_FOUT))});
            }
            event.params = std::move(params);
        }
        for (BSTR name : names) SysFreeString(name);
        source.ReleaseFuncDesc(function);
        connection.events.push_back(std::move(event));
    }
    std::ranges::sort(connection.events, {}, &com_event_rec::id);
}

// The type information of the object's default source interface.
ComPtr<ITypeInfo> default_source(IUnknown& object) {
    IProvideClassInfo* provider = nullptr;
    if (FAILED(object.QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&provider))) || !provider) {
        return nullptr;
    }
    ITypeInfo* class_info = nullptr;
    const HRESULT got = provider->GetClassInfo(&class_info);
    provider->Release();
    if (FAILED(got) || !class_info) return nullptr;
    ComPtr<ITypeInfo> owned_class(class_info);
    TYPEATTR* attributes = nullptr;
    if (FAILED(class_info->GetTypeAttr(&attributes))) return nullptr;
    const WORD implemented = attributes->cImplTypes;
    class_info->ReleaseTypeAttr(attributes);
    for (UINT i = 0; i < implemented; ++i) {
        INT flags = 0;
        if (FAILED(class_info->GetImplTypeFlags(i, &flags))) continue;
        if ((flags & (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE)) !=
            (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE)) {
            continue;
        }
        HREFTYPE reference = 0;
        ITypeInfo* source = nullptr;
        if (SUCCEEDED(class_info->GetRefTypeOfImplType(i, &reference)) &&
            SUCCEEDED(class_info->GetRefTypeInfo(reference, &source))) {
            return ComPtr<ITypeInfo>(source);
        }
    }
    return nullptr;
}

ComPtr<IConnectionPoint> connection_point(IUnknown& object, const IID& iid) {
    IConnectionPointContainer* container = nullptr;
    if (FAILED(object.QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))) ||
        !container) {
        return nullptr;
    }
    IConnectionPoint* point = nullptr;
    const HRESULT found = container->FindConnectionPoint(iid, &point);
    container->Release();
    return ComPtr<IConnectionPoint>(SUCCEEDED(found) ? point : nullptr);
}

void free_now(com_event_conn_rec* connection) {
    // Deleting a temporary object may free more; the list is taken first.
    const std::vector<ObjectId> temporaries = std::move(connection->temporaries);
    for (const ObjectId id : temporaries) sm_obj_delete_id(id);
    if (connection->cookie && connection->unknown) {
        if (ComPtr<IConnectionPoint> point = connection_point(*connection->unknown, connection->iid)) {
            point->Unadvise(connection->cookie);
        }
    }
    if (connection->sink) {
        connection->sink->detach();
        connection->sink->Release();
    }
    delete connection;
}

// "handler `5` `a\:b`": the handler's call text with the event's arguments in declared order.
std::optional<std::string> handler_call(com_event_conn_rec& connection, const com_event_rec& event,
                                        const DISPPARAMS& params, HRESULT& result) {
    std::string line = *event.handler;
    for (UINT i = params.cArgs; i-- > 0;) {
        VARIANT copy;
        VariantInit(&copy);
        result = VariantCopy(&copy, &params.rgvarg[i]);
        std::string text;
        // An array has no text: its argument stays empty, and the handler takes it with its receive list.
        const VARIANT* given = &copy;
        while (given->vt == (VT_BYREF | VT_VARIANT) && given->pvarVal) given = given->pvarVal;
        if (SUCCEEDED(result) && (given->vt & VT_ARRAY) == 0) {
            result = connection.owner ? com_variant_to_text(*connection.owner, copy, text) : E_UNEXPECTED;
        }
        VariantClear(&copy);
        if (FAILED(result)) return std::nullopt;
        line += " `";
        line += obj_escape_text(text, ":\\`", std::string::npos);
        line += '`';
    }
    result = S_OK;
    return line;
}

// An array as an array of the wanted element type: a copy when its own is that, else converted element by element,
// which only a one-dimensional array can be; DISP_E_TYPEMISMATCH for a value that is no array.
HRESULT array_as(const VARIANT& value, VARTYPE wanted, VARIANT& converted) {
    VariantInit(&converted);
    SAFEARRAY* source = value.parray;
    if ((value.vt & VT_ARRAY) == 0) return DISP_E_TYPEMISMATCH;
    if ((value.vt & VT_TYPEMASK) == wanted) return VariantCopy(&converted, const_cast<VARIANT*>(&value));
    if (!source || SafeArrayGetDim(source) != 1) return DISP_E_TYPEMISMATCH;
    LONG low = 0, high = -1;
    SafeArrayGetLBound(source, 1, &low);
    SafeArrayGetUBound(source, 1, &high);
    SAFEARRAY* array = SafeArrayCreateVector(wanted, 0, static_cast<ULONG>(high - low + 1));
    if (!array) return E_OUTOFMEMORY;
    for (LONG i = low; i <= high; ++i) {
        VARIANT element, changed;
        VariantInit(&element);
        VariantInit(&changed);
        if ((value.vt & VT_TYPEMASK) == VT_VARIANT) {
            SafeArrayGetElement(source, &i, &element);
        } else if (SUCCEEDED(SafeArrayGetElement(source, &i, &element.llVal))) {
            element.vt = value.vt & VT_TYPEMASK;
        }
        HRESULT put =
            wanted == VT_VARIANT ? VariantCopy(&changed, &element) : VariantChangeType(&changed, &element, 0, wanted);
        LONG index = i - low;
        if (SUCCEEDED(put)) {
            void* data = wanted == VT_VARIANT ? static_cast<void*>(&changed)
                         : wanted == VT_BSTR || wanted == VT_DISPATCH || wanted == VT_UNKNOWN
                             ? static_cast<void*>(changed.punkVal)
                             : static_cast<void*>(&changed.llVal);
            put = SafeArrayPutElement(array, &index, data);
        }
        VariantClear(&element);
        VariantClear(&changed);
        if (FAILED(put)) {
            SafeArrayDestroy(array);
            return put;
        }
    }
    converted.vt = VT_ARRAY | wanted;
    converted.parray = array;
    return S_OK;
}

// A caller's argument as a value of the declared type; false when it cannot be one. An interface given for an
// enumeration reads as its interface id of the owner.
bool frame_value(const VARIANT& given, VARTYPE declared, com_object_rec* owner, VARIANT& value) {
    VariantInit(&value);
    const VARIANT* source = &given;
    while (source->vt == (VT_BYREF | VT_VARIANT) && source->pvarVal) source = source->pvarVal;
    VARIANT plain;
    VariantInit(&plain);
    if (FAILED(VariantCopyInd(&plain, const_cast<VARIANT*>(source)))) return false;
    const VARTYPE base = declared & ~VT_BYREF;
    bool made = true;
    if ((base & VT_ARRAY) != (plain.vt & VT_ARRAY)) {
        made = false;
    } else if (base & VT_ARRAY) {
        made =
            plain.parray && SafeArrayGetDim(plain.parray) == 1 && SUCCEEDED(array_as(plain, base & VT_TYPEMASK, value));
    } else if (base == VT_VARIANT) {
        value = std::exchange(plain, VARIANT{});
    } else if (plain.vt == VT_BSTR && SysStringLen(plain.bstrVal) == 0 && base != VT_BSTR && base != VT_USERDEFINED) {
        value.vt = base;
        value.llVal = 0;
    } else if (base == VT_USERDEFINED) {
        std::string id;
        if (plain.vt == VT_BSTR) {
            value = std::exchange(plain, VARIANT{});
        } else if (plain.vt == VT_DISPATCH || plain.vt == VT_UNKNOWN) {
            made = owner && SUCCEEDED(com_variant_to_text(*owner, plain, id));
            if (made) {
                value.vt = VT_BSTR;
                value.bstrVal = com_new_bstr(id);
                made = value.bstrVal != nullptr;
            }
        } else if (plain.vt >= VT_I2 && plain.vt <= VT_UINT && plain.vt != VT_VARIANT && plain.vt != VT_I8 &&
                   plain.vt != VT_UI8) {
            made = SUCCEEDED(VariantChangeType(&value, &plain, 0, VT_BSTR));
        } else {
            made = false;
        }
    } else {
        made = SUCCEEDED(VariantChangeType(&value, &plain, 0, base));
    }
    VariantClear(&plain);
    return made;
}

// The current call's frame, built on first use; null when its arguments do not match its declared parameters.
com_call_frame_rec* frame_of(com_event_conn_rec& connection) {
    if (connection.frame) return connection.frame.get();
    const std::vector<com_event_param_rec>& declared = *connection.event->params;
    const DISPPARAMS& params = *connection.params;
    if (params.cArgs != declared.size() || params.cNamedArgs != 0) return nullptr;
    auto frame = std::make_unique<com_call_frame_rec>();
    frame->values.resize(declared.size());
    for (VARIANT& value : frame->values) VariantInit(&value);
    for (std::size_t i = 0; i < declared.size(); ++i) {
        if (!frame_value(params.rgvarg[params.cArgs - 1 - i], declared[i].type, connection.owner, frame->values[i])) {
            return nullptr;
        }
    }
    connection.frame = std::move(frame);
    return connection.frame.get();
}

// Releases what one element of an array holds, as the array's features say, and leaves it zeroed.
void release_element(const SAFEARRAY& array, void* element) {
    if (array.fFeatures & FADF_BSTR) {
        BSTR text = nullptr;
        std::memcpy(&text, element, sizeof text);
        SysFreeString(text);
    } else if (array.fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        IUnknown* object = nullptr;
        std::memcpy(&object, element, sizeof object);
        if (object) object->Release();
    } else if (array.fFeatures & FADF_VARIANT) {
        VariantClear(static_cast<VARIANT*>(element));
    }
    std::memset(element, 0, array.cbElements);
}

// Moves the elements of a one-dimensional array into the caller's, which takes their number and keeps its descriptor,
// its lower bound and its other features; what its elements held before is released. The returned array is left
// with empty elements.
HRESULT move_into(SAFEARRAY& caller, SAFEARRAY& returned) {
    if (SafeArrayGetDim(&caller) != 1 || SafeArrayGetDim(&returned) != 1 ||
        SafeArrayGetElemsize(&caller) != SafeArrayGetElemsize(&returned)) {
        return DISP_E_TYPEMISMATCH;
    }
    const ULONG count = returned.rgsabound[0].cElements;
    if (caller.rgsabound[0].cElements != count) {
        // A smaller array releases the elements it loses; a larger one gets empty ones.
        SAFEARRAYBOUND bound{count, caller.rgsabound[0].lLbound};
        if (const HRESULT resized = SafeArrayRedim(&caller, &bound); FAILED(resized)) return resized;
    }
    if (const HRESULT locked = SafeArrayLock(&caller); FAILED(locked)) return locked;
    if (const HRESULT locked = SafeArrayLock(&returned); FAILED(locked)) {
        SafeArrayUnlock(&caller);
        return locked;
    }
    auto* to = static_cast<unsigned char*>(caller.pvData);
    auto* from = static_cast<unsigned char*>(returned.pvData);
    for (ULONG i = 0; i < count; ++i, to += caller.cbElements, from += caller.cbElements) {
        release_element(caller, to);
        std::memcpy(to, from, caller.cbElements);
        std::memset(from, 0, caller.cbElements);
    }
    SafeArrayUnlock(&returned);
    SafeArrayUnlock(&caller);
    return S_OK;
}

// Stores a frame value into the caller's by-reference argument, at the width of the caller's type.
HRESULT write_back_one(const VARIANT& value, VARIANT& caller) {
    const VARTYPE target = caller.vt & ~VT_BYREF;
    if (target == VT_VARIANT) {
        VariantClear(caller.pvarVal);
        return VariantCopy(caller.pvarVal, const_cast<VARIANT*>(&value));
    }
    VARIANT changed;
    VariantInit(&changed);
    if (target & VT_ARRAY) {
        if (const HRESULT result = array_as(value, target & VT_TYPEMASK, changed); FAILED(result)) return result;
        // A caller without an array gets this one; a caller's array stays its own, with these elements in it.
        HRESULT moved = S_OK;
        if (!*caller.pparray) {
            std::swap(*caller.pparray, changed.parray);
        } else if (changed.parray) {
            moved = move_into(**caller.pparray, *changed.parray);
        }
        VariantClear(&changed);
        return moved;
    }
    const VARTYPE source_type = value.vt == VT_USERDEFINED ? target : value.vt;
    VARIANT typed = value;
    typed.vt = source_type;
    if (const HRESULT result = VariantChangeType(&changed, &typed, 0, target); FAILED(result)) return result;
    switch (target) {
        case VT_I2:
        case VT_UI2:
        case VT_BOOL: std::memcpy(caller.byref, &changed.iVal, 2); break;
        case VT_I1:
        case VT_UI1: std::memcpy(caller.byref, &changed.bVal, 1); break;
        case VT_R8:
        case VT_DATE:
        case VT_CY:
        case VT_I8:
        case VT_UI8: std::memcpy(caller.byref, &changed.llVal, 8); break;
        case VT_BSTR:
            SysFreeString(*caller.pbstrVal);
            *caller.pbstrVal = std::exchange(changed.bstrVal, nullptr);
            break;
        case VT_DISPATCH:
        case VT_UNKNOWN:
            if (*caller.ppunkVal) (*caller.ppunkVal)->Release();
            *caller.ppunkVal = std::exchange(changed.punkVal, nullptr);
            break;
        default: std::memcpy(caller.byref, &changed.lVal, 4); break;
    }
    VariantClear(&changed);
    return S_OK;
}

HRESULT write_back(com_event_conn_rec& connection) {
    const std::vector<com_event_param_rec>& declared = *connection.event->params;
    DISPPARAMS& params = *connection.params;
    for (std::size_t i = 0; i < declared.size() && i < params.cArgs; ++i) {
        VARIANT& caller = params.rgvarg[params.cArgs - 1 - i];
        if ((declared[i].type & VT_BYREF) == 0 || (caller.vt & VT_BYREF) == 0 || !declared[i].gives_out()) continue;
        if (const HRESULT result = write_back_one(connection.frame->values[i], caller); FAILED(result)) return result;
    }
    return S_OK;
}

HRESULT fire(com_event_conn_rec& connection, DISPID id, DISPPARAMS* params, VARIANT* result) {
    const auto found = std::ranges::lower_bound(connection.events, id, {}, &com_event_rec::id);
    if (found == connection.events.end() || found->id != id || !found->handler) return S_OK;
    const com_event_rec& event = *found;
    DISPPARAMS none{};
    if (!params) params = &none;

    HRESULT answer = S_OK;
    const std::optional<std::string> line = handler_call(connection, event, *params, answer);
    if (!line) return answer;

    if (connection.control) connection.control->FreezeEvents(TRUE);
    // A control's handler runs on the control's screen. Each event undoes its own selection.
    field_rec* const widget = connection.owner ? connection.owner->widget : nullptr;
    const bool selected = widget && ax_requests.event_begins && ax_requests.event_begins(*widget);
    const bool was_busy = std::exchange(connection.busy, true);
    DISPPARAMS* const outer_params = std::exchange(connection.params, params);
    const com_event_rec* const outer_event = std::exchange(connection.event, &event);
    std::unique_ptr<com_call_frame_rec> outer_frame = std::move(connection.frame);
    current_calls().push_back(&connection);

    // The handler's own result is not the event's; only a handler that cannot be called is.
    if (kpl_call_named_function(*line, CallOption::expanded).error != 0) answer = E_OUTOFMEMORY;
    send_notice(PX_EV_WAKE);

    if (connection.frame && event.params) {
        const HRESULT written = write_back(connection);
        if (SUCCEEDED(answer)) answer = written;
    }
    if (result && event.return_type != VT_VOID && event.return_type != VT_EMPTY) {
        VariantInit(result);
        result->llVal = 0;
        result->vt = event.return_type;
    }

    // This event is the top of the incoming calls; an outer event of the same object stays below it.
    current_calls().pop_back();
    connection.frame = std::move(outer_frame);
    connection.event = outer_event;
    connection.params = outer_params;
    connection.busy = was_busy;
    if (widget && ax_requests.event_ends) ax_requests.event_ends(selected);
    if (connection.control) connection.control->FreezeEvents(FALSE);
    if (connection.delete_pending && !was_busy) free_now(&connection);
    return answer;
}

com_event_conn_rec* current_call() { return current_calls().empty() ? nullptr : current_calls().back(); }

// The closing of a list that may be wrapped in "(" and "{": 1, or the message of what is wrong.
int close_list(std::string_view rest, bool parenthesis, bool brace) {
    rest = rt_skip_blanks(rest);
    if (rest.starts_with('}')) {
        if (!brace) return SM_ILL_RCURLY;
        rest = rt_skip_blanks(rest.substr(1));
    } else if (brace) {
        return SM_MISSING_RCURLY;
    }
    if (rest.starts_with(')')) {
        if (!parenthesis) return SM_ILL_RIGHT;
        rest = rt_skip_blanks(rest.substr(1));
    } else if (parenthesis) {
        return SM_MISSPARENS;
    }
    return rest.empty() ? 1 : SM_EXCESS;
}

template <typename Each>
int for_listed_params(std::string_view text, bool out, Each&& each) {
    if (rt_skip_blanks(text).empty()) return 1;
    com_event_conn_rec* connection = current_call();
    if (!connection) return 0;
    if (!connection->event->params) return 1;
    com_call_frame_rec* frame = frame_of(*connection);
    if (!frame) return 0;
    std::string_view cursor = rt_skip_blanks(text);
    const bool parenthesis = cursor.starts_with('(');
    if (parenthesis) cursor = rt_skip_blanks(cursor.substr(1));
    const bool brace = cursor.starts_with('{');
    if (brace) cursor = rt_skip_blanks(cursor.substr(1));
    const std::vector<com_event_param_rec>& declared = *connection->event->params;
    for (std::size_t i = 0; i < declared.size(); ++i) {
        if (out ? !declared[i].gives_out() : !declared[i].takes_in()) continue;
        if (const int error = each(*connection, declared[i], frame->values[i], cursor)) return error;
        cursor = rt_skip_blanks(cursor);
        if (!cursor.starts_with(',')) break;
        cursor = rt_skip_blanks(cursor.substr(1));
    }
    return close_list(cursor, parenthesis, brace);
}

}  // namespace

com_event_conn_rec* com_event_connect(com_object_rec& owner) {
    if (!owner.unknown) return nullptr;
    ComPtr<ITypeInfo> source = default_source(*owner.unknown);
    if (!source) return nullptr;
    auto connection = std::make_unique<com_event_conn_rec>();
    connection->owner = &owner;
    build_table(*connection, *source);
    TYPEATTR* attributes = nullptr;
    if (FAILED(source->GetTypeAttr(&attributes))) return nullptr;
    connection->iid = attributes->guid;
    source->ReleaseTypeAttr(attributes);
    owner.unknown->AddRef();
    connection->unknown.reset(owner.unknown.get());
    if (owner.control) {
        owner.control->AddRef();
        connection->control.reset(owner.control.get());
    }
    if (ComPtr<IConnectionPoint> point = connection_point(*owner.unknown, connection->iid)) {
        connection->sink = new EventSink(*connection);
        if (FAILED(point->Advise(connection->sink, &connection->cookie))) connection->cookie = 0;
    }
    return connection.release();
}

void com_event_conn_free(com_event_conn_rec* connection) {
    if (!connection) return;
    connection->owner = nullptr;
    if (connection->busy) {
        connection->delete_pending = true;
        return;
    }
    free_now(connection);
}

HRESULT com_event_query(com_event_conn_rec* connection, REFIID iid, void** result) {
    if (!connection || !connection->sink || iid != connection->iid) return E_NOINTERFACE;
    connection->sink->AddRef();
    *result = static_cast<IDispatch*>(connection->sink);
    return S_OK;
}

HRESULT com_event_handler_set(com_event_conn_rec* connection, std::string_view event, std::string_view handler) {
    if (!connection || connection->events.empty()) return E_NOINTERFACE;
    for (com_event_rec& each : connection->events) {
        if (!equals_caseless(each.name, event)) continue;
        each.handler = std::string(handler);
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

int com_receive_args(std::string_view text) {
    return for_listed_params(
        text, false,
        [](com_event_conn_rec& connection, const com_event_param_rec&, const VARIANT& value, std::string_view& cursor) {
            ComValue target;
            if (const int error = com_eval_value(cursor, target)) return error;
            if (!target.target) return static_cast<int>(SM_FNUM);
            return com_variant_to_ref(value, *target.target,
                                      [&connection](ObjectId id) { connection.temporaries.push_back(id); });
        });
}

int com_return_args(std::string_view text) {
    return for_listed_params(
        text, true,
        [](com_event_conn_rec&, const com_event_param_rec& declared, VARIANT& value, std::string_view& cursor) {
            const VARTYPE type = static_cast<VARTYPE>(declared.type & ~VT_BYREF);
            if (type == VT_VARIANT) {
                VariantClear(&value);
                return com_parse_typed_value(cursor, VT_VARIANT, &value);
            }
            void* data = (type & VT_ARRAY) ? static_cast<void*>(&value.parray) : static_cast<void*>(&value.llVal);
            const int error = com_parse_typed_value(cursor, type, data);
            if (error == 0) value.vt = type == VT_USERDEFINED ? VARTYPE{VT_BSTR} : type;
            return error;
        });
}

}  // namespace kov
