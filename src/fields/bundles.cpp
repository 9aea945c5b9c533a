#include "fields/bundles.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <kov/bundle.h>

#include "fields/arrays.h"
#include "fields/put.h"
#include "fields/scanning.h"
#include "kpl/calc/calc.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"
#include "runtime/messages.h"
#include "runtime/text.h"

namespace kov {
namespace {

using bundle_item_rec = std::vector<std::string>;

struct bundle_rec {
    std::string name;
    std::vector<bundle_item_rec> items{};

    // What bnd_receive_next goes on with.
    std::string targets{};
    std::size_t first_item = 0;
    std::size_t rows_taken = 0;
};

struct BundleStore {
    std::vector<bundle_rec> bundles;  // the oldest first
    int last_error = 0;
};

BundleStore& store() { return immortal<BundleStore>(); }

bundle_rec* find_bundle(std::string_view name) {
    std::vector<bundle_rec>& bundles = store().bundles;
    const auto found =
        std::find_if(bundles.begin(), bundles.end(), [&](const bundle_rec& b) { return b.name == name; });
    return found == bundles.end() ? nullptr : &*found;
}

bool free_bundle(std::string_view name) {
    return std::erase_if(store().bundles, [&](const bundle_rec& bundle) { return bundle.name == name; }) != 0;
}

bundle_rec& create_bundle(std::string name) {
    free_bundle(name);
    return store().bundles.emplace_back(bundle_rec{std::move(name)});
}

bundle_item_rec* find_item(const char* bundle_name, int item) {
    bundle_rec* bundle = find_bundle(text_view(bundle_name));
    const auto index = static_cast<std::size_t>(item) - 1;
    return bundle && index < bundle->items.size() ? &bundle->items[index] : nullptr;
}

BundleResult fail(int message, const char* position) {
    store().last_error = message;
    return {message, position};
}

bool take_keyword(std::string_view& cursor, std::string_view keyword) {
    const std::string_view rest = rt_skip_blanks(cursor);
    if (!equals_caseless(rest.substr(0, ref_name_length(rest)), keyword)) return false;
    cursor = rt_skip_blanks(rest.substr(keyword.size()));
    return true;
}

// What stands before the data of a statement.
struct Clauses {
    std::string bundle;
    int item = 1;
    bool append = false;
    bool keep = false;
};

BundleResult read_clauses(std::string_view& cursor, bool sending, Clauses& clauses) {
    while (!take_keyword(cursor, "data")) {
        const char* const position = rt_skip_blanks(cursor).data();
        if (take_keyword(cursor, "bundle")) {
            const auto name = ref_scan_argument(cursor);
            if (!name) return fail(SM_NONAME, position);
            clauses.bundle = *name;
        } else if (!sending && take_keyword(cursor, "item")) {
            clauses.item = leading_integer(ref_scan_argument(cursor).value_or(""));
            if (clauses.item < 1) return fail(SM_BUNDLE_ITEM, position);
        } else if (take_keyword(cursor, sending ? "append" : "keep")) {
            (sending ? clauses.append : clauses.keep) = true;
        } else {
            return fail(SM_SYNTAX, position);
        }
    }
    return cursor.empty() ? fail(SM_NOARGS, cursor.data()) : BundleResult{};
}

bool ends_entry(std::string_view cursor) { return cursor.empty() || cursor.starts_with(','); }

// Calls `read_entry` for each entry of a list separated by commas.
template <typename ReadEntry>
BundleResult read_list(std::string_view cursor, ReadEntry read_entry) {
    for (;; cursor.remove_prefix(1)) {
        cursor = rt_skip_blanks(cursor);
        if (const BundleResult result = read_entry(cursor); result.message != 0) return result;
        cursor = rt_skip_blanks(cursor);
        if (!ends_entry(cursor)) return fail(SM_EXCESS, cursor.data());
        if (cursor.empty()) return {};
    }
}

bundle_item_rec texts_of(const reference_rec& source) {
    if (source.whole && !source.is_word_wrapped() && ref_max_occurrences(source) > 1) return ref_get_all_texts(source);

    bundle_item_rec texts{ref_get_text(source)};
    for (reference_rec next = source;
         next.occurrence < source.last_occurrence && ref_seek_occurrence(next, next.occurrence + 1);) {
        texts.push_back(ref_get_text(next));
    }
    return texts;
}

// A reference gives all the occurrences it names; any other expression its value.
BundleResult read_value(std::string_view& cursor, std::vector<bundle_item_rec>& items) {
    std::string_view rest = cursor;
    if (!calc_check_reference(rest, 0, CalcOption::double_dot) && ends_entry(rt_skip_blanks(rest))) {
        if (const auto source = ref_parse_text(cursor)) {
            items.push_back(texts_of(*source));
            return {};
        }
    }
    calc_value_rec value;
    if (const CalcError error = calc_eval_value(value, CalcType::string, cursor))
        return fail(error.message, error.position);
    items.push_back({std::move(value.text)});
    return {};
}

// An empty entry of the list passes an item over.
using Targets = std::vector<std::optional<reference_rec>>;

BundleResult read_targets(std::string_view text, Targets& targets) {
    return read_list(text, [&](std::string_view& cursor) {
        const bool is_empty = ends_entry(cursor);
        targets.push_back(is_empty ? std::nullopt : ref_parse_text(cursor, 0, 0, RefAccess::write));
        return is_empty || targets.back() ? BundleResult{} : fail(SM_FNUM, cursor.data());
    });
}

// A whole array takes the texts in place of all it held, a range as many as it spans, and one occurrence those that
// follow it.
bool deliver(const reference_rec& target, std::span<const std::string> texts) {
    if (target.whole && (target.is_word_wrapped() || ref_max_occurrences(target) > 1))
        return fld_put_all(target, texts) == 0;

    const std::size_t count =
        target.last_occurrence > 0
            ? static_cast<std::size_t>(std::max(target.last_occurrence - target.occurrence + 1, 0))
            : std::max<std::size_t>(texts.size(), 1);
    reference_rec next = target;
    next.last_occurrence = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && !ref_seek_occurrence(next, next.occurrence + 1)) break;
        if (fld_put_ref(next, i < texts.size() ? std::string_view(texts[i]) : "") != 0) return false;
    }
    return true;
}

