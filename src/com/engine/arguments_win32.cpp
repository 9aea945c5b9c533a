#include "com/engine/arguments_win32.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include <kov/kpl.h>
#include <kov/messages.h>

#include "com/call_text.h"
#include "com/result.h"
#include "fields/amounts.h"
#include "fields/arrays.h"
#include "fields/field_info.h"
#include "fields/numbers.h"
#include "fields/put.h"
#include "kpl/errors.h"
#include "objects/options.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"

namespace kov {
namespace {

// The longest text that one occurrence gives a scalar.
constexpr std::size_t max_occurrence_text = 255;

struct TypeName {
    std::string_view name;
    VARTYPE type;
};
// The element types of the array forms and of "(VT_...)".
constexpr TypeName type_names[] = {
    {"I2", VT_I2},         {"I4", VT_I4},         {"R4", VT_R4},           {"R8", VT_R8},
    {"CY", VT_CY},         {"DATE", VT_DATE},     {"BSTR", VT_BSTR},       {"VARIANT", VT_VARIANT},
    {"I1", VT_I1},         {"UI1", VT_UI1},       {"UI2", VT_UI2},         {"UI4", VT_UI4},
    {"I8", VT_I8},         {"UI8", VT_UI8},       {"BOOL", VT_BOOL},       {"INT", VT_INT},
    {"UINT", VT_UINT},     {"PTR", VT_PTR},       {"CARRAY", VT_CARRAY},   {"LPSTR", VT_LPSTR},
    {"LPWSTR", VT_LPWSTR}, {"RECORD", VT_RECORD}, {"INT_PTR", VT_INT_PTR}, {"UINT_PTR", VT_UINT_PTR},
};

// The typed texts of string arguments, "@i4(12)".
constexpr TypeName typed_text_names[] = {
    {"bool", VT_BOOL}, {"int", VT_INT}, {"uint", VT_UINT}, {"i1", VT_I1},     {"i2", VT_I2},
    {"i4", VT_I4},     {"i8", VT_I8},   {"ui1", VT_UI1},   {"ui2", VT_UI2},   {"ui4", VT_UI4},
    {"ui8", VT_UI8},   {"real", VT_R4}, {"r4", VT_R4},     {"double", VT_R8}, {"r8", VT_R8},
};

constexpr VARTYPE type_flags = VT_BYREF | VT_ARRAY;

std::optional<VARTYPE> type_named(std::string_view name, std::span<const TypeName> table) {
    for (const TypeName& each : table) {
        if (each.name == name) return each.type;
    }
    return std::nullopt;
}

// A text value without the formatting of the amount edit it came with.
std::string plain_number(const calc_value_rec& value) {
    const std::string_view format = value.amount_format ? std::string_view(*value.amount_format) : std::string_view();
    return val_strip_amount(value.text, format);
}

std::optional<long long> read_integer(const calc_value_rec& value, bool is_unsigned) {
    switch (value.type) {
        case CalcType::integer:
        case CalcType::logical: return value.integer;
        case CalcType::real:
            if (!(value.real > -9.3e18 && value.real < 1.85e19)) return std::nullopt;
            if (value.real >= 9.2e18) return static_cast<long long>(static_cast<unsigned long long>(value.real));
            return static_cast<long long>(value.real);
        default: break;
    }
    const std::string digits = plain_number(value);
    if (digits.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long number = is_unsigned && digits.front() != '-'
                                 ? static_cast<long long>(std::strtoull(digits.c_str(), &end, 10))
                                 : std::strtoll(digits.c_str(), &end, 10);
    if (errno == ERANGE || (end && *end && !calc_is_decimal_point(*end))) return std::nullopt;
    return number;
}

std::optional<double> read_double(const calc_value_rec& value) {
    switch (value.type) {
        case CalcType::integer:
        case CalcType::logical: return value.integer;
        case CalcType::real: return value.real;
        default: break;
    }
    std::string digits = plain_number(value);
    if (digits.empty()) return std::nullopt;
    std::replace_if(digits.begin(), digits.end(), calc_is_decimal_point, '.');
    char* end = nullptr;
    const double number = std::strtod(digits.c_str(), &end);
    return end && *end == 0 ? std::optional(number) : std::nullopt;
}

std::string text_of(const calc_value_rec& value) {
    switch (value.type) {
        case CalcType::real: return val_double_to_text(value.real, option(DECIMAL_PLACES));
        case CalcType::integer:
        case CalcType::logical:
        case CalcType::com_object: return std::to_string(value.integer);
        default: return value.text;
    }
}

template <typename T>
void put(void* data, T value) {
    std::memcpy(data, &value, sizeof value);
}

// One value (never a reference, never an array) into the storage of a scalar type.
int store_scalar(const calc_value_rec& value, VARTYPE type, void* data) {
    if (value.byte_array && type != VT_VARIANT) return SM_MISMATCH;
    switch (type) {
        case VT_VARIANT: {
            auto& variant = *static_cast<VARIANT*>(data);
            if (value.byte_array) {
                SAFEARRAY* bytes =
                    SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(std::strlen(value.text.c_str())));
                if (!bytes) return SM_MALLOC;
                std::memcpy(bytes->pvData, value.text.c_str(), bytes->rgsabound[0].cElements);
                VariantClear(&variant);
                variant.vt = VT_ARRAY | VT_UI1;
                variant.parray = bytes;
                return 0;
            }
            VARTYPE chosen = variant.vt;  // set by "(VT_...)" before, else the value decides
            if (chosen == VT_EMPTY || chosen == VT_VARIANT || (chosen & type_flags)) {
                chosen = value.type == CalcType::real                                         ? VT_R8
                         : value.type == CalcType::integer || value.type == CalcType::logical ? VT_I4
                         : value.type == CalcType::com_object                                 ? VT_DISPATCH
                                                                                              : VT_BSTR;
            }
            variant.vt = VT_EMPTY;
            const int stored = store_scalar(value, chosen, &variant.llVal);
            if (stored == 0) variant.vt = chosen;
            return stored;
        }
        case VT_DISPATCH:
        case VT_UNKNOWN: {
            // An object by its id, written "@obj(id)" or held as a number; 0 is no object.
            const std::optional<long long> id = value.type == CalcType::com_object
                                                    ? std::optional<long long>(value.integer)
                                                    : read_integer(value, false);
            if (!id || *id < std::numeric_limits<ObjectId>::min() || *id > std::numeric_limits<ObjectId>::max()) {
                return SM_MISMATCH;
            }
            IDispatch* dispatch = nullptr;
            if (*id != 0 && FAILED(com_dispatch_of_id(static_cast<ObjectId>(*id), dispatch))) return SM_MISMATCH;
            put(data, dispatch);
            return 0;
        }
        case VT_I2:
        case VT_I4:
        case VT_BOOL:
        case VT_I1:
        case VT_UI1:
        case VT_UI2:
        case VT_UI4:
        case VT_INT:
        case VT_UINT: {
            if (value.type == CalcType::com_object) return SM_MISMATCH;
            const std::optional<long long> number = read_integer(value, type == VT_UI4 || type == VT_UINT);
            if (!number) return SM_MISMATCH;
            switch (type) {
                case VT_I2:
                case VT_UI2: put(data, static_cast<std::int16_t>(*number)); break;
                case VT_I1:
                case VT_UI1: put(data, static_cast<std::int8_t>(*number)); break;
                case VT_BOOL: put(data, static_cast<VARIANT_BOOL>(*number ? VARIANT_TRUE : VARIANT_FALSE)); break;
                default: put(data, static_cast<std::int32_t>(*number)); break;
            }
            return 0;
        }
        case VT_R4:
        case VT_R8: {
            const std::optional<double> number = read_double(value);
            if (!number) return SM_MISMATCH;
            if (type == VT_R4) {
                put(data, static_cast<float>(*number));
            } else {
                put(data, *number);
            }
            return 0;
        }
        case VT_I8:
        case VT_UI8: {
            const std::optional<long long> number = read_integer(value, type == VT_UI8);
            if (!number) return SM_MISMATCH;
            put(data, static_cast<std::int64_t>(*number));
            return 0;
        }
        case VT_BSTR:
        case VT_USERDEFINED: {
            BSTR text = com_new_bstr(text_of(value));
            if (!text) return SM_MALLOC;
            BSTR old = nullptr;
            std::memcpy(&old, data, sizeof old);
            SysFreeString(old);
            put(data, text);
            return 0;
        }
        case VT_LPSTR: {
            const std::string text = text_of(value);
            auto* copy = static_cast<char*>(CoTaskMemAlloc(text.size() + 1));
            if (!copy) return SM_MALLOC;
            std::memcpy(copy, text.c_str(), text.size() + 1);
            put(data, copy);
            return 0;
        }
        default: return SM_MISMATCH;
    }
}

// The value of one occurrence, with the target's amount edit.
calc_value_rec occurrence_value(const reference_rec& target) {
    calc_value_rec value{.type = CalcType::string};
    std::string text = ref_get_text(target);
    if (text.size() > max_occurrence_text && !(target.whole && target.is_word_wrapped())) {
        text.resize(max_occurrence_text);
    }
    value.text = std::move(text);
    if (const char* format = target.substring_start == 0 ? fld_amount_format(target) : nullptr) {
        value.amount_format = std::make_shared<const std::string>(format);
    }
    return value;
}

// One element into an array at the indices, the first dimension's first.
int put_element(SAFEARRAY* array, LONG* indices, const calc_value_rec& value, VARTYPE element, VARTYPE tag) {
    VARIANT slot{};
    if (element == VT_VARIANT) {
        slot.vt = tag;
        if (const int stored = store_scalar(value, VT_VARIANT, &slot)) return stored;
        const HRESULT put = SafeArrayPutElement(array, indices, &slot);
        VariantClear(&slot);
        return SUCCEEDED(put) ? 0 : SM_MALLOC;
    }
    if (const int stored = store_scalar(value, element, &slot.llVal)) return stored;
    slot.vt = element;
    void* source = element == VT_BSTR || element == VT_DISPATCH || element == VT_UNKNOWN
                       ? static_cast<void*>(slot.punkVal)
                       : static_cast<void*>(&slot.llVal);
    const HRESULT put = SafeArrayPutElement(array, indices, source);
    if (element == VT_LPSTR) {
        CoTaskMemFree(slot.pcVal);
    } else {
        VariantClear(&slot);
    }
    return SUCCEEDED(put) ? 0 : SM_MISMATCH;
}

LONG upper_bound(SAFEARRAY* array, UINT dimension) {
    LONG bound = -1;
    SafeArrayGetUBound(array, dimension, &bound);
    return bound;
}

LONG lower_bound(SAFEARRAY* array, UINT dimension) {
    LONG bound = 0;
    SafeArrayGetLBound(array, dimension, &bound);
    return bound;
}

// A value into an array: the occurrences of a reference named without an occurrence, else the one value. An array
// already there keeps its shape: a two-dimensional one gets a new column.
int store_array(const ComValue& value, VARTYPE element, SAFEARRAY** slot, int dimensions, VARTYPE tag) {
    const bool all = value.target && value.target->whole;
    const LONG count = all ? ref_num_occurrences(*value.target) : 1;
    SAFEARRAY* array = *slot;
    // Indices count from each dimension's lower bound: an array that came from elsewhere keeps its own.
    LONG first_row = 0;
    LONG column = 0;
    LONG written = count;
    if (array) {
        dimensions = static_cast<int>(SafeArrayGetDim(array));
        first_row = lower_bound(array, 1);
        if (dimensions == 2) {
            const LONG rows = upper_bound(array, 1) - first_row + 1;
            const LONG first_column = lower_bound(array, 2);
            column = upper_bound(array, 2) + 1;
            SAFEARRAYBOUND columns{static_cast<ULONG>(column - first_column + 1), first_column};
            if (FAILED(SafeArrayRedim(array, &columns))) return SM_MALLOC;
            written = std::min(rows, count);
        } else if (dimensions == 1) {
            if (upper_bound(array, 1) - first_row + 1 != count) {
                SAFEARRAYBOUND elements{static_cast<ULONG>(count), first_row};
                if (FAILED(SafeArrayRedim(array, &elements))) return SM_MALLOC;
            }
        } else {
            return SM_MISMATCH;
        }
    } else {
        SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(count), 0}, {1, 0}};
        array = SafeArrayCreate(element, dimensions == 2 ? 2 : 1, bounds);
        if (!array) return SM_MALLOC;
        *slot = array;
    }
    for (LONG row = 0; row < written; ++row) {
        LONG indices[2] = {first_row + row, column};
        calc_value_rec element_value = value.value;
        if (value.target) {
            reference_rec occurrence = *value.target;
            if (all && !ref_seek_occurrence(occurrence, row + 1)) return SM_FNUM;
            element_value = occurrence_value(occurrence);
        }
        if (const int stored = put_element(array, indices, element_value, element, tag)) return stored;
    }
    return 0;
}

