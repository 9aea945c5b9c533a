// The automation engine: COM objects and their dispatch interfaces as objects with ids, members called by name
// through IDispatch, and values that cross as text.
#include <windows.h>

#include <ole2.h>
#include <oleauto.h>
#include <olectl.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <kov/com.h>
#include <kov/messages.h>

#include "com/call_text.h"
#include "com/engine/arguments_win32.h"
#include "com/engine/automation.h"
#include "com/engine/events_win32.h"
#include "com/engine/records_win32.h"
#include "com/interface.h"
#include "com/result.h"
#include "com/wide_text.h"
#include "fields/scanning.h"
#include "kpl/errors.h"
#include "objects/com_hook.h"
#include "objects/ids.h"
#include "runtime/format.h"
#include "runtime/text.h"
#include "screen/windows/screen_hold.h"

namespace kov {
namespace {

constexpr int max_member_name = 256;
constexpr int not_created = -4;

// The OLE builds whose automation behaves as this engine expects.
constexpr WORD required_ole_major = 23;
constexpr WORD required_ole_minor = 639;

// Texts handed back stay valid until the next request.
std::string result_text;

// Every COM object alive, so that releasing them all is linear.
std::unordered_set<com_object_rec*>& live_objects() {
    static std::unordered_set<com_object_rec*> objects;
    return objects;
}

// --- Records --------------------------------------------------------------------------------------------------

com_interface_rec* make_interface(com_object_rec& owner, IDispatch* dispatch) {
    auto record = std::make_unique<com_interface_rec>(owner);
    record->dispatch.reset(dispatch);
    ITypeInfo* info = nullptr;
    if (SUCCEEDED(dispatch->GetTypeInfo(0, com_default_locale, &info)) && info) {
        ITypeComp* comp = nullptr;
        if (SUCCEEDED(info->GetTypeComp(&comp))) record->type_comp.reset(comp);
        info->Release();
    }
    record->id = obj_id_register(*record);
    owner.by_pointer.emplace(dispatch, record.get());
    return record.release();
}

void destroy_object(com_object_rec& object);

bool holds_only_default(const com_object_rec& owner) {
    return owner.interfaces.empty() ||
           (owner.interfaces.size() == 1 && owner.interfaces.front()->id == owner.default_id);
}

void free_interface(com_interface_rec& record) {
    obj_release_links(record);
    delete &record;
}

void destroy_interface(com_interface_rec& record) {
    com_object_rec& owner = *record.owner;
    owner.by_pointer.erase(record.dispatch.get());
    owner.interfaces.erase(record.place);
    free_interface(record);
    if (owner.state == ObjectState::released && holds_only_default(owner)) destroy_object(owner);
}

void destroy_interfaces(com_object_rec& object) {
    while (!object.interfaces.empty()) {
        com_interface_rec* last = object.interfaces.back();
        object.interfaces.pop_back();
        object.by_pointer.erase(last->dispatch.get());
        free_interface(*last);
    }
}

void destroy_object(com_object_rec& object) {
    if (object.state == ObjectState::destroying) return;
    object.state = ObjectState::destroying;
    live_objects().erase(&object);
    if (object.events) com_event_conn_free(std::exchange(object.events, nullptr));
    obj_release_links(object);
    destroy_interfaces(object);
    object.control.reset();
    object.unknown.reset();
    if (object.picture_bitmap) DeleteObject(object.picture_bitmap);
    delete &object;
}

// The COM object of a request's target: its own, an interface's owner, or a control's.
com_object_rec* owner_of(object_rec* object) {
    if (!object) return nullptr;
    if (auto* record = object_cast<com_interface_rec>(object)) return record->owner;
    if (auto* owner = object_cast<com_object_rec>(object)) return owner;
    return ax_requests.owner_of ? ax_requests.owner_of(*object) : nullptr;
}

com_interface_rec* first_interface(object_rec* object) {
    if (auto* record = object_cast<com_interface_rec>(object)) return record;
    com_object_rec* owner = owner_of(object);
    return owner && !owner->interfaces.empty() ? owner->interfaces.front() : nullptr;
}

// --- Class names ----------------------------------------------------------------------------------------------

std::optional<std::string> registry_text(HKEY key, const char* subkey) {
    char buffer[1024];
    LONG size = sizeof buffer;
    if (RegQueryValueA(key, subkey, buffer, &size) != ERROR_SUCCESS || size <= 1) return std::nullopt;
    return std::string(buffer, std::strlen(buffer));
}

// A class's id from its ProgID, else from the names registered with every class.
std::optional<CLSID> clsid_of_name(std::string_view name) {
    const std::string key = std::string(name) + "\\CLSID";
    if (const auto direct = registry_text(HKEY_CLASSES_ROOT, key.c_str()); direct && direct->size() == 38) {
        return com_clsid_of_text(*direct);
    }
    HKEY classes = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_READ, &classes) != ERROR_SUCCESS) return std::nullopt;
    std::optional<CLSID> found;
    char subkey[256];
    for (DWORD index = 0; !found; ++index) {
        DWORD length = sizeof subkey;
        if (RegEnumKeyExA(classes, index, subkey, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        if (length != 38) continue;
        HKEY entry = nullptr;
        if (RegOpenKeyExA(classes, subkey, 0, KEY_READ, &entry) != ERROR_SUCCESS) continue;
        const bool served = registry_text(entry, "InprocServer32") || registry_text(entry, "LocalServer32") ||
                            registry_text(entry, "AppID");
        if (served) {
            for (const char* names : {"VersionIndependentProgID", "ProgID", static_cast<const char*>(nullptr)}) {
                const auto registered = registry_text(entry, names);
                if (registered && equals_caseless(*registered, name)) {
                    found = com_clsid_of_text(subkey);
                    break;
                }
            }
        }
        RegCloseKey(entry);
    }
    RegCloseKey(classes);
    return found;
}

// --- Members --------------------------------------------------------------------------------------------------

// A declared type as the engine converts to it: each value keeps its width.
VARTYPE vartype_of(const TYPEDESC& type) {
    switch (type.vt) {
        case VT_PTR: {
            const VARTYPE inner = vartype_of(*type.lptdesc);
            return inner == 0 || (inner & VT_BYREF) ? 0 : inner | VT_BYREF;
        }
        case VT_SAFEARRAY: {
            const VARTYPE inner = vartype_of(*type.lptdesc);
            return inner == 0 || (inner & VT_ARRAY) ? 0 : inner | VT_ARRAY;
        }
        case VT_HRESULT: return VT_I4;
        case VT_I1:
        case VT_UI1:
        case VT_I2:
        case VT_UI2:
        case VT_I4:
        case VT_UI4:
        case VT_I8:
        case VT_UI8:
        case VT_INT:
        case VT_UINT:
        case VT_R4:
        case VT_R8:
        case VT_BSTR:
        case VT_DISPATCH:
        case VT_BOOL:
        case VT_VARIANT:
        case VT_UNKNOWN:
        case VT_VOID: return type.vt;
        case VT_ERROR: return VT_I4;
        default: return 0;
    }
}

void bind_with_type_comp(ITypeComp& comp, std::string_view name, InvokeKind kind, Member& member) {
    const Bstr wide(name);
    const ULONG hash = LHashValOfNameSys(SYS_WIN32, LOCALE_USER_DEFAULT, wide.text);
    const WORD flags = kind == InvokeKind::get   ? INVOKE_PROPERTYGET
                       : kind == InvokeKind::put ? INVOKE_PROPERTYPUT
                                                 : INVOKE_FUNC;
    ITypeInfo* info = nullptr;
    DESCKIND desc_kind = DESCKIND_NONE;
    BINDPTR bound{};
    if (FAILED(comp.Bind(wide.text, hash, flags, &info, &desc_kind, &bound))) return;
    if (desc_kind == DESCKIND_FUNCDESC) {
        const FUNCDESC& function = *bound.lpfuncdesc;
        member.id = function.memid;
        member.declared = true;
        const SHORT count = function.cParams;
        if (kind == InvokeKind::put && count > 0) {
            member.value_type = vartype_of(function.lprgelemdescParam[count - 1].tdesc);
        } else if (kind == InvokeKind::get && count > 0 &&
                   (function.lprgelemdescParam[count - 1].paramdesc.wParamFlags & PARAMFLAG_FRETVAL)) {
            member.value_type = vartype_of(function.lprgelemdescParam[count - 1].tdesc);
        } else {
            member.value_type = vartype_of(function.elemdescFunc.tdesc);
        }
        for (SHORT i = 0; i < count; ++i) {
            const ELEMDESC& param = function.lprgelemdescParam[i];
            const USHORT param_flags = param.paramdesc.wParamFlags;
            if (param_flags & PARAMFLAG_FRETVAL) break;
            ParamType type{vartype_of(param.tdesc), (param_flags & PARAMFLAG_FOUT) != 0,
                           (param_flags & PARAMFLAG_FIN) != 0 || (param_flags & PARAMFLAG_FOUT) == 0};
            if (type.type & VT_BYREF) type.out = true;
            member.params.push_back(type);
        }
        info->ReleaseFuncDesc(bound.lpfuncdesc);
    } else if (desc_kind == DESCKIND_VARDESC) {
        member.id = bound.lpvardesc->memid;
        member.value_type = vartype_of(bound.lpvardesc->elemdescVar.tdesc);
        info->ReleaseVarDesc(bound.lpvardesc);
    } else if (desc_kind == DESCKIND_TYPECOMP && bound.lptcomp) {
        bound.lptcomp->Release();
    }
    if (info) info->Release();
    if (member.value_type == 0 && member.id != DISPID_UNKNOWN) member.kind = InvokeKind::any;
}

// The cached member, learnt on first use. Null, with DISP_E_MEMBERNOTFOUND recorded, when the object has none.
const Member* member_lookup(com_interface_rec& record, std::string_view name, InvokeKind kind) {
    auto found = record.members.find(name);
    if (found == record.members.end()) found = record.members.try_emplace(std::string(name)).first;
    std::deque<Member>& entries = found->second;
    for (const Member& entry : entries) {
        if (entry.kind == kind || entry.kind == InvokeKind::any) return &entry;
        if (entry.kind == InvokeKind::not_found) {
            com_set_result(DISP_E_MEMBERNOTFOUND);
            return nullptr;
        }
    }
    Member member{.kind = kind};
    if (record.type_comp) bind_with_type_comp(*record.type_comp, name, kind, member);
    if (member.id == DISPID_UNKNOWN) {
        const Bstr wide(name);
        LPOLESTR names[] = {wide.text};
        member.kind = SUCCEEDED(record.dispatch->GetIDsOfNames(IID_NULL, names, 1, com_default_locale, &member.id))
                          ? InvokeKind::any
                          : InvokeKind::not_found;
    }
    entries.push_back(std::move(member));
    if (entries.back().kind == InvokeKind::not_found) {
        com_set_result(DISP_E_MEMBERNOTFOUND);
        return nullptr;
    }
    return &entries.back();
}

// --- Member texts ---------------------------------------------------------------------------------------------

struct ParsedMember {
    std::string_view name;
    std::string_view arguments;  // the list between the brackets
    bool has_list = false;
    bool continues = false;  // a "." follows
};

// One member of a path; the cursor moves past it. Nothing after a KPL error or STG_E_INVALIDPARAMETER.
std::optional<ParsedMember> parse_member(std::string_view& cursor, const char* argument_text) {
    cursor = rt_skip_blanks(cursor);
    std::size_t length = 0;
    while (length < cursor.size() && std::string_view("([. ").find(cursor[length]) == std::string_view::npos) {
        ++length;
    }
    if (length == 0 || length > max_member_name) return std::nullopt;
    ParsedMember member{.name = cursor.substr(0, length)};
    cursor = rt_skip_blanks(cursor.substr(length));
    if (cursor.empty()) {
        if (argument_text && *argument_text) {
            member.arguments = argument_text;
            member.has_list = true;
        }
        return member;
    }
    if (cursor.front() == '.') {
        cursor.remove_prefix(1);
        member.continues = true;
        return member;
    }
    if (cursor.front() != '(' && cursor.front() != '[') return std::nullopt;
    const char close = cursor.front() == '(' ? ')' : ']';
    const auto end = ref_find_closing_bracket(cursor, cursor.front(), close);
    const std::size_t stop = end ? *end - 1 : cursor.size();
    member.arguments = cursor.substr(1, stop - 1);
    member.has_list = true;
    cursor = rt_skip_blanks(cursor.substr(end ? *end : cursor.size()));
    if (cursor.starts_with('.')) {
        cursor.remove_prefix(1);
        member.continues = true;
    } else if (!cursor.empty()) {
        return std::nullopt;
    }
    return member;
}

// The argument list read into VARIANTs, last first. False after the fault is recorded or reported.

// --- Invocation -----------------------------------------------------------------------------------------------

HRESULT invoke(com_interface_rec& record, DISPID id, WORD flags, DISPPARAMS& params, VARIANT* result) {
    EXCEPINFO exception{};
    UINT argument_error = 0;
    const HRESULT hresult =
        record.dispatch->Invoke(id, IID_NULL, com_default_locale, flags, &params, result, &exception, &argument_error);
    if (hresult == DISP_E_EXCEPTION) {
        if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
        const HRESULT reported = exception.scode ? exception.scode : hresult;
        const std::string text = com_ansi_of(exception.bstrDescription);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        if (text.empty()) {
            com_set_result(reported);
        } else {
            com_set_result(reported, text);
        }
        return reported;
    }
    com_set_result(hresult);
    return hresult;
}

// The value of a put: a typed array, "@obj(id)", or a text converted to the member's type.
HRESULT put_value(std::string_view written, const Member& member, VARIANT& value) {
    written = rt_skip_blanks(written);
    if (const std::optional<VARTYPE> array = com_array_form_type(written)) {
        value.vt = *array;
        value.parray = nullptr;
        std::string_view cursor = written;
        const int error = com_parse_typed_value(cursor, static_cast<VARTYPE>(*array & ~VT_ARRAY), &value.parray);
        if (error || !rt_skip_blanks(cursor).empty()) return E_INVALIDARG;
        return S_OK;
    }
    if (written.starts_with("@obj(")) {
        const std::optional<std::int32_t> id =
            written.ends_with(')') ? parse_integer(written.substr(5, written.size() - 6)) : std::nullopt;
        IDispatch* dispatch = nullptr;
        if (!id || *id <= 0 || FAILED(com_dispatch_of_id(*id, dispatch))) return E_INVALIDARG;
        value.vt = VT_DISPATCH;
        value.pdispVal = dispatch;
        return S_OK;
    }
    VARTYPE type = static_cast<VARTYPE>(member.value_type & ~VT_BYREF);
    if (type == VT_USERDEFINED || type == VT_EMPTY || type == VT_VARIANT || (type & VT_ARRAY)) type = VT_BSTR;
    const ComValue text{.value = calc_value_rec::of_string(std::string(written))};
    if (com_store_value(text, type, &value.llVal) != 0) return E_INVALIDARG;
    value.vt = type;
    return S_OK;
}

// Runs one member on the interface; the result text for a get or method. False after the failure is recorded.
bool run_member(com_interface_rec& record, const ParsedMember& parsed, InvokeKind kind, const char* value_text,
                std::string* text) {
    const Member* member = member_lookup(record, parsed.name, kind);
    if (!member) return false;
    const ComArguments::Lease arguments;
    if (parsed.has_list && !arguments->parse(parsed.arguments, member)) return false;

    DISPID named = DISPID_PROPERTYPUT;
    if (kind == InvokeKind::put) {
        VARIANT value{};
        if (FAILED(put_value(text_view(value_text), *member, value))) {
            VariantClear(&value);
            com_set_result(E_INVALIDARG);
            return false;
        }
        arguments->put_first(value);
    }
    DISPPARAMS params{arguments->values(), kind == InvokeKind::put ? &named : nullptr, arguments->count(),
                      kind == InvokeKind::put ? 1u : 0u};

    VARIANT result;
    VariantInit(&result);
    const WORD flags = kind == InvokeKind::get   ? DISPATCH_PROPERTYGET
                       : kind == InvokeKind::put ? DISPATCH_PROPERTYPUT
                                                 : DISPATCH_METHOD;
    const HRESULT hresult = invoke(record, member->id, flags, params, kind == InvokeKind::put ? nullptr : &result);
    if (FAILED(hresult)) {
        VariantClear(&result);
        return false;
    }
    if (kind == InvokeKind::method && !arguments->write_back(*member)) {
        VariantClear(&result);
        return false;
    }
    if (text) {
        const HRESULT converted = com_variant_to_text(*record.owner, result, *text);
        VariantClear(&result);
        if (FAILED(converted)) {
            com_set_result(converted);
            return false;
        }
    }
    return true;
}

int run_path(object_rec* target, const char* path, const char* argument_text, InvokeKind kind, const char* value_text,
             const char*& result) {
    com_interface_rec* current = first_interface(target);
    if (!current) {
        com_set_result(E_NOINTERFACE);
        return -1;
    }
    std::vector<ObjectId> temporary;
    const auto drop_temporaries = [&] {
        for (const ObjectId id : temporary) {
            if (obj_from_id(id)) sm_com_obj_destroy(id, 0);
        }
    };
    std::string_view cursor = text_view(path);
    while (true) {
        std::optional<ParsedMember> member = parse_member(cursor, argument_text);
        if (!member) {
            com_set_result(STG_E_INVALIDPARAMETER);
            drop_temporaries();
            return -1;
        }
        if (!member->continues) {
            std::string text;
            const bool ran = run_member(*current, *member, kind, value_text, kind == InvokeKind::put ? nullptr : &text);
            drop_temporaries();
            if (!ran) return -1;
            result_text = std::move(text);
            result = result_text.c_str();
            return 0;
        }
        std::string text;
        const std::size_t known = current->owner->by_pointer.size();
        if (!run_member(*current, *member, InvokeKind::get, nullptr, &text)) {
            drop_temporaries();
            return -1;
        }
        const auto id = parse_integer(text);
        com_interface_rec* next = id ? object_cast<com_interface_rec>(obj_from_id(*id)) : nullptr;
        if (!next) {
            com_set_result(E_NOINTERFACE);
            drop_temporaries();
            return -1;
        }
        // Only an interface that this request made is temporary.
        if (current->owner->by_pointer.size() > known) {
            if (!temporary.empty()) {
                sm_com_obj_destroy(temporary.back(), 0);
                temporary.pop_back();
            }
            temporary.push_back(*id);
        }
        current = next;
    }
}

// --- Requests -------------------------------------------------------------------------------------------------

int create(com_request_rec& request, ComRequest code) {
    request.object_id = not_created;
    std::optional<CLSID> clsid = code == ComRequest::create_from_clsid ? com_clsid_of_text(text_view(request.name))
                                                                       : clsid_of_name(text_view(request.name));
    if (!clsid) {
        com_set_result(code == ComRequest::create_from_clsid ? E_NOINTERFACE : REGDB_E_CLASSNOTREG);
        return 0;
    }
    IUnknown* unknown = nullptr;
    HRESULT result = E_FAIL;
    if (code == ComRequest::attach_running) {
        result = GetActiveObject(*clsid, nullptr, &unknown);
    } else if (request.license) {
        IClassFactory2* factory = nullptr;
        result = CoGetClassObject(*clsid, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory2,
                                  reinterpret_cast<void**>(&factory));
        if (SUCCEEDED(result)) {
            const Bstr key(text_view(request.license));
            result = factory->CreateInstanceLic(nullptr, nullptr, IID_IUnknown, key.text,
                                                reinterpret_cast<void**>(&unknown));
            factory->Release();
        }
    } else if (code == ComRequest::create_server) {
        result = CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                                  IID_IUnknown, reinterpret_cast<void**>(&unknown));
        if (SUCCEEDED(result)) result = OleRun(unknown);
    } else {
        result = CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(&unknown));
    }
    if (SUCCEEDED(result) && unknown) {
        request.object_id = com_object_from_pointer(std::exchange(unknown, nullptr), result);
    }
    if (unknown) unknown->Release();
    com_set_result(result);
    return 0;
}

