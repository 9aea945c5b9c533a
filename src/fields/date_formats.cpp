#include <algorithm>
#include <vector>

#include "fields/dates.h"
#include "runtime/messages.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr int days_in_week = 7;
constexpr int hours_in_half_day = 12;
constexpr int century = 100;
constexpr int first_short_year = 1950;  // two digits stand for a year of the century from here on
constexpr std::size_t abbreviation_length = 3;

enum class Part { literal, year, month, month_name, day, weekday_name, hour, minute, second, half_day };

struct Token {
    Part part = Part::literal;
    int width = 0;  // digits to fill up to, or letters to cut to; 0: as many as it takes
    char literal = 0;

    bool is_time() const { return part >= Part::hour; }
};

struct TokenName {
    std::string_view name;
    Token token;
};

constexpr int short_name = static_cast<int>(abbreviation_length);
constexpr TokenName token_names[] = {
    {"%4y", {Part::year, 4}},        {"%2y", {Part::year, 2}},
    {"%y", {Part::year, 2}},         {"%m", {Part::month}},
    {"%0m", {Part::month, 2}},       {"%3m", {Part::month_name, short_name}},
    {"%*m", {Part::month_name}},     {"%d", {Part::day}},
    {"%0d", {Part::day, 2}},         {"%3d", {Part::weekday_name, short_name}},
    {"%*d", {Part::weekday_name}},   {"%h", {Part::hour}},
    {"%0h", {Part::hour, 2}},        {"%M", {Part::minute}},
    {"%0M", {Part::minute, 2}},      {"%s", {Part::second}},
    {"%0s", {Part::second, 2}},      {"%p", {Part::half_day}},
    {"%%", {Part::literal, 0, '%'}},
};

struct StandardFormat {
    std::string_view name;
    int message;
};
constexpr StandardFormat standard_formats[] = {
    {"%0f", SM_DATE_TIME_FORMAT}, {"%1f", SM_DATE_FORMAT}, {"%2f", SM_TIME_FORMAT}};

struct Format {
    explicit Format(std::string_view text) {
        const bool twenty_four_hours = text.starts_with('n');
        if (twenty_four_hours || text.starts_with('y')) text.remove_prefix(1);

        std::string expanded(text);
        for (const StandardFormat& standard : standard_formats) {
            if (expanded.find(standard.name) == std::string::npos) continue;
            expanded = replace_all(expanded, standard.name, sm_msg_get(standard.message));
        }
        for (std::string_view rest = expanded; !rest.empty();) take_token(rest);

        // Without AM or PM beside it, an hour of the twelve-hour clock could not be read back.
        twelve_hours = !twenty_four_hours && std::any_of(tokens.begin(), tokens.end(), [](const Token& token) {
            return token.part == Part::half_day;
        });
    }

    void take_token(std::string_view& rest) {
        const auto named = std::find_if(std::begin(token_names), std::end(token_names),
                                        [&](const TokenName& row) { return rest.starts_with(row.name); });
        const bool is_named = named != std::end(token_names);
        tokens.push_back(is_named ? named->token : Token{Part::literal, 0, rest.front()});
        rest.remove_prefix(is_named ? named->name.size() : 1);
    }

    std::vector<Token> tokens;
    bool twelve_hours = false;
};

// The names of a message such as "AM|PM".
std::vector<std::string> names_of(int message) {
    const std::vector<std::string_view> items = list_items(sm_msg_get(message));
    return {items.begin(), items.end()};
}

std::string name_text(int message, int index, int width) {
    const std::vector<std::string> names = names_of(message);
    if (index < 0 || index >= static_cast<int>(names.size())) return {};
    const std::string& name = names[static_cast<std::size_t>(index)];
    return width > 0 ? name.substr(0, static_cast<std::size_t>(width)) : name;
}

std::string token_text(const Token& token, const DateTime& date, bool twelve_hours) {
    const auto number = [&](int value) { return format_text("%0*d", token.width, value); };
    const int hour = date.hour.value_or(0);
    switch (token.part) {
        case Part::literal: return std::string(1, token.literal);
        case Part::year: {
            const int year = date.year ? *date.year : *val_date_now().year;
            return number(token.width == 2 ? year % century : year);
        }
        case Part::month: return number(date.month.value_or(1));
        case Part::month_name: return name_text(SM_MONTH_NAMES, date.month.value_or(1) - 1, token.width);
        case Part::day: return number(date.day.value_or(1));
        case Part::weekday_name:  // day 1 was a Monday
            return name_text(SM_WEEKDAY_NAMES, val_date_to_day_number(date) % days_in_week, token.width);
        case Part::hour: return number(twelve_hours ? (hour + hours_in_half_day - 1) % hours_in_half_day + 1 : hour);
        case Part::minute: return number(date.minute.value_or(0));
        case Part::second: return number(date.second.value_or(0));
        case Part::half_day: return name_text(SM_HALF_DAY_NAMES, hour >= hours_in_half_day, 0);
    }
    return {};
}

