#include "rw/run/invocation.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

#include <kov/fields.h>

#include "kpl/calc/calc.h"
#include "runtime/text.h"
#include "rw/engine/settings.h"
#include "rw/errors/errors.h"
#include "rw/structure/node.h"

namespace kov {
namespace {

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool is_quote(char c) { return c == '"' || c == '\'' || c == '`'; }

const std::string* saved_options_text = nullptr;

// Where each word of a text starts and ends, and what it reads as.
struct Scanner {
    std::string_view text;
    int flags;

    bool separator(char c) const { return (flags & rw_split::commas) ? c == ',' : is_blank(c); }

    // The end of the word that starts at `at`: the first separator outside quotes.
    size_t word_end(size_t at) const {
        char quote = 0;
        while (at < text.size()) {
            const char c = text[at];
            if (c == '\\' && at + 1 < text.size() && (quote || !is_blank(text[at + 1]))) {
                at += 2;
                continue;
            }
            if (quote) {
                if (c == quote) quote = 0;
            } else if (is_quote(c)) {
                quote = c;
            } else if (separator(c)) {
                break;
            }
            ++at;
        }
        return at;
    }

    // The end of a first word that carries an argument list: just after its closing parenthesis, when the list
    // opens within the first word or right after it.
    std::optional<size_t> list_end(size_t start) const {
        size_t at = start;
        const size_t plain_end = word_end(start);
        char quote = 0;
        int depth = 0;
        for (; at < text.size(); ++at) {
            const char c = text[at];
            if (c == '\\' && at + 1 < text.size()) {
                ++at;
                continue;
            }
            if (quote) {
                if (c == quote) quote = 0;
                continue;
            }
            if (is_quote(c)) {
                quote = c;
            } else if (c == '(') {
                if (depth == 0 && at > plain_end) {
                    for (size_t gap = plain_end; gap < at; ++gap) {
                        if (!is_blank(text[gap])) return std::nullopt;
                    }
                }
                ++depth;
            } else if (c == ')' && depth > 0) {
                if (--depth == 0) return at + 1;
            } else if (depth == 0 && at >= plain_end) {
                if (!is_blank(c)) return std::nullopt;
            }
        }
        return std::nullopt;
    }
};

// The word without its quotes and the backslashes that protect a quote or a colon.
std::string unquote(std::string_view word) {
    std::string out;
    char quote = 0;
    for (size_t at = 0; at < word.size(); ++at) {
        const char c = word[at];
        if (c == '\\' && at + 1 < word.size() && (is_quote(word[at + 1]) || word[at + 1] == ':')) {
            out += word[++at];
            continue;
        }
        if (c == '\\' && at + 1 < word.size()) {
            out += c;
            out += word[++at];
            continue;
        }
        if (quote ? c == quote : is_quote(c)) {
            quote = quote ? 0 : c;
            continue;
        }
        out += c;
    }
    return out;
}

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

void split(std::string_view text, int flags, std::vector<std::string>& words) {
    const Scanner scanner{text, flags};
    size_t at = 0;
    bool first = !(flags & rw_split::plain);
    while (true) {
        while (at < text.size() && scanner.separator(text[at])) ++at;
        if (at >= text.size()) break;
        size_t end = scanner.word_end(at);
        bool verbatim = (flags & rw_split::commas) != 0;
        if (first) {
            // The first word names the report; its quotes are read with the name.
            if (const std::optional<size_t> list = scanner.list_end(at)) end = *list;
            verbatim = true;
            first = false;
        }
        const std::string_view word = trim_blanks(text.substr(at, end - at));
        words.push_back(verbatim ? std::string(word) : unquote(word));
        at = end;
    }
}

// The option table, in the order words are matched.
enum class OptionKind { flag, value };
enum class ValueType { text, integer };

struct Option {
    const char* name;
    OptionKind kind;
    ValueType type;
};

enum OptionIndex : int {
    o_driver,
    o_device,
    o_spool,
    o_printer,
    o_output,
    o_lines,
    o_columns,
    o_paper_size,
    o_leftmargin,
    o_rightmargin,
    o_topmargin,
    o_bottommargin,
    o_service,
    o_feedlines,
    o_closepage,
    o_fixedlength,
    o_varlength,
    o_portrait,
    o_landscape,
    o_nocolor,
    o_bgcolor_empty,
    o_simplex,
    o_duplex_horizontal,
    o_duplex_vertical,
    o_copies,
    o_paper_source,
    o_overwrite,
    o_append,
    o_showwarnings,
    o_nowarnings,
    o_view,
    o_printtofile,
    o_print,
    o_frompage,
    o_topage,
    o_nocancel,
    o_remote,
    o_async,
    o_url,
    o_svc,
    o_pdf_u_pwd,
    o_pdf_o_pwd,
    o_pdf_u_perm,
    option_count
};

constexpr std::array<Option, option_count> options{{
    {"driver", OptionKind::value, ValueType::text},
    {"device", OptionKind::value, ValueType::text},
    {"spool", OptionKind::value, ValueType::text},
    {"printer", OptionKind::value, ValueType::text},
    {"output", OptionKind::value, ValueType::text},
    {"lines", OptionKind::value, ValueType::integer},
    {"columns", OptionKind::value, ValueType::integer},
    {"paper_size", OptionKind::value, ValueType::text},
    {"leftmargin", OptionKind::value, ValueType::text},
    {"rightmargin", OptionKind::value, ValueType::text},
    {"topmargin", OptionKind::value, ValueType::text},
    {"bottommargin", OptionKind::value, ValueType::text},
    {"service", OptionKind::value, ValueType::text},
    {"feedlines", OptionKind::value, ValueType::integer},
    {"closepage", OptionKind::flag, ValueType::integer},
    {"fixedlength", OptionKind::flag, ValueType::integer},
    {"varlength", OptionKind::flag, ValueType::integer},
    {"portrait", OptionKind::flag, ValueType::integer},
    {"landscape", OptionKind::flag, ValueType::integer},
    {"nocolor", OptionKind::flag, ValueType::integer},
    {"bgcolor_empty", OptionKind::flag, ValueType::integer},
    {"simplex", OptionKind::flag, ValueType::integer},
    {"duplex_horizontal", OptionKind::flag, ValueType::integer},
    {"duplex_vertical", OptionKind::flag, ValueType::integer},
    {"copies", OptionKind::value, ValueType::integer},
    {"paper_source", OptionKind::value, ValueType::text},
    {"overwrite", OptionKind::flag, ValueType::integer},
    {"append", OptionKind::flag, ValueType::integer},
    {"showwarnings", OptionKind::flag, ValueType::integer},
    {"nowarnings", OptionKind::flag, ValueType::integer},
    {"view", OptionKind::flag, ValueType::integer},
    {"printtofile", OptionKind::flag, ValueType::integer},
    {"print", OptionKind::flag, ValueType::integer},
    {"frompage", OptionKind::value, ValueType::integer},
    {"topage", OptionKind::value, ValueType::integer},
    {"nocancel", OptionKind::flag, ValueType::integer},
    {"remote", OptionKind::flag, ValueType::integer},
    {"async", OptionKind::flag, ValueType::integer},
    {"_url", OptionKind::flag, ValueType::integer},
    {"_svc", OptionKind::flag, ValueType::integer},
    {"pdf_u_pwd", OptionKind::value, ValueType::text},
    {"pdf_o_pwd", OptionKind::value, ValueType::text},
    {"pdf_u_perm", OptionKind::value, ValueType::text},
}};

// The values given, by option.
struct OptionValues {
    std::array<std::optional<std::string>, option_count> texts;
    std::array<int32_t, option_count> numbers;
    OptionValues() { numbers.fill(-1); }

