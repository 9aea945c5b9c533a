// KPL values as VARIANTs and back: argument lists of members, typed values, results and out arguments.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/engine/records_win32.h"
#include "fields/reference.h"
#include "kpl/calc/value.h"
#include "runtime/non_copyable.h"

namespace kov {

// A KPL value on its way to COM: an evaluated expression, and the field or variable that it names when it is one.
struct ComValue {
    calc_value_rec value;
    std::optional<reference_rec> target;
};

// Evaluates one argument at the cursor, a reference or an object first, else a plain value, and moves the cursor
// past it. 0 or a message number, the cursor then at the fault.
int com_eval_value(std::string_view& cursor, ComValue& value);

// Stores a value as `type` at `data`: a VARIANT for VT_VARIANT, a SAFEARRAY pointer (null for a new one) for an
// array type, else the type's own storage. `element` types the elements of a VARIANT array. 0 or a message number.
int com_store_value(const ComValue& value, VARTYPE type, void* data, int dimensions = 1, VARTYPE element = VT_EMPTY);

// The VARIANT type of a typed array text ("@array2_of_BSTR(...)"), or nothing when the text is none.
std::optional<VARTYPE> com_array_form_type(std::string_view text);
// A typed value at the cursor: "@array1_of_T(v)", "@array2_of_T(a, b, ...)" (each value a column) or one value,
// stored as com_store_value does, the array forms adding VT_ARRAY to `type`. 0 or a message number.
int com_parse_typed_value(std::string_view& cursor, VARTYPE type, void* data);

// A result or event argument as KPL sees it; an interface becomes an interface id of the owner.
HRESULT com_variant_to_text(com_object_rec& owner, const VARIANT& value, std::string& text);

// Called with the id of every COM object made from an interface written into KPL.
using ComNewObject = std::function<void(ObjectId)>;
// Writes a value that COM left into a KPL field or variable; an array fills its occurrences. 0 or a message number.
int com_variant_to_ref(const VARIANT& value, const reference_rec& target, const ComNewObject& made = {});

// Clears what a by-reference VARIANT of the type points at, in the storage its argument owns.
void com_clear_referenced(VARTYPE type, void* storage);

// The arguments of one call, in the order DISPPARAMS wants them; everything they hold goes with them. A set is
// borrowed for the length of a call and keeps its storage for the next one, so that a member called again
// allocates nothing but what its values need.
class ComArguments {
public:
    // A set for one call, given back cleared when the call ends. Calls nest (an event's handler calls again), so
    // each call holds its own.
    class Lease : NonCopyable {
    public:
        Lease();
        ~Lease();
        ComArguments* operator->() const { return held_.get(); }

    private:
        std::unique_ptr<ComArguments> held_;
    };

    ComArguments() = default;
    ComArguments(const ComArguments&) = delete;
    ComArguments& operator=(const ComArguments&) = delete;
    ~ComArguments() { clear(); }

    // Reads the list, typing argument i by the member's declared parameter i. False once a KPL error is reported or
    // the HRESULT recorded.
    bool parse(std::string_view list, const Member* member);
    // A property's new value, which goes before the arguments; the set owns it from now on.
    void put_first(const VARIANT& value);
    // The VARIANTs, the put value first, then the arguments last first.
    VARIANT* values() { return ordered_.data(); }
    UINT count() const { return static_cast<UINT>(ordered_.size()); }
    // After a method returned: gives the fields and variables passed by reference what the method left in them.
    // False once a KPL error is reported.
    bool write_back(const Member& member);

private:
    struct Argument {
        ComValue value;
        const ParamType* declared = nullptr;
        VARIANT variant{};
        alignas(8) unsigned char storage[sizeof(VARIANT)]{};  // what a by-reference VARIANT points at
    };
    HRESULT build(Argument& argument);
    Argument& next_argument();
    // Frees what the arguments hold and forgets them, keeping the storage.
    void clear();

    std::vector<std::unique_ptr<Argument>> arguments_;  // left first; they never move; the first used_ are live
    std::size_t used_ = 0;
    std::vector<VARIANT> ordered_;
    VARIANT put_value_{};
};

}  // namespace kov