// Targets beyond the last item are cleared.
bool deliver_rows(const Targets& targets, std::vector<bundle_item_rec> items) {
    items.resize(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (targets[i] && !deliver(*targets[i], items[i])) return false;
    }
    return true;
}

// Writing a target can run the application's code, which may free the bundle, so its rows are copied first.
std::vector<bundle_item_rec> copy_rows(const bundle_rec& bundle, std::size_t item_count, std::size_t row_count) {
    std::vector<bundle_item_rec> rows;
    for (std::size_t i = bundle.first_item; i < bundle.items.size() && rows.size() < item_count; ++i) {
        const std::span texts = std::span(bundle.items[i]).subspan(std::min(bundle.rows_taken, bundle.items[i].size()));
        const std::span taken = texts.first(std::min(row_count, texts.size()));
        rows.emplace_back(taken.begin(), taken.end());
    }
    return rows;
}

}  // namespace

BundleResult bnd_send_text(std::string_view text) {
    Clauses clauses;
    std::vector<bundle_item_rec> items;
    BundleResult result = read_clauses(text, true, clauses);
    if (result.message == 0)
        result = read_list(text, [&](std::string_view& cursor) { return read_value(cursor, items); });
    if (result.message != 0) return result;

    bundle_rec* bundle = clauses.append ? find_bundle(clauses.bundle) : nullptr;
    if (!bundle) bundle = &create_bundle(clauses.bundle);
    std::move(items.begin(), items.end(), std::back_inserter(bundle->items));
    return {};
}

BundleResult bnd_receive_text(std::string_view text, bool row_by_row) {
    const char* const start = text.data();
    Clauses clauses;
    Targets targets;
    BundleResult result = read_clauses(text, false, clauses);
    if (result.message == 0) result = read_targets(text, targets);
    if (result.message != 0) return result;

    bundle_rec* bundle = find_bundle(clauses.bundle);
    if (!bundle) return fail(SM_NO_BUNDLE, start);
    if (clauses.item > 1 && static_cast<std::size_t>(clauses.item) > bundle->items.size())
        return fail(SM_BUNDLE_ITEM, start);
    bundle->first_item = static_cast<std::size_t>(clauses.item - 1);
    bundle->rows_taken = 0;
    bundle->targets = text;
    if (row_by_row) return {};

    if (!deliver_rows(targets, copy_rows(*bundle, targets.size(), std::string::npos)))
        return fail(SM_DESTINATION, text.data());
    if (!clauses.keep) free_bundle(clauses.bundle);
    return {};
}