int release_record(object_rec& object) {
    if (auto* record = object_cast<com_interface_rec>(&object)) {
        destroy_interface(*record);
    } else if (auto* owner = object_cast<com_object_rec>(&object)) {
        owner->state = ObjectState::released;
        if (holds_only_default(*owner)) destroy_object(*owner);
    }
    CoFreeUnusedLibraries();
    return 0;
}

void release_all() {
    while (!live_objects().empty()) destroy_object(**live_objects().begin());
    CoFreeUnusedLibraries();
}

// Whether the object's type library describes the interface as one that IDispatch serves, a dispatch interface or
// a dual one: only then may a pointer to it be called as IDispatch.
bool serves_dispatch(com_object_rec& owner, const IID& iid) {
    if (iid == IID_IDispatch) return true;
    ITypeInfo* known = nullptr;
    IProvideClassInfo* provider = nullptr;
    if (SUCCEEDED(owner.unknown->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&provider))) &&
        provider) {
        if (FAILED(provider->GetClassInfo(&known))) known = nullptr;
        provider->Release();
    }
    if (!known && !owner.interfaces.empty() &&
        FAILED(owner.interfaces.front()->dispatch->GetTypeInfo(0, com_default_locale, &known))) {
        known = nullptr;
    }
    if (!known) return false;
    const ComPtr<ITypeInfo> held(known);
    ITypeLib* raw_library = nullptr;
    UINT index = 0;
    if (FAILED(known->GetContainingTypeLib(&raw_library, &index)) || !raw_library) return false;
    const ComPtr<ITypeLib> library(raw_library);
    ITypeInfo* raw_described = nullptr;
    if (FAILED(library->GetTypeInfoOfGuid(iid, &raw_described)) || !raw_described) return false;
    const ComPtr<ITypeInfo> described(raw_described);
    TYPEATTR* attributes = nullptr;
    if (FAILED(described->GetTypeAttr(&attributes))) return false;
    const bool serves = attributes->typekind == TKIND_DISPATCH || (attributes->wTypeFlags & TYPEFLAG_FDUAL) != 0;
    described->ReleaseTypeAttr(attributes);
    return serves;
}