// What stands between "@name(" and ")" of a typed text, with its type.
std::optional<std::pair<VARTYPE, std::string_view>> typed_text(std::string_view text) {
    if (!text.starts_with('@') || !text.ends_with(')')) return std::nullopt;
    const std::size_t open = text.find('(');
    if (open == std::string_view::npos) return std::nullopt;
    const std::optional<VARTYPE> type = type_named(text.substr(1, open - 1), typed_text_names);
    if (!type) return std::nullopt;
    return std::pair(*type, text.substr(open + 1, text.size() - open - 2));
}

// The type an argument goes as: declared, else chosen by its value.
VARTYPE argument_type(const ComValue& argument, const ParamType* declared) {
    // An in parameter declared VARIANT takes what an undeclared one would.
    if (declared && (declared->type & ~VT_BYREF) == VT_VARIANT && !declared->out) declared = nullptr;
    if (declared) {
        const VARTYPE type = declared->out ? declared->type | VT_BYREF : declared->type;
        if ((type & ~VT_BYREF) != 0) return type;
    }
    const calc_value_rec& value = argument.value;
    if (argument.target) {
        const reference_rec& target = *argument.target;
        const bool several = target.whole && ref_max_occurrences(target) > 1 && !target.is_word_wrapped();
        // A parameter that the member declares in, of a type the value decides, gets the field's value.
        const bool by_reference = !declared || declared->out;
        return static_cast<VARTYPE>((by_reference ? VT_BYREF : 0) | VT_BSTR | (several ? VT_ARRAY : 0));
    }
    switch (value.type) {
        case CalcType::real: return VT_R8;
        case CalcType::logical: return VT_BOOL;
        case CalcType::integer: return value.integer >= -32767 && value.integer <= 32767 ? VT_I2 : VT_I4;
        case CalcType::com_object: return VT_BYREF | VT_DISPATCH;
        default: return VT_BSTR;
    }
}

