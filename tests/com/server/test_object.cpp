#include "test_object.h"

#include <olectl.h>

#include <cwchar>
#include <string>
#include <vector>

namespace kovtest {

HMODULE module = nullptr;
long live_objects = 0;
long server_locks = 0;

namespace {

enum Member : DISPID {
    name = 1,
    item,
    child,
    live_count,
    fill_array,
    describe_value,
    out_params,
    wide,
    unsigned_value,
    flag,
    next_day,
    measure,
    fail,
    fire_ping,
    changed,
    untyped,
    double_all,
    append,
    shape,
    fire_object,
    fire_short,
    fire_change,
    quit,
    hold,
    fire_counts,
    fire_rows,
    facet,
    fire_kind,
};

enum Event : DISPID { ping = 1, change = 2, hand = 3, counts = 4, rows = 5, kind = 6 };

// Argument i from the left; named arguments (the value of a put) come first in the array.
VARIANT* argument(DISPPARAMS& params, UINT i) {
    const UINT positional = params.cArgs - params.cNamedArgs;
    return i < positional ? &params.rgvarg[params.cArgs - 1 - i] : nullptr;
}

VARIANT* put_value(DISPPARAMS& params) { return params.cNamedArgs > 0 ? &params.rgvarg[0] : nullptr; }

// The argument changed to a type; VT_EMPTY when it cannot be.
VARIANT as(VARIANT* value, VARTYPE type) {
    VARIANT converted;
    VariantInit(&converted);
    if (value && FAILED(VariantChangeType(&converted, value, 0, type))) VariantInit(&converted);
    return converted;
}

BSTR copy(const std::wstring& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

std::wstring text_of(VARIANT* value) {
    VARIANT text = as(value, VT_BSTR);
    std::wstring result =
        text.vt == VT_BSTR && text.bstrVal ? std::wstring(text.bstrVal, SysStringLen(text.bstrVal)) : std::wstring();
    VariantClear(&text);
    return result;
}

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

// The SAFEARRAY that a by-reference array argument of the type holds; null for anything else.
SAFEARRAY** array_argument(VARIANT* value, VARTYPE element) {
    if (!value || value->vt != (VT_BYREF | VT_ARRAY | element)) return nullptr;
    return value->pparray;
}

long element_count(SAFEARRAY* array) {
    if (!array || SafeArrayGetDim(array) != 1) return 0;
    LONG low = 0, high = -1;
    SafeArrayGetLBound(array, 1, &low);
    SafeArrayGetUBound(array, 1, &high);
    return high - low + 1;
}

// Adds one element at the end of a one-dimensional array, or makes an array of one.
HRESULT grow(SAFEARRAY*& array, VARTYPE element) {
    if (!array) {
        array = SafeArrayCreateVector(element, 0, 1);
        return array ? S_OK : E_OUTOFMEMORY;
    }
    SAFEARRAYBOUND bound{static_cast<ULONG>(element_count(array) + 1), 0};
    SafeArrayGetLBound(array, 1, &bound.lLbound);
    return SafeArrayRedim(array, &bound);
}

HRESULT fill_bstr_array(VARIANT* value, VARIANT* result) {
    SAFEARRAY** array = array_argument(value, VT_BSTR);
    if (!array) return DISP_E_TYPEMISMATCH;
    const long count = element_count(*array);
    for (LONG i = 0; i < count; ++i) {
        BSTR element = nullptr;
        SafeArrayGetElement(*array, &i, &element);
        const std::wstring changed = std::wstring(element ? element : L"") + L"!";
        SysFreeString(element);
        BSTR stored = copy(changed);
        SafeArrayPutElement(*array, &i, stored);
        SysFreeString(stored);
    }
    if (const HRESULT grown = grow(*array, VT_BSTR); FAILED(grown)) return grown;
    LONG last = count;
    BSTR added = SysAllocString(L"new");
    SafeArrayPutElement(*array, &last, added);
    SysFreeString(added);
    answer_long(result, count + 1);
    return S_OK;
}

std::wstring element_text(SAFEARRAY* array, LONG* indices, VARTYPE type) {
    VARIANT element;
    VariantInit(&element);
    if (type == VT_VARIANT) {
        SafeArrayGetElement(array, indices, &element);
    } else {
        element.vt = type;
        SafeArrayGetElement(array, indices, &element.lVal);
    }
    const std::wstring text = describe(element);
    VariantClear(&element);
    return text;
}

}  // namespace

std::wstring describe(const VARIANT& original) {
    const VARIANT* value = &original;
    while (value->vt == (VT_BYREF | VT_VARIANT)) value = value->pvarVal;
    const VARTYPE type = value->vt & ~VT_BYREF;
    std::wstring text = std::to_wstring(type);
    if (type & VT_ARRAY) {
        SAFEARRAY* array = (value->vt & VT_BYREF) ? *value->pparray : value->parray;
        if (!array) return text + L"[]";
        const UINT dimensions = SafeArrayGetDim(array);
        LONG rows = 0, columns = 1;
        SafeArrayGetUBound(array, 1, &rows);
        ++rows;
        if (dimensions == 2) {
            SafeArrayGetUBound(array, 2, &columns);
            ++columns;
        }
        text += L"[" + std::to_wstring(rows) + (dimensions == 2 ? L"x" + std::to_wstring(columns) : L"") + L"]:";
        const VARTYPE element = type & ~VT_ARRAY;
        for (LONG column = 0; column < columns; ++column) {
            if (column > 0) text += L";";
            for (LONG row = 0; row < rows; ++row) {
                LONG indices[2] = {row, column};
                if (row > 0) text += L",";
                if (element == VT_UI1) {
                    unsigned char byte = 0;
                    SafeArrayGetElement(array, indices, &byte);
                    text += std::to_wstring(byte);
                } else {
                    const std::wstring inner = element_text(array, indices, element);
                    text += inner.substr(inner.find(L':') + 1);
                }
            }
        }
        return text;
    }
    VARIANT shown = as(const_cast<VARIANT*>(value), VT_BSTR);
    text += L":";
    if (shown.vt == VT_BSTR && shown.bstrVal) text.append(shown.bstrVal, SysStringLen(shown.bstrVal));
    VariantClear(&shown);
    return text;
}

ITypeLib* type_library() {
    static ITypeLib* library = nullptr;
    if (!library) {
        wchar_t path[MAX_PATH];
        GetModuleFileNameW(module, path, MAX_PATH);
        if (FAILED(LoadTypeLib(path, &library))) library = nullptr;
    }
    return library;
}

namespace {

// A dispatch interface without type information, whose names are known only by asking; counted among the live
// objects while it has references.
class UntypedDispatch : public IDispatch {
public:
    UntypedDispatch() { ++live_objects; }
    UntypedDispatch(const UntypedDispatch&) = delete;
    UntypedDispatch& operator=(const UntypedDispatch&) = delete;

    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override {
        const long left = --references_;
        if (left == 0) delete this;
        return left;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        *info = nullptr;
        return E_NOTIMPL;
    }

protected:
    virtual ~UntypedDispatch() { --live_objects; }

private:
    long references_ = 1;
};

// An object without type information.
class Untyped final : public UntypedDispatch {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** result) override {
        if (!result) return E_POINTER;
        *result = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
        *result = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (count != 1) return DISP_E_UNKNOWNNAME;
        if (_wcsicmp(names[0], L"Fill") == 0) {
            ids[0] = 1;
        } else if (_wcsicmp(names[0], L"Describe") == 0) {
            ids[0] = 2;
        } else {
            ids[0] = DISPID_UNKNOWN;
            return DISP_E_UNKNOWNNAME;
        }
        return S_OK;
    }
    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override {
        if (!params || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
        if (member == 1) return fill_bstr_array(argument(*params, 0), result);
        if (member == 2) {
            answer_text(result, describe(*argument(*params, 0)));
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }
};

// A second dispatch interface of an object, without type information: it answers Describe as "facet ..." and, as
// such an interface does, gives the object's own IDispatch to whoever asks it for one.
class Facet final : public UntypedDispatch {
public:
    explicit Facet(IDispatch& owner) : owner_(owner) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** result) override {
        if (!result) return E_POINTER;
        *result = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
        return owner_.QueryInterface(iid, result);
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (count != 1 || _wcsicmp(names[0], L"Describe") != 0) return DISP_E_UNKNOWNNAME;
        ids[0] = 1;
        return S_OK;
    }
    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override {
        if (member != 1) return DISP_E_MEMBERNOTFOUND;
        if (!params || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
        answer_text(result, L"facet " + describe(*argument(*params, 0)));
        return S_OK;
    }

private:
    IDispatch& owner_;  // which outlives it: the owner releases it when it goes
};

}  // namespace

TestObject::TestObject(const CLSID& clsid) : clsid_(clsid) {
    ++live_objects;
    if (ITypeLib* library = type_library()) library->GetTypeInfoOfGuid(diid_test, &info_);
}

TestObject::~TestObject() {
    if (sink_) sink_->Release();
    if (child_) child_->Release();
    if (untyped_) untyped_->Release();
    if (facet_) facet_->Release();
    if (info_) info_->Release();
    VariantClear(&shape_);
    --live_objects;
}

STDMETHODIMP TestObject::QueryInterface(REFIID iid, void** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (iid == diid_facet) {
        if (!facet_) facet_ = new Facet(*this);
        facet_->AddRef();
        *result = facet_;
        return S_OK;
    }
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == diid_test) {
        *result = static_cast<IDispatch*>(this);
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

STDMETHODIMP_(ULONG) TestObject::AddRef() { return ++references_; }

STDMETHODIMP_(ULONG) TestObject::Release() {
    const long left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT count_type_info(ITypeInfo* info, UINT* count) {
    if (!count) return E_POINTER;
    *count = info ? 1 : 0;
    return S_OK;
}

HRESULT give_type_info(ITypeInfo* info, UINT index, ITypeInfo** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (index != 0 || !info) return DISP_E_BADINDEX;
    info->AddRef();
    *result = info;
    return S_OK;
}

HRESULT ids_of_names(ITypeInfo* info, LPOLESTR* names, UINT count, DISPID* ids) {
    return info ? DispGetIDsOfNames(info, names, count, ids) : E_UNEXPECTED;
}

HRESULT class_info(const CLSID& clsid, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    ITypeLib* library = type_library();
    return library ? library->GetTypeInfoOfGuid(clsid, info) : E_UNEXPECTED;
}

HRESULT find_point(REFIID iid, const IID& events, IConnectionPoint* point, IUnknown* owner, IConnectionPoint** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (iid != events) return CONNECT_E_NOCONNECTION;
    *result = point;
    owner->AddRef();
    return S_OK;
}

STDMETHODIMP TestObject::GetTypeInfoCount(UINT* count) { return count_type_info(info_, count); }

STDMETHODIMP TestObject::GetTypeInfo(UINT index, LCID, ITypeInfo** info) { return give_type_info(info_, index, info); }

STDMETHODIMP TestObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    return ids_of_names(info_, names, count, ids);
}

STDMETHODIMP TestObject::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO* exception, UINT*) {
    DISPPARAMS none{};
    if (result) VariantInit(result);
    return run(member, flags, params ? *params : none, result, exception);
}

HRESULT TestObject::run(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, EXCEPINFO* exception) {
    const bool putting = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    switch (member) {
        case Member::name:
            if (putting) {
                name_ = text_of(put_value(params));
            } else {
                answer_text(result, name_);
            }
            return S_OK;
        case Member::item: {
            VARIANT index = as(argument(params, 0), VT_I4);
            if (index.vt != VT_I4) return DISP_E_TYPEMISMATCH;
            if (putting) {
                items_[index.lVal] = text_of(put_value(params));
            } else {
                answer_text(result, items_[index.lVal]);
            }
            return S_OK;
        }
        case Member::child:
            if (!child_) child_ = new TestObject(clsid_);
            if (result) {
                child_->AddRef();
                result->vt = VT_DISPATCH;
                result->pdispVal = child_;
            }
            return S_OK;
        case Member::live_count: answer_long(result, live_objects); return S_OK;
        case Member::fill_array: return fill_bstr_array(argument(params, 0), result);
        case Member::describe_value: {
            VARIANT* value = argument(params, 0);
            if (!value) return DISP_E_BADPARAMCOUNT;
            // A value passed by reference is told by a leading "&".
            answer_text(result, (value->vt & VT_BYREF ? L"&" : L"") + describe(*value));
            return S_OK;
        }
        case Member::out_params: {
            VARIANT* number = argument(params, 0);
            VARIANT* text = argument(params, 1);
            VARIANT* value = argument(params, 2);
            if (!number || number->vt != (VT_BYREF | VT_I4) || !text || text->vt != (VT_BYREF | VT_BSTR)) {
                return DISP_E_TYPEMISMATCH;
            }
            *number->plVal = 42;
            SysFreeString(*text->pbstrVal);
            *text->pbstrVal = SysAllocString(L"answer");
            if (value && value->vt == (VT_BYREF | VT_VARIANT)) {
                const std::wstring before = text_of(value->pvarVal);
                VariantClear(value->pvarVal);
                value->pvarVal->vt = VT_BSTR;
                value->pvarVal->bstrVal = copy(before + L" changed");
            }
            return S_OK;
        }
        case Member::wide: {
            VARIANT value = as(argument(params, 0), VT_I8);
            if (value.vt != VT_I8) return DISP_E_TYPEMISMATCH;
            if (result) *result = value;
            return S_OK;
        }
        case Member::unsigned_value: {
            VARIANT value = as(argument(params, 0), VT_UI4);
            if (value.vt != VT_UI4) return DISP_E_TYPEMISMATCH;
            if (result) *result = value;
            return S_OK;
        }
        case Member::flag: {
            VARIANT value = as(argument(params, 0), VT_BOOL);
            if (result) {
                result->vt = VT_BOOL;
                result->boolVal = value.boolVal ? VARIANT_FALSE : VARIANT_TRUE;
            }
            return S_OK;
        }
        case Member::next_day: {
            VARIANT value = as(argument(params, 0), VT_DATE);
            if (value.vt != VT_DATE) return DISP_E_TYPEMISMATCH;
            value.date += 1;
            if (result) *result = value;
            return S_OK;
        }
        case Member::measure: {
            VARIANT* value = argument(params, 0);
            IPicture* picture = nullptr;
            if (!value || value->vt != VT_DISPATCH || !value->pdispVal ||
                FAILED(value->pdispVal->QueryInterface(IID_IPicture, reinterpret_cast<void**>(&picture)))) {
                return DISP_E_TYPEMISMATCH;
            }
            OLE_HANDLE handle = 0;
            picture->get_Handle(&handle);
            BITMAP bitmap{};
            GetObjectW(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)), sizeof bitmap, &bitmap);
            picture->Release();
            answer_text(result, std::to_wstring(bitmap.bmWidth) + L"x" + std::to_wstring(bitmap.bmHeight));
            return S_OK;
        }
        case Member::fail:
            if (!exception) return E_FAIL;
            *exception = {};
            exception->scode = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x201);
            exception->bstrSource = SysAllocString(L"KovTest");
            exception->bstrDescription = copy(text_of(argument(params, 0)));
            return DISP_E_EXCEPTION;
        case Member::fire_ping: {
            VARIANT arguments[2];
            arguments[1] = as(argument(params, 0), VT_I4);
            arguments[0] = as(argument(params, 1), VT_BSTR);
            fire(Event::ping, arguments, 2);
            VariantClear(&arguments[0]);
            return S_OK;
        }
        case Member::changed: answer_text(result, changed_); return S_OK;
        case Member::facet:
            if (!facet_) facet_ = new Facet(*this);
            if (result) {
                facet_->AddRef();
                result->vt = VT_DISPATCH;
                result->pdispVal = facet_;
            }
            return S_OK;
        case Member::untyped:
            if (!untyped_) untyped_ = new Untyped;
            if (result) {
                untyped_->AddRef();
                result->vt = VT_DISPATCH;
                result->pdispVal = untyped_;
            }
            return S_OK;
        case Member::double_all: {
            SAFEARRAY** array = array_argument(argument(params, 0), VT_I4);
            if (!array) return DISP_E_TYPEMISMATCH;
            long sum = 0;
            for (LONG i = 0; i < element_count(*array); ++i) {
                LONG element = 0;
                SafeArrayGetElement(*array, &i, &element);
                element *= 2;
                sum += element;
                SafeArrayPutElement(*array, &i, &element);
            }
            answer_long(result, sum);
            return S_OK;
        }
        case Member::append: {
            SAFEARRAY** array = array_argument(argument(params, 0), VT_VARIANT);
            if (!array) return DISP_E_TYPEMISMATCH;
            if (const HRESULT grown = grow(*array, VT_VARIANT); FAILED(grown)) return grown;
            LONG last = element_count(*array) - 1;
            VARIANT added;
            added.vt = VT_BSTR;
            added.bstrVal = SysAllocString(L"added");
            SafeArrayPutElement(*array, &last, &added);
            VariantClear(&added);
            answer_long(result, last + 1);
            return S_OK;
        }
        case Member::shape:
            if (putting) {
                VariantClear(&shape_);
                return put_value(params) ? VariantCopyInd(&shape_, put_value(params)) : DISP_E_PARAMNOTFOUND;
            }
            answer_text(result, describe(shape_));
            return S_OK;
        case Member::fire_object: fire_child(Event::hand); return S_OK;
        // Kind declares an enumeration.
        case Member::fire_kind: fire_child(Event::kind); return S_OK;
        case Member::fire_short: {
            VARIANT number;
            number.vt = VT_I4;
            number.lVal = 7;
            fire(Event::ping, &number, 1);
            return S_OK;
        }
        case Member::fire_change: {
            VARIANT number_value = as(argument(params, 0), VT_I4);
            VARIANT text_value = as(argument(params, 1), VT_BSTR);
            VARIANT arguments[2];
            arguments[1].vt = VT_BYREF | VT_I4;
            arguments[1].plVal = &number_value.lVal;
            arguments[0].vt = VT_BYREF | VT_BSTR;
            arguments[0].pbstrVal = &text_value.bstrVal;
            fire(Event::change, arguments, 2);
            changed_ = std::to_wstring(number_value.lVal) + L" " +
                       (text_value.bstrVal ? std::wstring(text_value.bstrVal) : std::wstring());
            VariantClear(&text_value);
            return S_OK;
        }
        case Member::fire_counts: {
            // Counts declares an array of long; it is given the two texts as an array of strings.
            SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 0, 2);
            if (!texts) return E_OUTOFMEMORY;
            for (LONG i = 0; i < 2; ++i) {
                const VARIANT text = as(argument(params, static_cast<UINT>(i)), VT_BSTR);
                SafeArrayPutElement(texts, &i, text.bstrVal);
                SysFreeString(text.bstrVal);
            }
            VARIANT numbers;
            numbers.vt = VT_ARRAY | VT_BSTR;
            numbers.parray = texts;
            fire(Event::counts, &numbers, 1);
            VariantClear(&numbers);
            return S_OK;
        }
        case Member::fire_rows: {
            // The array counts from 1 and holds "a", "b" and "c"; the handler is asked for `wanted` texts. The answer
            // tells whether the array is still the one given, its lower bound and its elements, after the event's
            // own answer.
            SAFEARRAYBOUND bound{3, 1};
            SAFEARRAY* rows = SafeArrayCreate(VT_BSTR, 1, &bound);
            if (!rows) return E_OUTOFMEMORY;
            for (LONG i = 1; i <= 3; ++i) {
                BSTR text = copy(std::wstring(1, static_cast<wchar_t>(L'a' + i - 1)));
                SafeArrayPutElement(rows, &i, text);
                SysFreeString(text);
            }
            SAFEARRAY* const given = rows;
            VARIANT arguments[2];
            arguments[1] = as(argument(params, 0), VT_I4);
            arguments[0].vt = VT_BYREF | VT_ARRAY | VT_BSTR;
            arguments[0].pparray = &rows;
            const HRESULT answer = fire(Event::rows, arguments, 2);
            wchar_t code[16];
            swprintf(code, 16, L"%08lX ", static_cast<unsigned long>(answer));
            std::wstring text = std::wstring(code) + (rows == given ? L"same " : L"other ");
            LONG low = 0, high = -1;
            SafeArrayGetLBound(rows, 1, &low);
            SafeArrayGetUBound(rows, 1, &high);
            text += std::to_wstring(low) + L":";
            for (LONG i = low; i <= high; ++i) {
                BSTR element = nullptr;
                SafeArrayGetElement(rows, &i, &element);
                if (i > low) text += L",";
                if (element) text += element;
                SysFreeString(element);
            }
            SafeArrayDestroy(rows);
            answer_text(result, text);
            return S_OK;
        }
        case Member::quit: PostQuitMessage(0); return S_OK;
        case Member::hold: {
            // Tells that it has the call, and answers once told to (or after ten seconds): a caller that waits.
            HANDLE holding = CreateEventA(nullptr, TRUE, FALSE, hold_started_event);
            HANDLE release = CreateEventA(nullptr, TRUE, FALSE, hold_release_event);
            SetEvent(holding);
            WaitForSingleObject(release, 10000);
            CloseHandle(release);
            CloseHandle(holding);
            return S_OK;
        }
        default: return DISP_E_MEMBERNOTFOUND;
    }
}