int other_interface(com_request_rec& request) {
    com_object_rec* owner = owner_of(request.node.object);
    if (!owner) return request.object_id = -1;
    std::string braced(text_view(request.name));
    if (braced.size() == 36) braced = "{" + braced + "}";
    IID iid;
    const Bstr wide(braced);
    if (braced.size() != 38 || FAILED(IIDFromString(wide.text, &iid))) return request.object_id = 0;
    IUnknown* pointer = nullptr;
    if (FAILED(sm_com_QueryInterface(request.object_id, &iid, reinterpret_cast<void**>(&pointer))) || !pointer) {
        return request.object_id = 0;
    }
    // A dispatch interface is kept as the one asked for; any other stands for its object's IDispatch.
    VARIANT value;
    value.vt = serves_dispatch(*owner, iid) ? VT_DISPATCH : VT_UNKNOWN;
    value.punkVal = pointer;
    const ObjectId id = com_interface_id_of(*owner, value);
    pointer->Release();
    return request.object_id = id < 0 ? 0 : id;
}

int set_handler(com_request_rec& request) {
    com_object_rec* owner = owner_of(request.node.object);
    const HRESULT result =
        com_event_handler_set(owner ? owner->events : nullptr, text_view(request.name), text_view(request.value));
    com_set_result(result);
    return SUCCEEDED(result) ? 0 : -1;
}