    bool has(int option) const {
        return options[option].type == ValueType::text ? texts[option].has_value() : numbers[option] != -1;
    }
    void clear(int option) {
        texts[option].reset();
        numbers[option] = -1;
    }
    std::string_view text(int option) const {
        return texts[option] ? std::string_view(*texts[option]) : std::string_view();
    }
};

bool starts_caseless(std::string_view word, std::string_view name) {
    return word.size() >= name.size() && rt_compare_caseless(word.substr(0, name.size()), name) == 0;
}

// The option a word names; nothing for an unknown word.
std::optional<int> match(std::string_view word) {
    for (int index = 0; index < option_count; ++index) {
        const Option& option = options[index];
        if (option.kind == OptionKind::flag ? rt_compare_caseless(word, option.name) == 0
                                            : starts_caseless(word, option.name)) {
            return index;
        }
    }
    return std::nullopt;
}

// A number as "%d" reads one.
std::optional<int32_t> read_number(std::string_view text) {
    const std::string copy(text);
    int value = 0;
    if (std::sscanf(copy.c_str(), "%d", &value) != 1) return std::nullopt;
    return value;
}

// Reads the option at words[at], taking its value from the following words when the word has none. Answers the
// number of words used, or nothing for a missing or bad value.
std::optional<size_t> take_option(std::span<const std::string> words, size_t at, int option, OptionValues& values) {
    if (options[option].kind == OptionKind::flag) {
        values.numbers[option] = 1;
        return 1;
    }
    const std::string& word = words[at];
    size_t used = 1;
    std::string value;
    const size_t equals = word.find('=');
    if (equals != std::string::npos && equals + 1 < word.size()) {
        value = word.substr(equals + 1);
    } else if (equals != std::string::npos) {
        if (at + 1 >= words.size()) return std::nullopt;
        value = words[at + 1];
        used = 2;
    } else {
        if (at + 1 >= words.size() || words[at + 1].empty() || words[at + 1][0] != '=') return std::nullopt;
        if (words[at + 1].size() > 1) {
            value = words[at + 1].substr(1);
            used = 2;
        } else {
            if (at + 2 >= words.size()) return std::nullopt;
            value = words[at + 2];
            used = 3;
        }
    }
    if (value.empty()) return std::nullopt;
    if (options[option].type == ValueType::text) {
        values.texts[option] = std::move(value);
    } else {
        const std::optional<int32_t> number = read_number(value);
        if (!number) return std::nullopt;
        values.numbers[option] = *number;
    }
    return used;
}

// 0, or 1 for a bad value; an unknown word raises its message and fails too.
int parse_options(std::span<const std::string> words, OptionValues& values) {
    for (size_t at = 1; at < words.size();) {
        const std::optional<int> option = match(words[at]);
        if (!option) {
            rw_error_arg_text(ErrorSlot::extra, words[at]);
            rw_error_raise(rw_error(ErrorContext::structure, RwMessage::unrecognized_argument));
            return 1;
        }
        const std::optional<size_t> used = take_option(words, at, *option, values);
        if (!used) return 1;
        at += *used;
    }
    return 0;
}

bool conflicts(const OptionValues& v) {
    const auto on = [&v](int option) { return v.has(option); };
    if (on(o_url) || on(o_svc)) {
        const bool metafile_output = on(o_svc) && v.text(o_driver) == "rwmetafile";
        if ((on(o_output) && !metafile_output) || on(o_device) || on(o_service) || on(o_printer) || on(o_spool) ||
            v.numbers[o_copies] == 0) {
            return true;
        }
    }
    const std::array<std::pair<int, int>, 8> exclusive{{{o_showwarnings, o_nowarnings},
                                                        {o_overwrite, o_append},
                                                        {o_fixedlength, o_varlength},
                                                        {o_portrait, o_landscape},
                                                        {o_nocolor, o_bgcolor_empty},
                                                        {o_simplex, o_duplex_horizontal},
                                                        {o_simplex, o_duplex_vertical},
                                                        {o_duplex_horizontal, o_duplex_vertical}}};
    for (const auto& [a, b] : exclusive) {
        if (on(a) && on(b)) return true;
    }
    if ((on(o_pdf_u_pwd) || on(o_pdf_o_pwd) || on(o_pdf_u_perm)) && v.text(o_driver) != "pdf") return true;
    if (on(o_pdf_u_pwd) && !on(o_pdf_o_pwd)) return true;
    return false;
}

// The report name and file name of a first word, and the argument text that follows them.
struct NamePart {
    std::string first;
    std::string second;
    char joint = 0;  // '@' or '!', or none
    std::string arguments;
};

constexpr std::string_view first_name_stops = " \t@!(";
constexpr std::string_view second_name_stops = " \t\"(";

// Within a first word wholly in quotes, a name's backslashes are its own (a Windows path keeps its separators) except
// in front of a quote character, a colon or the enclosing quote: there each pair of them stands for one backslash, and
// an odd one left over makes that character part of the name. In the argument list each backslash makes the next
// backslash, quote or colon an ordinary character, as the run-report dialog escapes its arguments.
bool escapable_in_name(char c) { return is_quote(c) || c == ':'; }
bool escapable_in_arguments(char c) { return is_quote(c) || c == ':' || c == '\\'; }

// Reads the name part of a first word. Outside quotes a name is read as it stands; `decoding` reads the escapes
// above, for the text inside a first word's enclosing quotes (its end is where that closing quote stood).
class NameReader {
public:
    NameReader(std::string_view text, bool decoding) : text_(text), decoding_(decoding) {}

