#include "kpl/run/error_report.h"

#include <functional>
#include <string>
#include <utility>

#include "kpl/errors.h"
#include "kpl/language/keywords.h"
#include "kpl/run/frame.h"
#include "kpl/trace/passwords.h"
#include "runtime/messages.h"
#include "screen/messages/message_display.h"

namespace kov {
namespace {

constexpr std::size_t longest_statement_shown = 1600;
constexpr std::size_t cut_statement_length = 1580;
constexpr std::size_t npos = std::string_view::npos;

std::string location_of(const kpl_frame_rec& frame) {
    const kpl_module_rec& module = *frame.module;
    // The module's own code has no head; a module of procedures alone begins with one.
    if (!frame.procedure.head) return module.name;
    return module.name + " (proc " + *frame.procedure.head + ") ";
}

std::string kpl_format_error(const kpl_frame_rec& frame, int message, std::string_view text, std::size_t offset) {
    const std::string message_text = sm_msg_get(message);
    if (!frame.statement) return msg_format(SM_2KPL_ERR, message_text, location_of(frame));

    std::string shown = mask_passwords(text);
    if (shown != text) offset = npos;
    if (shown.size() > longest_statement_shown) shown.resize(cut_statement_length);
    std::string keyword(frame.statement->kind == StatementKind::math ? "" : kpl_kind_keyword(frame.statement->kind));
    if (!keyword.empty()) keyword += ' ';

    const int line = frame.statement->position.line;
    if (offset > shown.size()) return msg_format(SM_1KPL_ERR, message_text, line, location_of(frame), keyword + shown);
    return msg_format(SM_3KPL_ERR, message_text, line, location_of(frame), keyword + shown.substr(0, offset),
                      shown.substr(offset));
}

// A procedure reports one error, its first.
void end_with_error(kpl_frame_rec& frame, std::string_view text) {
    if (!std::exchange(frame.failed, true)) show_kpl_error(text);
}

}  // namespace

void show_kpl_error(std::string_view text) {
    const FrameSuspension suspension;
    msg_show_error(text);
}

void report_statement_error(kpl_frame_rec& frame, std::string_view text, CalcError error) {
    const bool inside = error.position && std::greater_equal()(error.position, text.data()) &&
                        std::less_equal()(error.position, text.data() + text.size());
    const std::size_t offset = inside ? static_cast<std::size_t>(error.position - text.data()) : npos;
    end_with_error(frame, kpl_format_error(frame, error.message, text, offset));
}

void report_call_error(int message, std::string_view name, ErrorAudience audience) {
    if (audience == ErrorAudience::nobody) return;
    if (running_frame()) {
        kpl_report_error(message, name);
    } else if (message != SM_NOCOMPILE && (!current_frame || audience == ErrorAudience::user)) {
        show_kpl_error(format_text("%s (%s) ", sm_msg_get(message), name));
    }
}

std::string kpl_error_text(int message, std::string_view token) {
    if (!current_frame) return token.empty() ? sm_msg_get(message) : format_text("%s (%s)", sm_msg_get(message), token);
    const std::string_view text = current_frame->statement ? std::string_view(current_frame->statement->text) : "";
    return kpl_format_error(*current_frame, message, text, token.empty() ? npos : text.find(token));
}

void kpl_report_error(int message, std::string_view token) {
    const std::string text = kpl_error_text(message, token);
    if (current_frame) {
        end_with_error(*current_frame, text);
    } else {
        show_kpl_error(text);
    }
}

}  // namespace kov
