#include "menus/arrays/sort_order.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include <kov/properties.h>

#include "fields/amounts.h"
#include "fields/dates.h"
#include "fields/numbers.h"
#include "kpl/functions/dispatcher.h"
#include "objects/object.h"
#include "objects/properties.h"

namespace kov {
namespace {

// A merge sort: unlike the library's sorts, it stays within its rows whatever `is_after` answers.
template <typename IsAfter>
std::vector<int> sorted_indexes(size_t count, IsAfter is_after) {
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::vector<int> merged(count);
    const auto at = [&](size_t index) { return order.data() + std::min(index, count); };
    for (size_t run = 1; run < count; run *= 2) {
        for (size_t start = 0; start < count; start += 2 * run) {
            std::merge(at(start), at(start + run), at(start + run), at(start + 2 * run), merged.data() + start,
                       [&](int later, int earlier) {
                           return is_after(static_cast<size_t>(earlier), static_cast<size_t>(later));
                       });
        }
        order.swap(merged);
    }
    return order;
}

template <typename MakeKey>
std::vector<int> sorted_by_key(const std::vector<std::string>& texts, MakeKey make_key) {
    std::vector<decltype(make_key(texts.front()))> keys;
    keys.reserve(texts.size());
    for (const std::string& text : texts) keys.push_back(make_key(text));
    return sorted_indexes(keys.size(), [&](size_t one, size_t other) { return keys[one] > keys[other]; });
}

double amount_of(const std::string& text, std::string_view format) {
    const std::string stripped = val_strip_amount(text, format);
    std::string_view cursor = stripped;
    return val_scan_double(cursor);
}

std::string obj_sort_quote_arg(std::string_view text) {
    std::string quoted = "\"";
    for (const char character : text) {
        if (character == ':' || character == '\\' || character == '"') quoted += '\\';
        quoted += character;
    }
    return quoted + '"';
}

// The texts are copies, since a native function may write into them.
int compare_by_function(const HookFunction& function, std::string one, std::string other) {
    if (!function.is_kpl() && function.function) {
        return function_as<int(char*, char*)>(function.function)(one.data(), other.data());
    }
    return run_hook(function.text + "(" + obj_sort_quote_arg(one) + ", " + obj_sort_quote_arg(other) + ")",
                    HookCall::control());
}

bool sort_by_function(const std::vector<std::string>& texts, std::string_view name, std::vector<int>& ascending) {
    // Not "less": the function says that with any other negative number.
    constexpr int comparison_error = -1;
    const HookFunction function = kpl_find_installed(HookKind::control, name);
    bool failed = false;
    ascending = sorted_indexes(texts.size(), [&](size_t one, size_t other) {
        const int answer = failed ? 0 : compare_by_function(function, texts[one], texts[other]);
        failed = failed || answer == comparison_error;
        return answer > 0;
    });
    return !failed;
}

int take_format(const ItemList& items, std::initializer_list<ItemCode> codes, SortOrder& order) {
    for (const ItemCode code : codes) {
        if (!items.has(code)) continue;
        order.argument = items.text(code);
        return 0;
    }
    return PR_E_SORT_FORMAT;
}

}  // namespace

int sort_order_of(ObjectId object, SortOrder& order) {
    order.kind = prop_fetch_int({object, PR_SORT_ORDER});
    if (prop_last_error() != 0) return prop_last_error();

    const ItemList& items = obj_from_id(object)->items;
    switch (order.kind) {
        case PV_LEXICOGRAPHIC: return 0;
        case PV_DATE_TIME: return take_format(items, {ItemCode::date_format, ItemCode::system_date_format}, order);
        case PV_NUMERIC: return take_format(items, {ItemCode::amount_format}, order);
        case PV_CUSTOM:
            order.argument = prop_fetch_str({object, PR_SORT_ORDER_FUNC}).value_or("");
            if (prop_last_error() != 0) return prop_last_error();
            return order.argument.empty() ? PR_E_SORT_FUNCTION : 0;
        default: return PR_E_ERROR;
    }
}

bool sort_texts(const std::vector<std::string>& texts, const SortOrder& order, std::vector<int>& ascending) {
    const std::string_view format = order.argument;
    if (order.kind == PV_CUSTOM) return sort_by_function(texts, order.argument, ascending);
    if (order.kind == PV_LEXICOGRAPHIC) {
        ascending = sorted_indexes(texts.size(), [&](size_t one, size_t other) {
            return std::strcoll(texts[one].c_str(), texts[other].c_str()) > 0;
        });
    } else if (format.empty()) {
        ascending = sorted_indexes(texts.size(), [](size_t, size_t) { return false; });
    } else if (order.kind == PV_NUMERIC) {
        ascending = sorted_by_key(texts, [&](const std::string& text) { return amount_of(text, format); });
    } else {
        ascending = sorted_by_key(texts, [&](const std::string& text) { return val_date_parse(format, text); });
    }
    return true;
}

}  // namespace kov