    // A name: a quoted one to its closing quote without its quotes, else up to one of `stops`. Null for a quoted name
    // that does not close.
    std::optional<std::string> name(std::string_view stops) {
        if (at_ < text_.size() && is_quote(text_[at_])) return quoted_name();
        std::string name;
        while (at_ < text_.size() && stops.find(text_[at_]) == std::string_view::npos) {
            if (!take_backslashes(name)) name += text_[at_++];
        }
        return name;
    }

    // '@' or '!' when one follows the first name, taken; else 0.
    char joint() {
        if (at_ >= text_.size() || (text_[at_] != '@' && text_[at_] != '!')) return 0;
        return text_[at_++];
    }

    // The rest of the text as one name, quotes and all.
    std::string all() {
        std::string name;
        while (at_ < text_.size()) {
            if (!take_backslashes(name)) name += text_[at_++];
        }
        return name;
    }

    std::string_view rest() const { return text_.substr(at_); }

private:
    std::optional<std::string> quoted_name() {
        const char quote = text_[at_++];
        std::string name;
        while (at_ < text_.size()) {
            if (take_backslashes(name)) continue;
            const char c = text_[at_++];
            if (c == quote) return name;
            name += c;
        }
        // Read as it stands, a quoted name runs to the end of the word.
        if (!decoding_) return name;
        return std::nullopt;
    }

