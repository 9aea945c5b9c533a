#include "fields/colon_expansion.h"

#include <algorithm>
#include <new>
#include <optional>
#include <vector>

#include "fields/reference.h"
#include "fields/scanning.h"
#include "runtime/messages.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr int deepest_reexpansion = 16;

enum class Form { plain, reexpanded, sql_value, sql_comparison };

Form form_of(std::string_view after_colon) {
    switch (after_colon.empty() ? '\0' : after_colon.front()) {
        case '*': return Form::reexpanded;
        case '+': return Form::sql_value;
        case '=': return Form::sql_comparison;
        default: return Form::plain;
    }
}

// The length of "name", "@name", "#3" or "#+1" at the start of the text, or 0. A name stops before "..".
std::size_t primary_length(std::string_view text) {
    if (text.starts_with('#')) {
        const std::size_t digits = text.find_first_of("+-") == 1 ? 2 : 1;
        const std::size_t end = std::min(text.find_first_not_of("0123456789", digits), text.size());
        return end > digits ? end : 0;
    }
    const std::size_t mark = text.starts_with('@') ? 1 : 0;
    const std::string_view name = text.substr(mark, ref_name_length(text.substr(mark)));
    if (name.empty() || name.starts_with('.')) return 0;
    return mark + std::min(name.find(".."), name.size());
}

// The length of a subscript, substring, qualifier, child or property at the start of the text, or 0.
std::size_t suffix_length(std::string_view text) {
    if (text.starts_with('[')) return ref_find_closing_bracket(text, '[', ']').value_or(0);
    if (text.starts_with('(')) return ref_find_closing_bracket(text, '(', ')').value_or(0);
    for (const std::string_view link : {"->", "!", "@@", "@"}) {
        if (!text.starts_with(link)) continue;
        const std::string_view rest = text.substr(link.size());
        const std::size_t length = link.front() == '@' && rest.starts_with('*') ? 1 : primary_length(rest);
        return length > 0 ? link.size() + length : 0;
    }
    return 0;
}

// Where the reference that begins the text may end, the likeliest place last. In running text a name can be followed
// by a full stop, a remark in parentheses or the rest of a mail address. A subscript or property is always meant.
std::vector<std::size_t> possible_ends(std::string_view text) {
    std::vector<std::size_t> ends;
    for (std::size_t end = primary_length(text), more = end; more > 0; end += more) {
        if (text[end - 1] == '.') ends.push_back(end - 1);
        ends.push_back(end);
        const std::string_view rest = text.substr(end);
        more = suffix_length(rest);
        if (more > 0 && (rest.starts_with('[') || rest.starts_with("->"))) ends.clear();
    }
    return ends;
}

std::string value_of(const reference_rec& reference) {
    const bool is_list = reference.whole && !reference.is_word_wrapped() && ref_max_occurrences(reference) > 1;
    if (!is_list && !reference.names_several()) return ref_get_text(reference);

    const int last = is_list ? ref_num_occurrences(reference) : reference.last_occurrence;
    std::string list;
    reference_rec walker = reference;
    for (int done = is_list ? 0 : reference.occurrence - 1; done < last && ref_seek_occurrence(walker, done + 1);
         ++done) {
        const std::string text = ref_get_text(walker);
        if (!text.empty()) list.append(list.empty() ? "" : " ").append(text);
    }
    return list;
}

class Expander {
public:
    Expander(int field_number, int occurrence, int depth)
        : field_number_(field_number), occurrence_(occurrence), depth_(depth) {}

    // 0 or a message number; then `error_at`, when given, points at the mark whose reference failed.
    int expand(std::string_view text, const char** error_at) {
        for (std::string_view rest = text; !rest.empty();) {
            copy(rest, rest.find_first_of(":\\"));
            if (rest.empty()) break;

            const char* const position = rest.data();
            if (const int error = expand_mark(rest)) {
                if (error_at) *error_at = position;
                return error;
            }
        }
        return 0;
    }

    bool changed() const { return changed_; }
    std::string& output() { return output_; }

private:
    void copy(std::string_view& rest, std::size_t count) {
        const std::string_view part = rest.substr(0, count);
        output_ += part;
        rest.remove_prefix(part.size());
    }

    // For a text that begins with a colon or a backslash. 0 or a message number.
    int expand_mark(std::string_view& rest) {
        if (rest.starts_with("::") || rest.starts_with("\\:")) {
            rest.remove_prefix(1);
            copy(rest, 1);
            changed_ = true;
            return 0;
        }
        if (rest.starts_with('\\')) {
            copy(rest, rest.starts_with("\\\\") ? 2 : 1);
            return 0;
        }

        const Form form = form_of(rest.substr(1));
        std::string_view designator = rest.substr(form == Form::plain ? 1 : 2);
        const bool enclosed = designator.starts_with('(');
        if (primary_length(designator.substr(enclosed ? 1 : 0)) == 0) {
            copy(rest, 1);
            return 0;
        }
        const auto reference = enclosed ? take_enclosed(designator) : take_longest(designator);
        if (!reference) return SM_FNUM;
        rest = designator;
        changed_ = true;
        return insert(*reference, form);
    }

    std::optional<reference_rec> resolve(std::string_view text) const {
        const auto reference = ref_parse_text(text, field_number_, occurrence_);
        return rt_skip_blanks(text).empty() ? reference : std::nullopt;
    }

    std::optional<reference_rec> take_enclosed(std::string_view& text) const {
        const auto end = ref_find_closing_bracket(text, '(', ')');
        if (!end) return std::nullopt;
        const std::string_view inner = text.substr(1, *end - 2);
        text.remove_prefix(*end);
        return resolve(inner);
    }

    std::optional<reference_rec> take_longest(std::string_view& text) const {
        const std::vector<std::size_t> ends = possible_ends(text);
        for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
            if (auto reference = resolve(text.substr(0, *end))) {
                text.remove_prefix(*end);
                return reference;
            }
        }
        return std::nullopt;
    }

    int insert(const reference_rec& reference, Form form) {
        const std::string value = value_of(reference);
        if (form == Form::plain) {
            output_ += value;
            return 0;
        }
        if (form == Form::reexpanded) {
            if (depth_ == deepest_reexpansion) return SM_EXPANSION_DEPTH;
            Expander inner(field_number_, occurrence_, depth_ + 1);
            const int error = inner.expand(value, nullptr);
            output_ += inner.output();
            return error;
        }

        if (!sql_value_hook) return SM_DBI_NOT_INST;
        SqlValueExpansion expansion{reference, value, form == Form::sql_comparison, {}};
        const int error = sql_value_hook(expansion);
        output_ += expansion.literal;
        return error;
    }

    int field_number_;
    int occurrence_;
    int depth_;
    std::string output_;
    bool changed_ = false;
};

}  // namespace

int ref_colon_expand(std::optional<std::string>& out, std::string_view text, int field_number, int occurrence,
                     const char** error_at) {
    out.reset();
    // Most texts hold no mark at all: status texts and messages are expanded as they are shown.
    if (std::ranges::none_of(text, [](char c) { return c == ':' || c == '\\'; })) return COLON_NOTHING_TO_EXPAND;
    try {
        Expander expander(field_number, occurrence, 0);
        if (const int error = expander.expand(text, error_at)) return error;
        if (!expander.changed()) return COLON_NOTHING_TO_EXPAND;
        out = std::move(expander.output());
        return COLON_EXPANDED;
    } catch (const std::bad_alloc&) {
        out.reset();
        return COLON_NO_MEMORY;
    }
}

}  // namespace kov
