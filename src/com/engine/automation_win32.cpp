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
#include <vector>

#include <kov/com.h>
#include <kov/messages.h>

#include "com/call_text.h"
#include "com/engine/automation.h"
#include "com/interface.h"
#include "com/result.h"
#include "com/wide_text.h"
#include "fields/scanning.h"
#include "kpl/errors.h"
#include "objects/com_hook.h"
#include "objects/ids.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr LCID default_locale = 0x400;
constexpr int max_member_name = 256;
constexpr int not_created = -4;

// The OLE builds whose automation behaves as this engine expects.
constexpr WORD required_ole_major = 23;
constexpr WORD required_ole_minor = 639;

enum class InvokeKind : int { not_found = -1, any = 0, get = 1, put = 2, method = 3 };

struct ParamType {
    VARTYPE type = VT_EMPTY;  // 0: the value decides
    bool out = false;
    bool in = true;
};

struct Member {
    DISPID id = DISPID_UNKNOWN;
    InvokeKind kind = InvokeKind::any;
    VARTYPE value_type = VT_USERDEFINED;
    std::vector<ParamType> params;
    bool declared = false;  // the parameters come from type information
};

struct com_object_rec;

template <typename Interface>
struct Released {
    void operator()(Interface* pointer) const {
        if (pointer) pointer->Release();
    }
};
template <typename Interface>
using ComPtr = std::unique_ptr<Interface, Released<Interface>>;

struct com_interface_rec : object_rec {
    static constexpr ObjectKind object_kind = ObjectKind::dispatch_interface;
    explicit com_interface_rec(com_object_rec& owner_object) : object_rec(object_kind), owner(&owner_object) {}

    ComPtr<IDispatch> dispatch;
    ComPtr<ITypeComp> type_comp;
    ObjectId id = 0;
    com_object_rec* owner;
    // Member names are compared exactly; a name may have one entry for each kind of call.
    std::unordered_map<std::string, std::vector<Member>> members;
};

enum class ObjectState { live, released, destroying };

struct com_object_rec : object_rec {
    static constexpr ObjectKind object_kind = ObjectKind::com_object;
    com_object_rec() : object_rec(object_kind) {}

    ComPtr<IUnknown> unknown;
    ComPtr<IOleControl> control;
    std::vector<com_interface_rec*> interfaces;  // the first is the default interface
    std::unordered_map<IDispatch*, com_interface_rec*> by_pointer;
    ObjectState state = ObjectState::live;
    ObjectId default_id = 0;
};

// Texts handed back stay valid until the next request.
std::string result_text;