int dispatch(ComRequest code, com_request_rec& request) {
    // A call to an object of another program takes in messages while it waits for the answer, however long: the
    // caller goes on with its screens once it is answered, so the call holds them as a dialog does.
    const ScreenHold hold;
    switch (code) {
        case ComRequest::release_interfaces:
        case ComRequest::call_method:
        case ComRequest::set_handler:
        case ComRequest::other_interface:
            request.node = obj_id_lookup(request.object_id);
            if (!request.node.object) return -1;
            break;
        default: break;
    }
    switch (code) {
        case ComRequest::get_property:
            return run_path(request.node.object, request.name, request.arguments, InvokeKind::get, nullptr,
                            request.result);
        case ComRequest::put_property:
            return run_path(request.node.object, request.name, request.arguments, InvokeKind::put, request.value,
                            request.result);
        case ComRequest::call_method:
            return run_path(request.node.object, request.name, request.arguments, InvokeKind::method, nullptr,
                            request.result);
        case ComRequest::create_from_clsid:
        case ComRequest::create_from_name:
        case ComRequest::create_server:
        case ComRequest::attach_running: return create(request, code);
        case ComRequest::release_interfaces:
            if (auto* owner = object_cast<com_object_rec>(request.node.object)) destroy_interfaces(*owner);
            return 0;
        case ComRequest::release_record: return request.object ? release_record(*request.object) : 0;
        case ComRequest::set_handler: return set_handler(request);
        case ComRequest::receive_args: return com_receive_args(text_view(request.arguments));
        case ComRequest::return_args: return com_return_args(text_view(request.arguments));
        case ComRequest::shut_down:
            if (ole_shutdown_hook) ole_shutdown_hook();
            if (ax_requests.release_all) ax_requests.release_all();
            release_all();
            com_request_hook = nullptr;
            com_query_interface_hook = nullptr;
            com_load_picture_hook = nullptr;
            return 0;
        case ComRequest::hresult_text:
            result_text = com_hresult_text(request.object_id);
            request.result = result_text.c_str();
            return 0;
        case ComRequest::release_all: release_all(); return 0;
        case ComRequest::other_interface: return other_interface(request);
    }
    return -1;
}