// One element of a one-dimensional array as a VARIANT of its own.
VARIANT array_element(SAFEARRAY* array, LONG index, VARTYPE element) {
    VARIANT value{};
    VariantInit(&value);
    if (element == VT_VARIANT) {
        if (FAILED(SafeArrayGetElement(array, &index, &value))) VariantInit(&value);
        return value;
    }
    if (SUCCEEDED(SafeArrayGetElement(array, &index, &value.llVal))) value.vt = element;
    return value;
}

int write_scalar(const VARIANT& original, const reference_rec& target, const ComNewObject& made) {
    const VARIANT* value = &original;
    while (value->vt == (VT_BYREF | VT_VARIANT)) value = value->pvarVal;
    const VARTYPE type = value->vt & ~VT_BYREF;
    const void* data = (value->vt & VT_BYREF) ? value->byref : static_cast<const void*>(&value->llVal);
    const auto read = [data]<typename T>(T) {
        T number;
        std::memcpy(&number, data, sizeof number);
        return number;
    };
    std::string text;
    switch (type) {
        case VT_EMPTY: text.clear(); break;
        case VT_I2: text = std::to_string(read(std::int16_t{})); break;
        case VT_UI2: text = std::to_string(read(std::uint16_t{})); break;
        case VT_I4:
        case VT_INT:
        case VT_ERROR: text = std::to_string(read(std::int32_t{})); break;
        case VT_UI4:
        case VT_UINT: text = std::to_string(read(std::uint32_t{})); break;
        case VT_I1: text = std::to_string(read(std::int8_t{})); break;
        case VT_UI1: text = std::to_string(read(std::uint8_t{})); break;
        case VT_I8: text = std::to_string(read(std::int64_t{})); break;
        case VT_UI8: text = std::to_string(read(std::uint64_t{})); break;
        case VT_BOOL: text = read(VARIANT_BOOL{}) ? "1" : "0"; break;
        case VT_R4: return fld_put_ref_double(target, read(float{})) == 0 ? 0 : SM_FNUM;
        case VT_R8: return fld_put_ref_double(target, read(double{})) == 0 ? 0 : SM_FNUM;
        case VT_BSTR:
        case VT_USERDEFINED: text = com_ansi_of(read(BSTR{})); break;
        case VT_DISPATCH:
        case VT_UNKNOWN: {
            IUnknown* pointer = read(static_cast<IUnknown*>(nullptr));
            ObjectId id = 0;
            if (pointer) {
                pointer->AddRef();
                HRESULT result = S_OK;
                id = com_object_from_pointer(pointer, result);
                if (id < 0) {
                    id = 0;
                } else if (made) {
                    made(id);
                }
            }
            text = std::to_string(id);
            break;
        }
        default: {
            VARIANT changed;
            VariantInit(&changed);
            if (FAILED(VariantChangeType(&changed, const_cast<VARIANT*>(value), VARIANT_NOVALUEPROP, VT_BSTR))) {
                return SM_MISMATCH;
            }
            text = com_ansi_of(changed.bstrVal);
            VariantClear(&changed);
        }
    }
    return fld_put_ref(target, text) == 0 ? 0 : SM_FNUM;
}

}  // namespace