struct Bstr {
    BSTR text = nullptr;
    explicit Bstr(std::string_view value) {
        const ComWideChar* wide = com_ansi_to_wide(value);
        text = SysAllocStringLen(wide, static_cast<UINT>(std::wcslen(wide)));
    }
    ~Bstr() { SysFreeString(text); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
};

std::string ansi_of(BSTR text) {
    return text ? std::string(com_wide_to_ansi(text, SysStringLen(text))) : std::string();
}

// --- Records --------------------------------------------------------------------------------------------------

com_interface_rec* make_interface(com_object_rec& owner, IDispatch* dispatch) {
    auto record = std::make_unique<com_interface_rec>(owner);
    record->dispatch.reset(dispatch);
    ITypeInfo* info = nullptr;
    if (SUCCEEDED(dispatch->GetTypeInfo(0, default_locale, &info)) && info) {
        ITypeComp* comp = nullptr;
        if (SUCCEEDED(info->GetTypeComp(&comp))) record->type_comp.reset(comp);
        info->Release();
    }
    record->id = obj_id_register(*record);
    owner.by_pointer.emplace(dispatch, record.get());
    return record.release();
}

void destroy_object(com_object_rec& object);

void destroy_interface(com_interface_rec& record) {
    com_object_rec& owner = *record.owner;
    obj_release_links(record);
    owner.by_pointer.erase(record.dispatch.get());
    std::erase(owner.interfaces, &record);
    delete &record;
    const bool only_default =
        owner.interfaces.empty() || (owner.interfaces.size() == 1 && owner.interfaces.front()->id == owner.default_id);
    if (owner.state == ObjectState::released && only_default) destroy_object(owner);
}

void destroy_object(com_object_rec& object) {
    object.state = ObjectState::destroying;
    obj_release_links(object);
    while (!object.interfaces.empty()) {
        com_interface_rec* last = object.interfaces.back();
        obj_release_links(*last);
        object.interfaces.pop_back();
        delete last;
    }
    object.by_pointer.clear();
    object.control.reset();
    object.unknown.reset();
    delete &object;
    CoFreeUnusedLibraries();
}

// An object record around a pointer the engine was handed; its id, or -1.
ObjectId object_from_unknown(IUnknown* unknown, HRESULT& result) {
    IDispatch* dispatch = nullptr;
    result = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    if (FAILED(result)) {
        unknown->Release();
        return not_created;
    }
    auto* object = new com_object_rec;
    object->unknown.reset(unknown);
    com_interface_rec* first = make_interface(*object, dispatch);
    object->interfaces.push_back(first);
    object->default_id = first->id;
    IOleControl* control = nullptr;
    if (SUCCEEDED(unknown->QueryInterface(IID_IOleControl, reinterpret_cast<void**>(&control)))) {
        object->control.reset(control);
    }
    return obj_id_register(*object);
}

// The interface id of a pointer that came back from the owner: one id for each IDispatch pointer.
ObjectId interface_id_of(com_object_rec& owner, const VARIANT& value) {
    IDispatch* dispatch = nullptr;
    const VARTYPE type = value.vt & ~VT_BYREF;
    IUnknown* pointer = (value.vt & VT_BYREF) ? (type == VT_DISPATCH ? *value.ppdispVal : *value.ppunkVal)
                                              : (type == VT_DISPATCH ? value.pdispVal : value.punkVal);
    if (!pointer) return -1;
    if (FAILED(pointer->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) return -1;
    if (const auto known = owner.by_pointer.find(dispatch); known != owner.by_pointer.end()) {
        dispatch->Release();
        return known->second->id;
    }
    com_interface_rec* record = make_interface(owner, dispatch);
    owner.interfaces.insert(owner.interfaces.begin() + (owner.interfaces.empty() ? 0 : 1), record);
    return record->id;
}

com_interface_rec* first_interface(object_rec* object) {
    if (auto* record = object_cast<com_interface_rec>(object)) return record;
    if (auto* owner = object_cast<com_object_rec>(object)) {
        return owner->interfaces.empty() ? nullptr : owner->interfaces.front();
    }
    return nullptr;
}

// --- Class names ----------------------------------------------------------------------------------------------

std::optional<std::string> registry_text(HKEY key, const char* subkey) {
    char buffer[1024];
    LONG size = sizeof buffer;
    if (RegQueryValueA(key, subkey, buffer, &size) != ERROR_SUCCESS || size <= 1) return std::nullopt;
    return std::string(buffer, std::strlen(buffer));
}

std::optional<CLSID> clsid_from_text(std::string_view text) {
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

// A class's id from its ProgID, else from the names registered with every class.
std::optional<CLSID> clsid_of_name(std::string_view name) {
    const std::string key = std::string(name) + "\\CLSID";
    if (const auto direct = registry_text(HKEY_CLASSES_ROOT, key.c_str()); direct && direct->size() == 38) {
        return clsid_from_text(*direct);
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
                    found = clsid_from_text(subkey);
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
        case VT_VOID:
        case VT_DATE:
        case VT_CY:
        case VT_ERROR: return type.vt;
        default: return 0;
    }
}

void bind_with_type_comp(ITypeComp& comp, const std::string& name, InvokeKind kind, Member& member) {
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
const Member* member_lookup(com_interface_rec& record, const std::string& name, InvokeKind kind) {
    std::vector<Member>& entries = record.members[name];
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
        member.kind = SUCCEEDED(record.dispatch->GetIDsOfNames(IID_NULL, names, 1, default_locale, &member.id))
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

// --- Values ---------------------------------------------------------------------------------------------------

// Arguments in the order DISPPARAMS wants them, last first; cleared with the list.
struct Arguments {
    std::vector<VARIANT> values;
    Arguments() = default;
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;
    ~Arguments() {
        for (VARIANT& value : values) VariantClear(&value);
    }
};

struct TypedName {
    const char* name;
    VARTYPE type;
};
constexpr TypedName typed_names[] = {
    {"bool", VT_BOOL}, {"int", VT_INT}, {"uint", VT_UINT}, {"i1", VT_I1},     {"i2", VT_I2},
    {"i4", VT_I4},     {"i8", VT_I8},   {"ui1", VT_UI1},   {"ui2", VT_UI2},   {"ui4", VT_UI4},
    {"ui8", VT_UI8},   {"real", VT_R4}, {"r4", VT_R4},     {"double", VT_R8}, {"r8", VT_R8},
};

// "@i4(12)": the type and the text between the brackets.
std::optional<std::pair<VARTYPE, std::string_view>> typed_text(std::string_view text) {
    if (!text.starts_with('@') || !text.ends_with(')')) return std::nullopt;
    const std::size_t open = text.find('(');
    if (open == std::string_view::npos) return std::nullopt;
    const std::string_view name = text.substr(1, open - 1);
    for (const TypedName& each : typed_names) {
        if (name == each.name) return std::pair(each.type, text.substr(open + 1, text.size() - open - 2));
    }
    return std::nullopt;
}

HRESULT dispatch_of_id(ObjectId id, IDispatch*& dispatch) {
    dispatch = nullptr;
    return sm_com_QueryInterface(id, &IID_IDispatch, reinterpret_cast<void**>(&dispatch));
}

// A text made into a value of the type, as OLE converts it.
HRESULT text_to_variant(std::string_view text, VARTYPE type, VARIANT& value) {
    VARIANT source;
    VariantInit(&source);
    const Bstr wide(text);
    source.vt = VT_BSTR;
    source.bstrVal = wide.text;
    if (type == VT_BSTR || type == VT_USERDEFINED || type == 0 || type == VT_VARIANT) {
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocStringLen(wide.text, SysStringLen(wide.text));
        return value.bstrVal ? S_OK : E_OUTOFMEMORY;
    }
    return VariantChangeTypeEx(&value, &source, LOCALE_USER_DEFAULT, 0, type);
}

// One evaluated argument as a VARIANT, by its declared type when the member has one.
HRESULT value_to_variant(const calc_value_rec& value, const ParamType* declared, VARIANT& result) {
    VariantInit(&result);
    VARTYPE type = declared ? declared->type & ~VT_BYREF : 0;
    if (type == VT_VARIANT) type = 0;
    if (value.type == CalcType::com_object) {
        IDispatch* dispatch = nullptr;
        if (FAILED(dispatch_of_id(value.integer, dispatch))) return E_INVALIDARG;
        result.vt = VT_DISPATCH;
        result.pdispVal = dispatch;
        return S_OK;
    }
    if (value.is_text()) {
        if (declared && (type == VT_BSTR || type == 0)) {
            if (const auto typed = typed_text(value.text)) return text_to_variant(typed->second, typed->first, result);
        }
        if (type == 0 && value.type == CalcType::field_text) {
            const CalcType number = calc_is_number_text(value.text);
            if (number == CalcType::integer) type = VT_I4;
        }
        return text_to_variant(value.text, type, result);
    }
    VARIANT source;
    VariantInit(&source);
    switch (value.type) {
        case CalcType::integer:
            if (value.integer >= -32767 && value.integer <= 32767) {
                source.vt = VT_I2;
                source.iVal = static_cast<SHORT>(value.integer);
            } else {
                source.vt = VT_I4;
                source.lVal = value.integer;
            }
            break;
        case CalcType::real:
            source.vt = VT_R8;
            source.dblVal = value.real;
            break;
        case CalcType::logical:
            source.vt = VT_BOOL;
            source.boolVal = value.integer ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        default: return E_INVALIDARG;
    }
    if (type == 0 || type == source.vt) {
        result = source;
        return S_OK;
    }
    return VariantChangeType(&result, &source, 0, type) == S_OK ? S_OK : E_INVALIDARG;
}

// A result, or an argument of an event, as KPL sees it.
HRESULT variant_to_text(com_object_rec& owner, const VARIANT& value, std::string& text) {
    const VARIANT* current = &value;
    while (current->vt == (VT_BYREF | VT_VARIANT)) current = current->pvarVal;
    const VARTYPE type = current->vt & ~VT_BYREF;
    if (type == VT_NULL || type == VT_EMPTY) {
        text.clear();
        return S_OK;
    }
    if (type == VT_ERROR) {
        text = format_text("0x%8.8lX",
                           static_cast<std::uint32_t>(current->vt & VT_BYREF ? *current->pscode : current->scode));
        return S_OK;
    }
    if (type == VT_DISPATCH || type == VT_UNKNOWN) {
        IUnknown* pointer = (current->vt & VT_BYREF) ? *current->ppunkVal : current->punkVal;
        if (!pointer) {
            text = "0";
            return S_OK;
        }
        const ObjectId id = interface_id_of(owner, *current);
        if (id < 0) return E_NOINTERFACE;
        text = std::to_string(id);
        return S_OK;
    }
    VARIANT changed;
    VariantInit(&changed);
    const HRESULT result = VariantChangeType(&changed, const_cast<VARIANT*>(current), VARIANT_NOVALUEPROP, VT_BSTR);
    if (FAILED(result)) return result;
    text = ansi_of(changed.bstrVal);
    VariantClear(&changed);
    return S_OK;
}

// --- Member texts ---------------------------------------------------------------------------------------------

struct ParsedMember {
    std::string name;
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
    ParsedMember member{.name = std::string(cursor.substr(0, length))};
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
bool parse_arguments(std::string_view list, const Member* member, Arguments& arguments) {
    std::vector<VARIANT> in_order;
    Arguments owned;
    while (true) {
        list = rt_skip_blanks(list);
        if (list.empty() || list.front() == ')' || list.front() == ']') break;
        const std::size_t index = owned.values.size();
        const ParamType* declared =
            member && member->declared && index < member->params.size() ? &member->params[index] : nullptr;
        VARIANT value;
        VariantInit(&value);
        if (list.front() == ',') {
            value.vt = VT_ERROR;
            value.scode = DISP_E_PARAMNOTFOUND;
        } else {
            calc_value_rec evaluated;
            if (const CalcError error = com_eval_arg(evaluated, any_scalar | CalcType::com_object, list)) {
                kpl_report_error(error.message ? error.message : SM_SYNTAX, list);
                return false;
            }
            const HRESULT converted = value_to_variant(evaluated, declared, value);
            if (FAILED(converted)) {
                com_set_result(converted == E_OUTOFMEMORY ? E_OUTOFMEMORY : E_INVALIDARG);
                return false;
            }
        }
        owned.values.push_back(value);
        list = rt_skip_blanks(list);
        if (list.starts_with(',')) {
            list.remove_prefix(1);
            continue;
        }
        if (!list.empty() && list.front() != ')' && list.front() != ']') {
            kpl_report_error(SM_SYNTAX, list);
            return false;
        }
        break;
    }
    arguments.values.assign(owned.values.rbegin(), owned.values.rend());
    owned.values.clear();
    return true;
}

// --- Invocation -----------------------------------------------------------------------------------------------

HRESULT invoke(com_interface_rec& record, DISPID id, WORD flags, DISPPARAMS& params, VARIANT* result) {
    EXCEPINFO exception{};
    UINT argument_error = 0;
    const HRESULT hresult =
        record.dispatch->Invoke(id, IID_NULL, default_locale, flags, &params, result, &exception, &argument_error);
    if (hresult == DISP_E_EXCEPTION) {
        if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
        const HRESULT reported = exception.scode ? exception.scode : hresult;
        const std::string text = ansi_of(exception.bstrDescription);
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

// Runs one member on the interface; the result text for a get or method. False after the failure is recorded.
bool run_member(com_interface_rec& record, const ParsedMember& parsed, InvokeKind kind, const char* value_text,
                std::string* text) {
    const Member* member = member_lookup(record, parsed.name, kind);
    if (!member) return false;
    Arguments arguments;
    if (parsed.has_list && !parse_arguments(parsed.arguments, member, arguments)) return false;

    DISPPARAMS params{};
    DISPID named = DISPID_PROPERTYPUT;
    std::vector<VARIANT> all;
    if (kind == InvokeKind::put) {
        VARIANT value;
        VariantInit(&value);
        const std::string_view written = rt_skip_blanks(text_view(value_text));
        HRESULT converted;
        if (written.starts_with("@obj(") && written.ends_with(')')) {
            const auto id = parse_integer(written.substr(5, written.size() - 6));
            IDispatch* dispatch = nullptr;
            converted = id && *id > 0 && SUCCEEDED(dispatch_of_id(*id, dispatch)) ? S_OK : E_INVALIDARG;
            value.vt = VT_DISPATCH;
            value.pdispVal = dispatch;
        } else {
            const VARTYPE type = member->value_type == VT_USERDEFINED ? VARTYPE{VT_BSTR} : member->value_type;
            converted = text_to_variant(written, static_cast<VARTYPE>(type & ~VT_BYREF), value);
        }
        if (FAILED(converted)) {
            VariantClear(&value);
            com_set_result(E_INVALIDARG);
            return false;
        }
        all.push_back(value);
        all.insert(all.end(), arguments.values.begin(), arguments.values.end());
        arguments.values.clear();
        params = {all.data(), &named, static_cast<UINT>(all.size()), 1};
    } else {
        params = {arguments.values.data(), nullptr, static_cast<UINT>(arguments.values.size()), 0};
    }

    VARIANT result;
    VariantInit(&result);
    const WORD flags = kind == InvokeKind::get   ? DISPATCH_PROPERTYGET
                       : kind == InvokeKind::put ? DISPATCH_PROPERTYPUT
                                                 : DISPATCH_METHOD;
    const HRESULT hresult = invoke(record, member->id, flags, params, kind == InvokeKind::put ? nullptr : &result);
    for (VARIANT& value : all) VariantClear(&value);
    if (FAILED(hresult)) return false;
    if (text) {
        const HRESULT converted = variant_to_text(*record.owner, result, *text);
        VariantClear(&result);
        if (FAILED(converted)) {
            com_set_result(converted);
            return false;
        }
    }
    return true;
}

// Walks a member path ("Documents.Item(1).Name") and runs its last member. Temporary interfaces that this request
// made go afterwards; an interface id that existed before stays.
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
    std::optional<CLSID> clsid = code == ComRequest::create_from_clsid ? clsid_from_text(text_view(request.name))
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
            const Bstr key(request.license);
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
    if (SUCCEEDED(result) && unknown)
        request.object_id = object_from_unknown(unknown, result);
    else if (unknown)
        unknown->Release();
    com_set_result(result);
    return 0;
}

int release_record(object_rec& object) {
    if (auto* record = object_cast<com_interface_rec>(&object)) {
        destroy_interface(*record);
    } else if (auto* owner = object_cast<com_object_rec>(&object)) {
        owner->state = ObjectState::released;
        const bool only_default = owner->interfaces.empty() ||
                                  (owner->interfaces.size() == 1 && owner->interfaces.front()->id == owner->default_id);
        if (only_default) destroy_object(*owner);
    }
    CoFreeUnusedLibraries();
    return 0;
}

void release_all() {
    std::vector<com_object_rec*> objects;
    obj_id_walk([&](object_rec& object) {
        if (auto* owner = object_cast<com_object_rec>(&object)) objects.push_back(owner);
        return 0;
    });
    for (com_object_rec* object : objects) destroy_object(*object);
}

int other_interface(com_request_rec& request) {
    auto* owner = object_cast<com_object_rec>(request.node.object);
    if (auto* record = object_cast<com_interface_rec>(request.node.object)) owner = record->owner;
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
    VARIANT value;
    value.vt = VT_UNKNOWN;
    value.punkVal = pointer;
    const ObjectId id = interface_id_of(*owner, value);
    pointer->Release();
    return request.object_id = id < 0 ? 0 : id;
}

int dispatch(ComRequest code, com_request_rec& request) {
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
            if (auto* owner = object_cast<com_object_rec>(request.node.object)) {
                while (!owner->interfaces.empty()) {
                    com_interface_rec* last = owner->interfaces.back();
                    owner->interfaces.pop_back();
                    owner->by_pointer.erase(last->dispatch.get());
                    obj_release_links(*last);
                    delete last;
                }
            }
            return 0;
        case ComRequest::release_record: return request.object ? release_record(*request.object) : 0;
        case ComRequest::set_handler:
            // Events reach no handler in this engine yet.
            com_set_result(E_NOTIMPL);
            return -1;
        case ComRequest::receive_args:
        case ComRequest::return_args: return 0;  // there is no incoming call
        case ComRequest::shut_down:
            release_all();
            com_request_hook = nullptr;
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
    if (auto* owner = object_cast<com_object_rec>(&object)) return owner->unknown->QueryInterface(iid, result);
    return E_NOINTERFACE;
}

int com_startup(std::int32_t ole_started) {
    const DWORD build = OleBuildVersion();
    if (HIWORD(build) != required_ole_major || LOWORD(build) < required_ole_minor) return 2;
    if (FAILED(ole_started)) {
        com_record_result(ole_started, com_hresult_text(ole_started));
        return 2;
    }
    com_request_hook = dispatch;
    com_query_interface_hook = query_interface;
    com_register_provider();
    return 0;
}

}  // namespace

void com_install_engine() { com_startup_hook = com_startup; }

}  // namespace kov