int query_interface(object_rec& object, const void* interface_id, void** result) {
    const IID& iid = *static_cast<const IID*>(interface_id);
    if (auto* record = object_cast<com_interface_rec>(&object)) return record->dispatch->QueryInterface(iid, result);
    if (com_object_rec* owner = owner_of(&object)) return owner->unknown->QueryInterface(iid, result);
    return E_NOINTERFACE;
}

// A picture of the shell's, wrapped as an OLE picture object that owns its bitmap.
int load_picture(const char* name, int width, int height) {
    HBITMAP bitmap =
        com_picture_bitmap_hook ? static_cast<HBITMAP>(com_picture_bitmap_hook(name, width, height)) : nullptr;
    if (!bitmap) {
        com_set_result(DISP_E_PARAMNOTFOUND);
        return not_created;
    }
    PICTDESC description{};
    description.cbSizeofstruct = sizeof description;
    description.picType = PICTYPE_BITMAP;
    description.bmp.hbitmap = bitmap;
    IDispatch* picture = nullptr;
    HRESULT result = OleCreatePictureIndirect(&description, IID_IDispatch, TRUE, reinterpret_cast<void**>(&picture));
    if (FAILED(result) || !picture) {
        DeleteObject(bitmap);
        com_set_result(FAILED(result) ? result : E_UNEXPECTED);
        return -2;
    }
    // The picture owns the bitmap; the object only remembers it.
    const ObjectId id = com_object_from_pointer(picture, result);
    com_set_result(result);
    return id > 0 ? id : -2;
}