int com_eval_value(std::string_view& cursor, ComValue& result) {
    // KPL's variables are in sight while the argument is read and its target found.
    const int was_in_kpl = sm_set_inkpl(1);
    const ScopeExit restore([was_in_kpl] { sm_set_inkpl(was_in_kpl); });
    // A field or variable named alone stays a reference; anything else is evaluated.
    const std::string_view source = cursor;
    calc_value_rec value;
    if (const CalcError error = com_eval_arg(value, any_scalar | CalcType::reference | CalcType::com_object, cursor)) {
        if (error.position) cursor = source.substr(static_cast<std::size_t>(error.position - source.data()));
        return error.message ? static_cast<int>(error.message) : SM_SYNTAX;
    }
    if (value.type == CalcType::reference) {
        std::optional<reference_rec> target = value.reference ? ref_from_parse(*value.reference) : std::nullopt;
        if (!target) {
            cursor = source;
            return SM_FNUM;
        }
        result.target = std::move(target);
        result.value = occurrence_value(*result.target);
        return 0;
    }
    // A whole number written without a decimal point is an integer, when it fits one.
    const std::string_view written = source.substr(0, source.size() - cursor.size());
    if (value.type == CalcType::real && value.real == static_cast<double>(static_cast<long long>(value.real)) &&
        value.real >= std::numeric_limits<std::int32_t>::min() &&
        value.real <= std::numeric_limits<std::int32_t>::max() &&
        std::ranges::none_of(written, calc_is_decimal_point)) {
        value = calc_value_rec::of_integer(static_cast<std::int32_t>(value.real));
    }
    result.value = std::move(value);
    return 0;
}