    // In a decoded name, a run of backslashes at `at_` goes into `name` as read above. False when no run was taken.
    bool take_backslashes(std::string& name) {
        if (!decoding_ || text_[at_] != '\\') return false;
        const size_t run_end = text_.find_first_not_of('\\', at_);
        const size_t end = run_end == std::string_view::npos ? text_.size() : run_end;
        const size_t run = end - at_;
        at_ = end;
        if (end < text_.size() && !escapable_in_name(text_[end])) {
            name.append(run, '\\');
            return true;
        }
        name.append(run / 2, '\\');
        if (run % 2 == 1 && end < text_.size()) name += text_[at_++];
        return true;
    }

    std::string_view text_;
    bool decoding_;
    size_t at_ = 0;
};

// An argument list of a decoded first word without the escapes that its backslashes make.
std::string decoded_arguments(std::string_view text) {
    std::string out;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\\' && at + 1 < text.size() && escapable_in_arguments(text[at + 1])) ++at;
        out += text[at];
    }
    return out;
}

// Names and argument text of a first word, read from `reader`. Decoding, the reading must take the whole text: what
// follows the names is nothing, a parenthesised argument list that ends the text, or argument words after a blank.
std::optional<NamePart> read_name_part(NameReader& reader, bool decoding) {
    NamePart part;
    std::optional<std::string> first = reader.name(first_name_stops);
    if (!first) return std::nullopt;
    part.first = std::move(*first);
    if ((part.joint = reader.joint())) {
        std::optional<std::string> second = reader.name(second_name_stops);
        if (!second) return std::nullopt;
        part.second = std::move(*second);
    }
    std::string_view rest = reader.rest();
    const size_t length = rest.size();
    while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
    if (!decoding) {
        part.arguments = std::string(rest);
        return part;
    }
    part.arguments = decoded_arguments(trim_blanks(rest));
    // Anything else right after the names (".rpt" after "a(1)", "b.rpt" after "'a'") makes them no name part.
    const bool list = rest.starts_with('(');
    const bool words_after_blank = rest.empty() || rest.size() < length;
    if (list ? !part.arguments.ends_with(')') : !words_after_blank) return std::nullopt;
    return part;
}

// The inside of a first word that one pair of quotes encloses whole; null for any other word.
std::optional<std::string_view> enclosed(std::string_view word) {
    if (word.size() < 2 || !is_quote(word.front())) return std::nullopt;
    for (size_t at = 1; at < word.size(); ++at) {
        if (word[at] == '\\') {
            ++at;
        } else if (word[at] == word.front()) {
            if (at + 1 != word.size()) return std::nullopt;  // two quoted stretches, not one
            return word.substr(1, word.size() - 2);
        }
    }
    return std::nullopt;
}

// The name part of a first word. A word wholly in quotes is one name, the quotes taken off, unless what they enclose
// is a name part: a quoted file, or a name joined to another or to an argument list before any blank (as the
// run-report dialog writes its invocations: "'my reports.rpt'!'sales'(1,\"a\")"), which then reads whole.
NamePart read_first_word(std::string_view word) {
    if (const std::optional<std::string_view> inside = enclosed(word)) {
        const size_t mark = inside->find_first_of("!@(");
        if ((!inside->empty() && is_quote(inside->front())) || mark < inside->find_first_of(" \t")) {
            NameReader reader(*inside, true);
            if (std::optional<NamePart> part = read_name_part(reader, true)) return std::move(*part);
        }
        NamePart whole;
        whole.first = NameReader(*inside, true).all();
        return whole;
    }
    NameReader reader(word, false);
    return read_name_part(reader, false).value_or(NamePart{});
}

std::vector<std::string> plain_words(std::string_view text) {
    std::vector<std::string> words;
    split(text, rw_split::plain, words);
    return words;
}

// A page given in lines or columns is kept in thousandths of a cell; a count too large for them is refused.
constexpr int32_t thousandths_per_cell = 1000;

bool in_thousandths(int32_t cells, int32_t& thousandths) {
    constexpr int32_t most = std::numeric_limits<int32_t>::max() / thousandths_per_cell;
    if (cells > most || cells < -most) return false;
    thousandths = cells * thousandths_per_cell;
    return true;
}

}  // namespace

