#include "kpl/language/keywords.h"

#include <algorithm>

namespace kov {
namespace {

using enum StatementKind;

constexpr bool with_text = true;

constexpr Keyword statement_keywords[] = {
    {"advertise", advertise, with_text},
    {"atch", atch, with_text},
    {"break", break_loop},
    {"broadcast", broadcast, with_text},
    {"call", call, with_text},
    {"case", case_values, with_text},
    {"cat", cat, with_text},
    {"client_exit", client_exit},
    {"client_init", client_init},
    {"dbms", dbms, with_text},
    {"default", default_case},
    {"dequeue", dequeue, with_text},
    {"else", else_branch},
    {"else if", else_if, with_text},
    {"enqueue", enqueue, with_text},
    {"flush", flush},
    {"for", for_init},
    {"global", global, with_text},
    {"if", if_branch},
    {"include", include},
    {"kif_check", kif_check},
    {"kif_read", kif_read},
    {"kpl", kpl, with_text},
    {"length", length, with_text},
    {"load", load, with_text},
    {"log", log, with_text},
    {"math", math},
    {"msg", msg},
    {"next", next},
    {"notify", notify, with_text},
    {"parms", parms, with_text},
    {"post", post, with_text},
    {"public", make_public},
    {"raise_exception", raise_exception},
    {"receive", receive, with_text},
    {"receive_args", receive_args},
    {"return", return_value},
    {"return_args", return_args},
    {"retvar", retvar},
    {"runreport", runreport},
    {"rwrun", rwrun, with_text},
    {"send", send, with_text},
    {"service_call", service_call, with_text},
    {"service_cancel", service_cancel},
    {"service_forward", service_forward, with_text},
    {"service_return", service_return},
    {"shell", shell},
    {"sql", sql, with_text},
    {"step", for_step},
    {"subscribe", subscribe, with_text},
    {"switch", switch_value, with_text},
    {"system", system},
    {"tpi", tpi, with_text},
    {"unadvertise", unadvertise, with_text},
    {"unload", unload, with_text},
    {"unload_data", unload_data},
    {"unsubscribe", unsubscribe, with_text},
    {"vars", vars, with_text},
    {"wait", wait},
    {"while", while_loop, with_text},
    {"xa_begin", xa_begin},
    {"xa_commit", xa_commit},
    {"xa_end", xa_end},
    {"xa_rollback", xa_rollback},
    {"{", open_brace},
    {"{}", empty_block},
    {"}", close_brace},
};
static_assert(std::ranges::is_sorted(statement_keywords, {}, &Keyword::word));

constexpr Keyword message_keywords[] = {
    {"d_msg", msg_line},  {"emsg", msg_emsg},   {"err_reset", msg_err_reset},  {"query", msg_query},
    {"qui_msg", msg_qui}, {"quiet", msg_quiet}, {"setbkstat", msg_background},
};

}  // namespace

const Keyword* find_statement_keyword(std::string_view word) {
    const Keyword* found = std::ranges::lower_bound(statement_keywords, word, {}, &Keyword::word);
    return found != std::end(statement_keywords) && found->word == word ? found : nullptr;
}

std::optional<StatementKind> find_message_keyword(std::string_view word) {
    const Keyword* found = std::ranges::find(message_keywords, word, &Keyword::word);
    return found != std::end(message_keywords) ? std::optional(found->kind) : std::nullopt;
}

std::string_view kpl_kind_keyword(StatementKind kind) {
    if (kind == value_parameters) return value_parameters_keyword;
    for (const Keyword& keyword : statement_keywords) {
        if (keyword.kind == kind) return keyword.word;
    }
    for (const Keyword& keyword : message_keywords) {
        if (keyword.kind == kind) return keyword.word;
    }
    return {};
}

}  // namespace kov