int com_store_value(const ComValue& value, VARTYPE type, void* data, int dimensions, VARTYPE element) {
    if (type & VT_ARRAY) {
        return store_array(value, static_cast<VARTYPE>(type & ~type_flags), static_cast<SAFEARRAY**>(data), dimensions,
                           element);
    }
    return store_scalar(value.value, type, data);
}

std::optional<VARTYPE> com_array_form_type(std::string_view text) {
    text = rt_skip_blanks(text);
    if (!text.starts_with("@array1_of_") && !text.starts_with("@array2_of_")) return std::nullopt;
    text.remove_prefix(std::string_view("@array1_of_").size());
    const std::optional<VARTYPE> element = type_named(text.substr(0, text.find('(')), type_names);
    return static_cast<VARTYPE>(VT_ARRAY | element.value_or(VT_VARIANT));
}

int com_parse_typed_value(std::string_view& cursor, VARTYPE type, void* data) {
    cursor = rt_skip_blanks(cursor);
    const bool one = cursor.starts_with("@array1_of_");
    if (!one && !cursor.starts_with("@array2_of_")) {
        ComValue value;
        if (const int error = com_eval_value(cursor, value)) return error;
        return com_store_value(value, type, data);
    }
    cursor.remove_prefix(std::string_view("@array1_of_").size());
    const std::size_t open = cursor.find('(');
    if (!type_named(cursor.substr(0, open), type_names)) return SM_UNKNOWN_TYPE;
    if (open == std::string_view::npos) return SM_MISSPARENS;
    cursor = rt_skip_blanks(cursor.substr(open + 1));
    const VARTYPE array_type = static_cast<VARTYPE>(type | VT_ARRAY);
    for (int values = 0;; ++values) {
        VARTYPE tag = VT_EMPTY;
        if (cursor.starts_with("(VT_")) {
            const std::size_t close = cursor.find(')');
            const std::optional<VARTYPE> named =
                close == std::string_view::npos ? std::nullopt : type_named(cursor.substr(4, close - 4), type_names);
            if (!named) return SM_UNKNOWN_TYPE;
            tag = *named;
            cursor = rt_skip_blanks(cursor.substr(close + 1));
        }
        if (cursor.empty() || cursor.front() == ')' || cursor.front() == ',') return SM_FNUM;
        ComValue value;
        if (const int error = com_eval_value(cursor, value)) return error;
        if (const int error = com_store_value(value, array_type, data, one ? 1 : 2, tag)) return error;
        cursor = rt_skip_blanks(cursor);
        if (cursor.starts_with(')')) {
            cursor.remove_prefix(1);
            return 0;
        }
        if (one) return SM_MISSPARENS;
        if (!cursor.starts_with(',')) return values == 0 ? SM_COM_NO_COMMA : SM_MISSPARENS;
        cursor = rt_skip_blanks(cursor.substr(1));
        if (cursor.starts_with(')')) return SM_COM_MISSING_VALUE;
    }
}