void rw_set_saved_options(const std::string* text) { saved_options_text = text; }

std::string rw_options_text() {
    if (const char* field = sm_n_fptr("RWOPTIONS")) return field;
    if (const char* environment = std::getenv("RWOPTIONS")) return environment;
    return {};
}

int rw_tokenize(std::string_view text, std::vector<std::string>& words, int flags) {
    words.clear();
    const bool rebuild = (flags & (rw_split::with_options | rw_split::run_command)) && !(flags & rw_split::plain);
    if (!rebuild) {
        split(text, flags, words);
        return 0;
    }
    std::vector<std::string> given;
    split(text, flags & ~(rw_split::with_options | rw_split::run_command), given);
    if (given.empty()) return 0;
    words.push_back(given[0]);
    if (flags & rw_split::with_options) {
        const std::string defaults = rw_options_text();
        if (!defaults.empty() && !(saved_options_text && *saved_options_text == defaults)) {
            for (std::string& word : plain_words(defaults)) words.push_back(std::move(word));
        }
    }
    if (flags & rw_split::run_command) {
        // The second word of the statement is the output file.
        if (given.size() > 1) words.push_back("output=" + given[1]);
        if (given.size() > 2) {
            rw_error_arg_text(ErrorSlot::extra, given[2]);
            rw_error_raise(rw_error(ErrorContext::structure, RwMessage::unrecognized_argument));
        }
    } else {
        for (size_t index = 1; index < given.size(); ++index) words.push_back(std::move(given[index]));
    }
    return 0;
}