HRESULT TestObject::fire(DISPID event, VARIANT* arguments, UINT count) {
    if (!sink_) return S_OK;
    IDispatch* sink = sink_;
    sink->AddRef();
    DISPPARAMS params{arguments, nullptr, count, 0};
    AddRef();  // a handler may release this object
    const HRESULT answer = sink->Invoke(event, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    sink->Release();
    Release();
    return answer;
}

HRESULT TestObject::fire_child(DISPID event) {
    if (!child_) child_ = new TestObject(clsid_);
    VARIANT object;
    object.vt = VT_DISPATCH;
    object.pdispVal = child_;
    return fire(event, &object, 1);
}

STDMETHODIMP TestObject::GetClassInfo(ITypeInfo** info) { return class_info(clsid_, info); }

STDMETHODIMP TestObject::EnumConnectionPoints(IEnumConnectionPoints** result) {
    if (result) *result = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP TestObject::FindConnectionPoint(REFIID iid, IConnectionPoint** result) {
    return find_point(iid, diid_events, static_cast<IConnectionPoint*>(this), static_cast<IDispatch*>(this), result);
}

STDMETHODIMP TestObject::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = diid_events;
    return S_OK;
}

STDMETHODIMP TestObject::GetConnectionPointContainer(IConnectionPointContainer** result) {
    if (!result) return E_POINTER;
    *result = static_cast<IConnectionPointContainer*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP TestObject::Advise(IUnknown* sink, DWORD* cookie) {
    if (!sink || !cookie) return E_POINTER;
    if (sink_) return CONNECT_E_ADVISELIMIT;
    IDispatch* events = nullptr;
    if (FAILED(sink->QueryInterface(diid_events, reinterpret_cast<void**>(&events)))) return CONNECT_E_CANNOTCONNECT;
    sink_ = events;
    *cookie = 1;
    return S_OK;
}

STDMETHODIMP TestObject::Unadvise(DWORD cookie) {
    if (cookie != 1 || !sink_) return CONNECT_E_NOCONNECTION;
    IDispatch* sink = sink_;
    sink_ = nullptr;
    sink->Release();
    return S_OK;
}

STDMETHODIMP TestObject::EnumConnections(IEnumConnections** result) {
    if (result) *result = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP Factory::QueryInterface(REFIID iid, void** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *result = static_cast<IClassFactory*>(this);
    return S_OK;
}

STDMETHODIMP Factory::CreateInstance(IUnknown* outer, REFIID iid, void** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* object = new TestObject(clsid_);
    const HRESULT answer = object->QueryInterface(iid, result);
    object->Release();
    return answer;
}

STDMETHODIMP Factory::LockServer(BOOL lock) {
    server_locks += lock ? 1 : -1;
    return S_OK;
}

}  // namespace kovtest