HRESULT com_variant_to_text(com_object_rec& owner, const VARIANT& value, std::string& text) {
    const VARIANT* current = &value;
    while (current->vt == (VT_BYREF | VT_VARIANT)) {
        if (!current->pvarVal) return DISP_E_TYPEMISMATCH;
        current = current->pvarVal;
    }
    const VARTYPE type = current->vt & ~VT_BYREF;
    if (type == VT_NULL || type == VT_EMPTY) {
        text.clear();
        return S_OK;
    }
    if (type == VT_ERROR) {
        const SCODE code = (current->vt & VT_BYREF) ? *current->pscode : current->scode;
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%8.8lX", static_cast<unsigned long>(static_cast<std::uint32_t>(code)));
        text = buffer;
        return S_OK;
    }
    if (type == VT_DISPATCH || type == VT_UNKNOWN) {
        IUnknown* pointer = (current->vt & VT_BYREF) ? *current->ppunkVal : current->punkVal;
        if (!pointer) {
            text = "0";
            return S_OK;
        }
        const ObjectId id = com_interface_id_of(owner, *current);
        if (id < 0) return E_NOINTERFACE;
        text = std::to_string(id);
        return S_OK;
    }
    if (type == VT_BSTR && (current->vt & VT_BYREF) == 0) {
        text = com_ansi_of(current->bstrVal);
        return S_OK;
    }
    VARIANT changed;
    VariantInit(&changed);
    const HRESULT result = VariantChangeType(&changed, const_cast<VARIANT*>(current), VARIANT_NOVALUEPROP, VT_BSTR);
    if (FAILED(result)) return result;
    text = com_ansi_of(changed.bstrVal);
    VariantClear(&changed);
    return S_OK;
}