int rw_option_merge(std::string_view text, std::vector<std::string>& words, int flags) {
    if (const int failed = rw_tokenize(text, words, flags)) return failed;
    if (!rw_settings.runreport_options || words.empty()) return 0;

    OptionValues present;
    for (size_t at = 1; at < words.size(); ++at) {
        if (const std::optional<int> option = match(words[at])) take_option(words, at, *option, present);
    }
    const std::vector<std::string> defaults = plain_words(*rw_settings.runreport_options);
    for (size_t at = 0; at < defaults.size();) {
        const std::optional<int> option = match(defaults[at]);
        if (!option || present.has(*option)) {
            ++at;
            continue;
        }
        OptionValues trial = present;
        const std::optional<size_t> used = take_option(defaults, at, *option, trial);
        if (!used || conflicts(trial)) {
            at += used.value_or(1);
            continue;
        }
        for (size_t index = 0; index < *used; ++index) words.push_back(defaults[at + index]);
        present = std::move(trial);
        at += *used;
    }
    return 0;
}

int32_t rw_pdf_permissions(std::string_view text) {
    struct Permission {
        const char* word;
        int32_t value;
    };
    static constexpr Permission permissions[] = {
        {"READ", 0}, {"PRINT", 4}, {"EDIT_ALL", 8}, {"COPY", 16}, {"EDIT", 32}};
    int32_t result = 0;
    bool expect_word = true;
    size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == ' ') {
            ++at;
            continue;
        }
        if (c == '|') {
            expect_word = true;
            ++at;
            continue;
        }
        if (!expect_word) return -1;
        const size_t end = text.find_first_of(" |", at);
        const std::string_view word =
            text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        bool known = false;
        for (const Permission& permission : permissions) {
            if (word == permission.word) {
                result |= permission.value;
                known = true;
            }
        }
        if (!known) return -1;
        expect_word = false;
        at = end == std::string_view::npos ? text.size() : end;
    }
    return result;
}

