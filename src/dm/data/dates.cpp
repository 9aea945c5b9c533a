#include "dm/data/dates.h"

#include <algorithm>
#include <optional>

#include "dm/date_record.h"
#include "dm/driver_calls.h"
#include "dm/engine.h"
#include "fields/dates.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::string_view standard_format = "y%0f";

// The first engine that needs one decides for the whole run.
int supply_year(DateTime& date) {
    static std::optional<int> default_year;
    if (!default_year) {
        dm_param_block& block = dm_parameters();
        block.index = 0;
        block.value = 0;
        if (const int error = dm_call_driver(DM_OP_DEFAULT_YEAR)) return error;
        default_year = block.index != 0 ? block.value + DM_YEAR_BASE : val_date_now().year;
    }
    date.year = default_year;
    return 0;
}

int complete(DateTime& date) {
    const bool fills_all = !dm_current_engine->has(DM_ENGINE_KEEPS_ABSENT_PARTS);
    if (fills_all || date.hour || date.minute || date.second) {
        for (std::optional<int>* part : {&date.hour, &date.minute, &date.second}) *part = part->value_or(0);
    }
    if (!fills_all && !date.year && !date.month && !date.day) return 0;
    date.day = date.day.value_or(1);
    date.month = date.month.value_or(1);
    return date.year ? 0 : supply_year(date);
}

int convert(dm_operation_code operation, const DateTime& date, std::string& result) {
    dm_date_rec record = dm_date_record(date);
    dm_param_block& block = dm_parameters();
    block.index = 0;
    block.value = 0;
    block.text = dm_scratch_buffer().data();
    block.text[0] = '\0';
    if (const int error = dm_call_driver_on(operation, &record)) return error;

    if (operation == DM_OP_DATE_TO_NATIVE && block.text) {
        result.assign(block.text, static_cast<std::size_t>(std::max(block.value, 0)));
    } else {
        result = text_view(block.text);
    }
    return 0;
}

int parse_and_convert(dm_operation_code operation, std::string_view format, std::string_view text,
                      std::string& result) {
    auto date = val_date_parse(format.empty() ? standard_format : format, text);
    if (!date) return SM_INVDATE;
    if (const int error = complete(*date)) return error;
    return convert(operation, *date, result);
}

}  // namespace

int dm_date_literal(std::string_view format, std::string_view text, std::string& literal) {
    if (!trim(text).empty()) return parse_and_convert(DM_OP_DATE_TO_LITERAL, format, text, literal);
    literal = '\'' + std::string(text) + '\'';
    return 0;
}

int dm_date_to_native(std::string_view format, std::string_view text, std::string& native) {
    if (text.empty() && dm_current_engine->has(DM_ENGINE_EMPTY_DATE_IS_ABSENT)) {
        return convert(DM_OP_DATE_TO_NATIVE, {}, native);
    }
    return parse_and_convert(DM_OP_DATE_TO_NATIVE, format, text, native);
}

int dm_date_text(std::string_view format, std::string_view native, std::string& text) {
    std::string terminated(native);
    dm_date_rec record = dm_date_record({});
    dm_parameters().text = terminated.data();
    if (const int error = dm_call_driver_on(DM_OP_DATE_FROM_NATIVE, &record)) return error;
    text = val_date_format(format.empty() ? standard_format : format, dm_date_time(record));
    return 0;
}

}  // namespace kov