int com_variant_to_ref(const VARIANT& original, const reference_rec& target, const ComNewObject& made) {
    const VARIANT* value = &original;
    while (value->vt == (VT_BYREF | VT_VARIANT)) {
        if (!value->pvarVal) return SM_MISMATCH;
        value = value->pvarVal;
    }
    if ((value->vt & VT_ARRAY) == 0) {
        if (target.whole && target.is_word_wrapped()) fld_clear_ref(target);
        return write_scalar(*value, target, made);
    }
    SAFEARRAY* array = (value->vt & VT_BYREF) ? *value->pparray : value->parray;
    const VARTYPE element = value->vt & VT_TYPEMASK;
    if (array && SafeArrayGetDim(array) != 1) return SM_MISMATCH;
    LONG low = 0;
    if (array) SafeArrayGetLBound(array, 1, &low);
    const LONG count = array ? upper_bound(array, 1) - low + 1 : 0;
    if (!target.whole && count > 1) return SM_FNUM;
    if (target.whole) fld_clear_ref(target);
    for (LONG i = 0; i < count; ++i) {
        reference_rec occurrence = target;
        if (target.whole && !ref_seek_occurrence(occurrence, i + 1)) return SM_FNUM;
        VARIANT item = array_element(array, low + i, element);
        const int written = write_scalar(item, occurrence, made);
        VariantClear(&item);
        if (written) return written;
    }
    return 0;
}

void com_clear_referenced(VARTYPE type, void* storage) {
    const VARTYPE referenced = type & ~VT_BYREF;
    if (referenced == VT_VARIANT) {
        VariantClear(static_cast<VARIANT*>(storage));
        return;
    }
    if (referenced == VT_LPSTR) {
        char* text = nullptr;
        std::memcpy(&text, storage, sizeof text);
        CoTaskMemFree(text);
        return;
    }
    VARIANT held;
    VariantInit(&held);
    std::memcpy(&held.llVal, storage, sizeof held.llVal);
    held.vt = referenced;
    VariantClear(&held);
}

namespace {

// A list that cannot be read: a KPL error where it stops, and the request's failure as its syntax.
void reject_list(int message, std::string_view at) {
    kpl_report_error(message, at);
    com_set_result(STG_E_INVALIDPARAMETER);
}

// The sets that calls gave back, for the next calls.
std::vector<std::unique_ptr<ComArguments>>& spare_arguments() {
    static std::vector<std::unique_ptr<ComArguments>> spare;
    return spare;
}

}  // namespace

ComArguments::Lease::Lease() {
    std::vector<std::unique_ptr<ComArguments>>& spare = spare_arguments();
    if (spare.empty()) {
        held_ = std::make_unique<ComArguments>();
    } else {
        held_ = std::move(spare.back());
        spare.pop_back();
    }
}

ComArguments::Lease::~Lease() {
    held_->clear();
    spare_arguments().push_back(std::move(held_));
}

void ComArguments::clear() {
    for (std::size_t i = 0; i < used_; ++i) {
        Argument& argument = *arguments_[i];
        if (argument.variant.vt & VT_BYREF) {
            com_clear_referenced(argument.variant.vt, argument.storage);
        } else if (argument.variant.vt == VT_LPSTR) {
            CoTaskMemFree(argument.variant.pcVal);
        } else {
            VariantClear(&argument.variant);
        }
        argument.value = ComValue{};
    }
    used_ = 0;
    ordered_.clear();
    if (put_value_.vt != VT_EMPTY) VariantClear(&put_value_);
}