int com_startup(std::int32_t ole_started) {
    const DWORD build = com_ole_build_version_hook ? com_ole_build_version_hook() : OleBuildVersion();
    if (HIWORD(build) != required_ole_major || LOWORD(build) < required_ole_minor) return 2;
    if (FAILED(ole_started)) {
        com_record_result(ole_started, com_hresult_text(ole_started));
        return 2;
    }
    com_request_hook = dispatch;
    com_query_interface_hook = query_interface;
    com_load_picture_hook = load_picture;
    com_register_provider();
    return 0;
}

}  // namespace

AxRequests ax_requests;

Bstr::Bstr(std::string_view value) {
    const ComWideChar* wide = com_ansi_to_wide(value);
    text = SysAllocStringLen(wide, static_cast<UINT>(std::wcslen(wide)));
}

std::string com_ansi_of(const wchar_t* text, std::size_t length) {
    return text ? std::string(com_wide_to_ansi(text, length)) : std::string();
}

BSTR com_new_bstr(std::string_view text) {
    const ComWideChar* wide = com_ansi_to_wide(text);
    return SysAllocStringLen(wide, static_cast<UINT>(std::wcslen(wide)));
}

std::optional<CLSID> com_clsid_of_text(std::string_view text) {
    std::string braced(text);
    if (text.size() == 36) braced = "{" + braced + "}";
    if (braced.size() != 38) return std::nullopt;
    const Bstr wide(braced);
    CLSID clsid;
    if (FAILED(CLSIDFromString(wide.text, &clsid))) return std::nullopt;
    CLSID replacement;
    if (OleGetAutoConvert(clsid, &replacement) == S_OK) clsid = replacement;
    return clsid;
}

