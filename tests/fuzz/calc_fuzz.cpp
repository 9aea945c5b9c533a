#include "fuzz/kpl_sandbox.h"
#include "kpl/calc/calc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    const auto scratch = test::KplSandbox::begin_input();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CalcPlace place = {.field = 1, .occurrence = 2};

    calc_value_rec value;
    calc_ref_rec reference;
    std::string_view cursor = text;
    (void)calc_eval_value(value, any_scalar, cursor, place, CalcOption::concatenate);
    cursor = text;
    (void)calc_eval_reference(reference, cursor, place, {CalcOption::double_dot, CalcOption::blank_ends});
    (void)calc_check_reference_text(text);
    (void)calc_eval_into_field(text, place);
    return 0;
}