ComArguments::Argument& ComArguments::next_argument() {
    if (used_ == arguments_.size()) arguments_.push_back(std::make_unique<Argument>());
    Argument& argument = *arguments_[used_++];
    argument.declared = nullptr;
    argument.variant = VARIANT{};
    std::memset(argument.storage, 0, sizeof argument.storage);
    return argument;
}

void ComArguments::put_first(const VARIANT& value) {
    put_value_ = value;
    ordered_.insert(ordered_.begin(), put_value_);
}

HRESULT ComArguments::build(Argument& argument) {
    VARIANT& variant = argument.variant;
    variant = VARIANT{};
    VARTYPE type = argument_type(argument.value, argument.declared);
    calc_value_rec& value = argument.value.value;
    if (argument.declared && (type & VT_TYPEMASK) == VT_BSTR && !argument.value.target && value.is_text()) {
        if (const auto typed = typed_text(value.text)) {
            type = static_cast<VARTYPE>(typed->first | (type & type_flags));
            value.text = std::string(typed->second);
        }
    }
    if (value.byte_array && (type & VT_BYREF) == 0) type = VT_VARIANT;
    void* data = &variant.llVal;
    if (type & VT_BYREF) {
        variant.byref = argument.storage;
        data = argument.storage;
    }
    variant.vt = type;
    if (type & VT_ARRAY) {
        SAFEARRAY* empty = SafeArrayCreateVector(type & VT_TYPEMASK, 0, 0);
        if (!empty) return E_OUTOFMEMORY;
        std::memcpy(data, &empty, sizeof empty);
    }
    if (argument.declared && argument.declared->out && !argument.declared->in) return S_OK;
    int stored = 0;
    if (type == VT_VARIANT) {  // a byte array given by value: the argument is the VARIANT itself
        variant.vt = VT_EMPTY;
        stored = com_store_value(argument.value, VT_VARIANT, &variant);
    } else {
        stored = com_store_value(argument.value, static_cast<VARTYPE>(type & ~VT_BYREF), data);
    }
    if (stored == 0) return S_OK;
    return stored == SM_MALLOC ? E_OUTOFMEMORY : E_INVALIDARG;
}

bool ComArguments::parse(std::string_view list, const Member* member) {
    while (true) {
        list = rt_skip_blanks(list);
        if (list.empty() || list.front() == ')' || list.front() == ']') break;
        const std::size_t index = used_;
        Argument& argument = next_argument();
        argument.declared =
            member && member->declared && index < member->params.size() ? &member->params[index] : nullptr;
        if (list.front() == ',') {
            argument.variant.vt = VT_ERROR;
            argument.variant.scode = DISP_E_PARAMNOTFOUND;
        } else {
            if (const int error = com_eval_value(list, argument.value)) {
                argument.variant.vt = VT_EMPTY;
                reject_list(error, list);
                return false;
            }
            if (const HRESULT built = build(argument); FAILED(built)) {
                com_set_result(built);
                return false;
            }
        }
        list = rt_skip_blanks(list);
        if (list.starts_with(',')) {
            list.remove_prefix(1);
            continue;
        }
        if (!list.empty() && list.front() != ')' && list.front() != ']') {
            reject_list(SM_SYNTAX, list);
            return false;
        }
        break;
    }
    ordered_.clear();
    for (std::size_t i = used_; i > 0; --i) ordered_.push_back(arguments_[i - 1]->variant);
    return true;
}

bool ComArguments::write_back(const Member& member) {
    const bool declared = member.declared && !member.params.empty();
    for (std::size_t i = 0; i < used_; ++i) {
        Argument& argument = *arguments_[i];
        if (!argument.value.target || (argument.variant.vt & VT_BYREF) == 0) continue;
        if (declared && !(argument.declared && argument.declared->out)) continue;
        // The callee may have replaced what the storage holds; the VARIANT still points at it.
        if (const int error = com_variant_to_ref(argument.variant, *argument.value.target)) {
            kpl_report_error(error);
            return false;
        }
    }
    return true;
}

}  // namespace kov
