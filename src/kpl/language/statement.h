// Compiled KPL. A statement keeps its text as written, because colon expansion can change it on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

class CalcCache;
struct CompiledProcedure;
class LocalsShape;
struct PreparedStatement;

// The numbers are those of the stored forms.
enum class StatementKind : std::uint8_t {
    for_init = 1,
    while_loop = 2,
    for_step = 3,
    break_loop = 4,
    next = 5,
    if_branch = 6,
    else_branch = 7,
    else_if = 8,
    system = 9,
    atch = 10,
    call = 11,
    kpl = 12,
    load = 13,
    unload = 14,
    cat = 15,
    math = 16,
    return_value = 17,
    parms = 18,
    retvar = 19,
    vars = 20,
    msg = 21,
    msg_line = 22,
    msg_emsg = 23,
    msg_err_reset = 24,
    msg_query = 25,
    msg_qui = 26,
    msg_quiet = 27,
    msg_background = 28,
    sql = 29,
    dbms = 30,
    open_brace = 31,
    close_brace = 32,
    length = 33,
    flush = 34,
    make_public = 35,
    empty_block = 36,
    rwrun = 37,
    shell = 38,
    global = 39,
    include = 40,
    nothing = 41,
    assignment = 42,
    tpi = 43,
    runreport = 44,
    value_parameters = 45,
    send = 46,
    receive = 47,
    switch_value = 48,
    case_values = 49,
    broadcast = 50,
    service_call = 51,
    client_exit = 52,
    client_init = 53,
    service_forward = 54,
    notify = 55,
    service_return = 56,
    post = 57,
    subscribe = 58,
    unsubscribe = 59,
    enqueue = 60,
    dequeue = 61,
    advertise = 62,
    unadvertise = 63,
    kif_check = 64,
    kif_read = 65,
    log = 66,
    service_cancel = 67,
    unload_data = 68,
    wait = 69,
    xa_begin = 70,
    xa_commit = 71,
    xa_end = 72,
    xa_rollback = 73,
    receive_args = 74,
    return_args = 75,
    raise_exception = 76,
    default_case = 77,
};

constexpr bool is_statement_kind(int number) {
    return number >= static_cast<int>(StatementKind::for_init) &&
           number <= static_cast<int>(StatementKind::default_case);
}

// Where a text stands in the source.
struct SourcePosition {
    int line = 0;            // the first physical line of its logical line, from 1
    std::size_t offset = 0;  // in the logical line
};

struct kpl_statement_rec {
    StatementKind kind = StatementKind::nothing;
    SourcePosition position{};
    std::string text{};  // what follows the keyword
    bool has_colon = false;

    // What the executor has learnt. It points into `text`, so a statement must not move once it has run.
    mutable std::shared_ptr<CalcCache> expressions{};
    mutable std::shared_ptr<const PreparedStatement> prepared{};
    mutable std::size_t body_end = 0;  // the last statement of the body that follows; 0 while unknown
};

// The numbers are those of the stored forms.
enum class ResultType : std::uint8_t { integer = 0, real = 2, string = 8 };

struct kpl_proc_rec {
    // The head up to its parameter list.
    std::string_view name() const;
    // Its arguments are expressions rather than words.
    bool takes_values() const {
        return !statements.empty() && statements.front().kind == StatementKind::value_parameters;
    }

    std::optional<std::string> head{};  // what follows "proc"; none for a module's entry code
    SourcePosition head_position{};
    ResultType result_type = ResultType::integer;
    std::vector<kpl_statement_rec> statements{};

    // What the executor has learnt: the shapes of its frames' locals, from the first, and the statements as steps
    // with their jump targets.
    mutable std::shared_ptr<const LocalsShape> locals_shape{};
    mutable std::shared_ptr<const CompiledProcedure> compiled{};
};

// The entry code, when there is any, comes first.
using Procedures = std::vector<kpl_proc_rec>;

// Only the trace is told. A stored module can be marked as having no source that a debugger could show.
enum class SourceForm { stored_only = 1, with_source = 2 };

}  // namespace kov