ObjectId com_object_from_pointer(IUnknown* unknown, HRESULT& result) {
    IDispatch* dispatch = nullptr;
    result = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    if (FAILED(result) || !dispatch) {
        unknown->Release();
        if (SUCCEEDED(result)) result = E_NOINTERFACE;
        return not_created;
    }
    auto* object = new com_object_rec;
    object->unknown.reset(unknown);
    com_interface_rec* first = make_interface(*object, dispatch);
    first->place = object->interfaces.insert(object->interfaces.end(), first);
    object->default_id = first->id;
    IOleControl* control = nullptr;
    if (SUCCEEDED(unknown->QueryInterface(IID_IOleControl, reinterpret_cast<void**>(&control)))) {
        object->control.reset(control);
    }
    live_objects().insert(object);
    const ObjectId id = obj_id_register(*object);
    object->events = com_event_connect(*object);
    return id;
}

com_object_rec* com_control_owner_make(field_rec& widget, IUnknown* unknown, IDispatch* dispatch,
                                       IOleControl* control) {
    auto* owner = new com_object_rec;
    owner->widget = &widget;
    owner->unknown.reset(unknown);
    owner->control.reset(control);
    com_interface_rec* first = make_interface(*owner, dispatch);
    first->place = owner->interfaces.insert(owner->interfaces.end(), first);
    owner->default_id = first->id;
    return owner;
}

