#include <algorithm>
#include <optional>
#include <string>

#include <kov/messages.h>

#include "fields/bundles.h"
#include "fields/put.h"
#include "fields/scanning.h"
#include "kpl/run/handlers.h"
#include "kpl/run/prepared.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::size_t max_cat_length = 255;
constexpr std::size_t max_measured_length = 2047;

// A target followed by quoted texts and references.
struct Concatenation {
    calc_ref_rec parsed{};
    reference_rec target{};
    std::string text{};
};

CalcError take_concatenation(Execution& run, Concatenation& taken) {
    if (run.text.empty()) return run.error(SM_NOARGS);
    if (const CalcError error = run.take_reference(taken.parsed, taken.target, CalcOption::blank_ends)) return error;
    const HeldTarget held(taken.target);  // A subscript in an item can call a procedure.
    while (!(run.text = rt_skip_blanks(run.text)).empty()) {
        const CalcError bad_item = run.error(SM_FNUM);
        const std::optional<std::string> item = ref_scan_argument(run.text, run.place().field, run.place().occurrence);
        if (!item || !held.get()) return bad_item;
        taken.text += *item;
    }
    return {};
}

// Unlike an assignment to a substring, a short part leaves the rest of the substring as it was.
std::string overlaid(std::string text, std::string_view part, const calc_ref_rec& place) {
    const std::size_t offset = std::min(static_cast<std::size_t>(place.substring_start - 1), max_cat_length);
    const std::size_t length =
        place.substring_length > 0 ? static_cast<std::size_t>(place.substring_length) : part.size();
    part = part.substr(0, length);
    if (text.size() < offset + length || offset + length > max_cat_length) text.resize(offset, ' ');
    return text.replace(offset, part.size(), part);
}

CalcError bundle_error(BundleResult result) { return {result.message, result.position}; }

}  // namespace

namespace statement {

CalcError math(Execution& run) {
    if (run_prepared_assignment(run)) return {};
    const CalcError error = calc_eval_into_field(run.text, run.place(), run.cache);
    if (!error) prepare_assignment(run);
    return error;
}

CalcError cat(Execution& run) {
    Concatenation taken;
    if (const CalcError error = take_concatenation(run, taken)) return error;
    std::string text = taken.text.substr(0, max_cat_length);
    taken.target.substring_start = 0;
    if (taken.parsed.has_substring()) text = overlaid(ref_get_text(taken.target), text, taken.parsed);
    return {fld_put_ref(taken.target, text) == 0 ? 0 : SM_DESTINATION};
}

CalcError length(Execution& run) {
    Concatenation taken;
    if (const CalcError error = take_concatenation(run, taken)) return error;
    const auto measured = static_cast<int>(std::min(taken.text.size(), max_measured_length));
    return {fld_put_ref_int(taken.target, measured) == 0 ? 0 : SM_DESTINATION};
}

CalcError send(Execution& run) { return bundle_error(bnd_send_text(run.text)); }

CalcError receive(Execution& run) {
    for (const std::string_view word : {"MESSAGE", "MSGS", "ARGUMENTS", "ARGS"}) {
        if (starts_with_caseless(run.text, word)) return transaction_monitor(run);
    }
    return bundle_error(bnd_receive_text(run.text));
}

}  // namespace statement
}  // namespace kov
