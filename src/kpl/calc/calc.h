// Calc, the expression language of KPL, of field calculations and of reference texts.
#pragma once

#include <cstdint>
#include <string_view>

#include "kpl/calc/reference.h"
#include "kpl/calc/value.h"
#include "runtime/flags.h"

namespace kov {

class CalcCache;

// The field and occurrence that a text is evaluated for (0 for none). Relative field numbers and signed subscripts
// count from them, and an array without a subscript stands for that occurrence.
struct CalcPlace {
    int field = 0;
    int occurrence = 0;
};

enum class CalcOption : std::uint8_t {
    blank_ends = 0x1,    // a blank outside brackets ends the expression
    concatenate = 0x10,  // operands side by side are joined
    double_dot = 0x40,   // ".." in a subscript makes a range
};

// True when it holds an error.
struct [[nodiscard]] CalcError {
    explicit operator bool() const { return message != 0; }

    // As wide as the pointer, so that no padding lies between them. On 64-bit Windows a CalcError is returned
    // through memory, and a caller reading the word that holds a 32-bit message stalled on every statement: its
    // upper half had not been written by the store that wrote the message.
    std::intptr_t message = 0;
    const char* position = nullptr;  // in the evaluated text; null when unknown
};

// Evaluates the expression at the cursor as one of the `wanted` types and moves the cursor past it. The result is
// never field text: that becomes an integer, a real or a string. A cache saves parsing a lasting text again.
CalcError calc_eval_value(calc_value_rec& value, CalcTypes wanted, std::string_view& cursor, CalcPlace place = {},
                          Flags<CalcOption> options = {}, CalcCache* cache = nullptr);

// Parses one reference, evaluating its subscripts, and moves the cursor past it. SM_FNUM when it is no reference.
CalcError calc_eval_reference(calc_ref_rec& reference, std::string_view& cursor, CalcPlace place = {},
                              Flags<CalcOption> options = {});

// Moves the cursor past a reference without reading, calling or looking up anything.
CalcError calc_check_reference(std::string_view& cursor, int field = 0, Flags<CalcOption> options = {});
// The same for a whole text: SM_EXCESS when something follows the reference.
CalcError calc_check_reference_text(std::string_view text, int field = 0, Flags<CalcOption> options = {});

// Runs assignments separated by ";". Those before a failing one stay done.
CalcError calc_eval_into_field(std::string_view text, CalcPlace place, CalcCache* cache = nullptr);

// What a text shows of its form before it runs, found without reading, calling, storing or looking up anything: the
// error that parsing it would report, or SM_EXCESS when something follows it. Names may stand for anything then, so
// only what holds whatever they stand for is reported.
CalcError calc_check_value_text(std::string_view text, Flags<CalcOption> options = {});
// The same for assignments separated by ";".
CalcError calc_check_assignments(std::string_view text);

// Compares as the operator "=" does, after bringing `b` to the type of `a`.
CalcError calc_compare_values(const calc_value_rec& a, const calc_value_rec& b, bool& equal);

// The id of the object that a plain name stands for: a widget, a screen, a local data block, the application or a
// pane. A negative property error otherwise, which is a different one when the name is a KPL variable.
int calc_resolve_object_name(int parent_id, std::string_view name);

}  // namespace kov