void com_control_owner_free(com_object_rec* owner) {
    if (owner) destroy_object(*owner);
}

ObjectId com_interface_id_of(com_object_rec& owner, const VARIANT& value) {
    const VARTYPE type = value.vt & ~VT_BYREF;
    IUnknown* pointer = (value.vt & VT_BYREF) ? (type == VT_DISPATCH ? *value.ppdispVal : *value.ppunkVal)
                                              : (type == VT_DISPATCH ? value.pdispVal : value.punkVal);
    if (!pointer) return -1;
    // A dispatch interface is kept as it came: asked for IDispatch, a second one would give its object's first.
    IDispatch* dispatch = nullptr;
    if (type == VT_DISPATCH) {
        dispatch = static_cast<IDispatch*>(pointer);
        dispatch->AddRef();
    } else if (FAILED(pointer->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) || !dispatch) {
        return -1;
    }
    if (const auto known = owner.by_pointer.find(dispatch); known != owner.by_pointer.end()) {
        dispatch->Release();
        return known->second->id;
    }
    com_interface_rec* record = make_interface(owner, dispatch);
    record->place = owner.interfaces.insert(
        owner.interfaces.empty() ? owner.interfaces.end() : std::next(owner.interfaces.begin()), record);
    return record->id;
}

HRESULT com_dispatch_of_id(ObjectId id, IDispatch*& dispatch) {
    dispatch = nullptr;
    return sm_com_QueryInterface(id, &IID_IDispatch, reinterpret_cast<void**>(&dispatch));
}

void com_install_engine() { com_startup_hook = com_startup; }

}  // namespace kov