ParseResult rw_parse_invocation(std::span<const std::string> words, rw_invocation_rec& invocation,
                                bool single_is_report) {
    if (words.empty()) return ParseResult::bad_syntax;
    std::string_view first = words[0];
    while (!first.empty() && (first.front() == ' ' || first.front() == '\t')) first.remove_prefix(1);

    NamePart part = read_first_word(first);
    if (part.joint == '@') {
        invocation.report_name = std::move(part.first);
        invocation.file_name = std::move(part.second);
    } else if (part.joint == '!') {
        invocation.file_name = std::move(part.first);
        invocation.report_name = std::move(part.second);
    } else if (single_is_report) {
        invocation.report_name = std::move(part.first);
    } else {
        invocation.file_name = std::move(part.first);
    }
    invocation.invocation_word = std::string(first);
    invocation.argument_text = std::move(part.arguments);
    const size_t cut = invocation.report_name.find_first_of(" \t");
    if (cut != std::string::npos) invocation.report_name.resize(cut);

    OptionValues values;
    if (parse_options(words, values) != 0) return ParseResult::bad_value;

    rw_output_request& request = invocation.request;
    const auto take_text = [&values](int option) { return values.texts[option].value_or(std::string()); };
    request.driver = take_text(o_driver);
    request.device_file = take_text(o_device);
    request.spool = take_text(o_spool);
    request.printer = take_text(o_printer);
    request.output = take_text(o_output);
    request.paper_source = take_text(o_paper_source);
    request.pdf_user_password = take_text(o_pdf_u_pwd);
    request.pdf_owner_password = take_text(o_pdf_o_pwd);
    invocation.service = take_text(o_service);
    request.copies = values.numbers[o_copies];
    request.overwrite = values.numbers[o_overwrite];
    request.append = values.numbers[o_append];
    request.closepage = values.numbers[o_closepage];
    request.nocancel = values.numbers[o_nocancel] == 1 ? 1 : 0;
    request.view = values.numbers[o_view] == 1 ? 1 : 0;
    request.print = values.numbers[o_print] == 1 ? 1 : 0;
    request.printtofile = values.numbers[o_printtofile] == 1 ? 1 : 0;
    request.frompage = values.numbers[o_frompage];
    request.topage = values.numbers[o_topage];
    request.nocolor = rw_settings.no_colour ? 1 : values.numbers[o_nocolor];
    request.bgcolor_empty = rw_settings.background_of_empty ? 1 : values.numbers[o_bgcolor_empty];
    invocation.nowarnings = values.numbers[o_showwarnings] == 1 ? 0 : values.numbers[o_nowarnings];
    invocation.remote = values.numbers[o_remote] == 1 || values.has(o_service) ? 1 : 0;
    invocation.asynchronous = values.numbers[o_async] == 1 && values.numbers[o_url] != 1 ? 1 : 0;
    invocation.varlength = values.numbers[o_varlength];
    invocation.url = values.numbers[o_url];
    invocation.svc = values.numbers[o_svc];

    request.descriptor = rw_descriptor_new(request.driver);
    if (request.descriptor) {
        rw_descriptor_set(*request.descriptor, DescriptorSetting::feed_lines, values.numbers[o_feedlines]);
        rw_descriptor_set(*request.descriptor, DescriptorSetting::fixed_length, values.numbers[o_fixedlength]);
    }

    if (values.has(o_pdf_u_perm)) {
        const int32_t permissions = rw_pdf_permissions(values.text(o_pdf_u_perm));
        if (permissions < 0) return ParseResult::bad_syntax;
        request.pdf_permissions = permissions;
    }
    if (conflicts(values)) return ParseResult::bad_syntax;

    rw_page_spec& layout = request.layout;
    if (values.has(o_lines)) {
        if (!in_thousandths(values.numbers[o_lines], layout.page_height)) return ParseResult::bad_value;
        layout.set_unit(LayoutLength::page_height, LengthUnit::cells);
    }
    if (values.has(o_columns)) {
        if (!in_thousandths(values.numbers[o_columns], layout.page_width)) return ParseResult::bad_value;
        layout.set_unit(LayoutLength::page_width, LengthUnit::cells);
    }
    const int32_t orientation = values.numbers[o_landscape] == 1 ? 1 : 0;
    int32_t duplex = -1;
    if (values.numbers[o_simplex] == 1) duplex = 1;
    if (values.numbers[o_duplex_horizontal] == 1) duplex = 2;
    if (values.numbers[o_duplex_vertical] == 1) duplex = 3;
    if (rw_layout_parse(layout, orientation, duplex, values.text(o_paper_size), values.text(o_leftmargin),
                        values.text(o_rightmargin), values.text(o_topmargin), values.text(o_bottommargin)) != 0) {
        return ParseResult::bad_value;
    }
    return ParseResult::ok;
}

bool rw_args_parse(std::string_view text, std::vector<std::string>& values) {
    values.clear();
    const std::string_view trimmed = trim_blanks(text);
    if (trimmed.size() >= 2 && trimmed.front() == '(' && trimmed.back() == ')') {
        std::vector<std::string> pieces;
        split(trimmed.substr(1, trimmed.size() - 2), rw_split::commas | rw_split::plain, pieces);
        for (const std::string& piece : pieces) {
            std::string_view cursor = piece;
            calc_value_rec value;
            if (calc_eval_value(value, CalcType::string, cursor)) {
                rw_error_arg_text(ErrorSlot::extra, piece);
                rw_error_raise(rw_error(ErrorContext::structure, RwMessage::parameter_evaluation_failed));
                return false;
            }
            if (value.text.size() > 255) value.text.resize(255);
            values.push_back(std::move(value.text));
        }
        return true;
    }
    split(text, rw_split::plain, values);
    return true;
}

int rw_params_assign(std::span<const std::string> values, const rw_node_rec* parameter) {
    size_t next = 0;
    for (; parameter && !parameter->name.empty() && next < values.size(); parameter = parameter->next.get()) {
        if (sm_n_putfield(parameter->name.c_str(), values[next++].c_str()) < 0) {
            rw_error_arg_text(ErrorSlot::extra, parameter->name);
            rw_error_raise(rw_error(ErrorContext::structure, RwMessage::parameter_field_not_found));
            return 1;
        }
    }
    return 0;
}

}  // namespace kov