int bnd_receive_next(std::string_view bundle_name) {
    const auto failure = [](int message) {
        store().last_error = message;
        return -1;
    };
    bundle_rec* bundle = find_bundle(bundle_name);
    Targets targets;
    if (bundle && read_targets(std::string(bundle->targets), targets).message != 0) return -1;
    bundle = find_bundle(bundle_name);
    if (!bundle) return failure(SM_NO_BUNDLE);

    std::size_t capacity = std::string::npos;
    for (const auto& target : targets) {
        if (!target) continue;
        const bool takes_several = target->whole && !target->is_word_wrapped();
        capacity = std::min(capacity, static_cast<std::size_t>(takes_several ? ref_max_occurrences(*target) : 1));
    }
    const std::vector<bundle_item_rec> rows = copy_rows(*bundle, targets.size(), capacity);
    std::size_t count = 0;
    for (const bundle_item_rec& item : rows) count = std::max(count, item.size());
    bundle->rows_taken += count;
    return count == 0 || deliver_rows(targets, rows) ? static_cast<int>(count) : failure(SM_DESTINATION);
}

int bnd_last_error() { return store().last_error; }

}  // namespace kov

using namespace kov;

int sm_send(const char* text) try { return bnd_send_text(text_view(text)).message; }
KOV_BOUNDARY(-1)
int sm_receive(const char* text) try { return bnd_receive_text(text_view(text)).message; }
KOV_BOUNDARY(-1)

int sm_create_bundle(const char* bundle) try {
    create_bundle(std::string(text_view(bundle)));
    return 0;
}
KOV_BOUNDARY(-1)

int sm_free_bundle(const char* bundle) try { return free_bundle(std::string(text_view(bundle))) ? 0 : -1; }
KOV_BOUNDARY(-1)
int sm_is_bundle(const char* bundle) try { return find_bundle(text_view(bundle)) != nullptr; }
KOV_BOUNDARY(-1)

int sm_append_bundle_item(const char* bundle) try {
    bundle_rec* found = find_bundle(text_view(bundle));
    if (found) found->items.emplace_back();
    return found ? 0 : -1;
}
KOV_BOUNDARY(-1)

int sm_append_bundle_data(const char* bundle, int item, const char* text) try {
    bundle_item_rec* found = find_item(bundle, item);
    if (found) found->emplace_back(text_view(text));
    return found ? 0 : -1;
}
KOV_BOUNDARY(-1)

int sm_append_bundle_done(const char* bundle) try {
    bundle_rec* found = find_bundle(text_view(bundle));
    if (!found) return -1;
    for (bundle_item_rec& item : found->items) item.shrink_to_fit();
    return 0;
}
KOV_BOUNDARY(-1)

int sm_get_bundle_item_count(const char* bundle) try {
    const bundle_rec* found = find_bundle(text_view(bundle));
    return found ? static_cast<int>(found->items.size()) : -1;
}
KOV_BOUNDARY(-1)

int sm_get_bundle_occur_count(const char* bundle, int item) try {
    const bundle_item_rec* found = find_item(bundle, item);
    return found ? static_cast<int>(found->size()) : -1;
}
KOV_BOUNDARY(-1)

char* sm_get_bundle_data(const char* bundle, int item, int occurrence) try {
    const bundle_item_rec* found = find_item(bundle, item);
    const auto index = static_cast<std::size_t>(occurrence) - 1;
    return found && index < found->size() ? lent_text((*found)[index]) : nullptr;
}
KOV_BOUNDARY({})

char* sm_get_next_bundle_name(const char* bundle) try {
    const std::string_view previous = text_view(bundle);
    bool is_past_previous = previous.empty();
    for (auto next = store().bundles.rbegin(); next != store().bundles.rend(); ++next) {
        if (is_past_previous && !next->name.empty()) return lent_text(next->name);
        is_past_previous = is_past_previous || next->name == previous;
    }
    return nullptr;
}
KOV_BOUNDARY({})