// Reads what a person may type for a format: any punctuation between the parts, or none; short numbers and names; and
// no more of the time than matters.
class DateReader {
public:
    explicit DateReader(std::string_view text) : rest_(trim(text)) {}

    std::optional<DateTime> read(const Format& format) {
        if (rest_.empty()) return std::nullopt;
        for (const Token& token : format.tokens) {
            rest_ = rt_skip_blanks(rest_);
            if (!read_token(token) && !(token.is_time() && may_omit(token))) return std::nullopt;
        }
        if (!rest_.empty() || !apply_half_day() || !val_date_check(date_) || date_ == DateTime{}) return std::nullopt;
        return date_;
    }

private:
    bool may_omit(const Token& token) const {
        return rest_.empty() || (token.part != Part::hour && date_.hour && !is_digit(rest_.front()));
    }

    bool read_token(const Token& token) {
        switch (token.part) {
            case Part::literal: return read_literal(token.literal);
            case Part::year: return read_year(token.width);
            case Part::month: return read_number(date_.month);
            case Part::month_name: return read_name(SM_MONTH_NAMES, date_.month) || read_number(date_.month);
            case Part::day: return read_number(date_.day);
            case Part::weekday_name: read_name(SM_WEEKDAY_NAMES, weekday_); return true;
            case Part::hour: return read_number(date_.hour);
            case Part::minute: return read_number(date_.minute);
            case Part::second: return read_number(date_.second);
            case Part::half_day: return read_name(SM_HALF_DAY_NAMES, half_day_);
        }
        return false;
    }

    bool read_literal(char literal) {
        if (rest_.empty()) return true;
        const bool matches =
            to_upper(rest_.front()) == to_upper(literal) || (is_punctuation(literal) && is_punctuation(rest_.front()));
        if (matches) rest_.remove_prefix(1);
        return matches || !is_alnum(literal);
    }

    std::size_t digits_ahead() const {
        return static_cast<std::size_t>(std::find_if_not(rest_.begin(), rest_.end(), is_digit) - rest_.begin());
    }

    bool read_number(std::optional<int>& part, std::size_t most_digits = 2) {
        const std::size_t count = std::min(digits_ahead(), most_digits);
        if (count == 0) return false;
        part = leading_integer(rest_.substr(0, count));
        rest_.remove_prefix(count);
        return true;
    }

    bool read_year(int width) {
        const std::size_t digits = digits_ahead();
        if (width == 4 && digits >= 4) return read_number(date_.year, 4);
        if (digits < 2 || !read_number(date_.year)) return false;
        date_.year = first_short_year + (*date_.year + century - first_short_year % century) % century;
        return true;
    }

    // Gives the position, from 1, of the name or abbreviation that the text goes on with.
    bool read_name(int message, std::optional<int>& position) {
        const std::vector<std::string> names = names_of(message);
        for (const std::size_t length : {std::string_view::npos, abbreviation_length}) {
            for (std::size_t i = 0; i < names.size(); ++i) {
                const std::string_view name = std::string_view(names[i]).substr(0, length);
                if (!starts_with_caseless(rest_, name)) continue;
                rest_.remove_prefix(name.size());
                position = static_cast<int>(i) + 1;
                return true;
            }
        }
        return false;
    }

    bool apply_half_day() {
        if (!half_day_ || !date_.hour) return true;
        const bool afternoon = *half_day_ > 1;
        if (*date_.hour > hours_in_half_day) return afternoon;
        date_.hour = *date_.hour % hours_in_half_day + (afternoon ? hours_in_half_day : 0);
        return true;
    }

    std::string_view rest_;
    DateTime date_;
    std::optional<int> half_day_;
    std::optional<int> weekday_;  // read and ignored: the date decides it
};

}  // namespace

std::optional<DateTime> val_date_parse(std::string_view format, std::string_view text) {
    return DateReader(text).read(Format(format));
}

std::string val_date_format(std::string_view format, const DateTime& date) {
    if (date == DateTime{}) return {};
    const Format parsed(format);
    std::string text;
    for (const Token& token : parsed.tokens) text += token_text(token, date, parsed.twelve_hours);
    return text;
}

}  // namespace kov
