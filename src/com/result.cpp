#include "com/result.h"

#include <utility>

#include <kov/dialogs.h>
#include <kov/messages.h>

#include "com/error_function.h"
#include "com/providers.h"
#include "fields/globals.h"
#include "kpl/calls.h"
#include "objects/com_hook.h"
#include "runtime/messages.h"

namespace kov {
namespace {

ComLastResult last_result;
bool quiet = false;

// The error function's call line, with its closing backquote, fits in this many bytes with its terminator.
constexpr std::size_t error_line_size = 512;

std::string text_of(HResult hresult) {
    if (!com_request_hook) return com_hresult_text(hresult);
    com_request_rec request{.object_id = hresult};
    com_request_hook(ComRequest::hresult_text, request);
    return request.result ? request.result : "";
}

// The application's error function, called with the HRESULT, its 0x form and the text. False when none is named.
bool call_error_function(HResult hresult, std::string_view message) {
    std::optional<std::string>& function = com_error_function();
    if (!function) return false;
    std::string line = format_text("%s %d `0x%x` `", *function, hresult, static_cast<std::uint32_t>(hresult));
    const std::size_t used = line.size() + 1;
    const std::size_t room = used < error_line_size - 1 ? error_line_size - 1 - used : 0;
    line += obj_escape_text(message, ":\\`", room);
    line += '`';

    // A procedure that cannot be called, or fails, is not called again.
    if (!kpl_call_named_function(line, CallOption::expanded)) function.reset();
    return true;
}

}  // namespace

const ComLastResult& com_last_result() { return last_result; }

void com_record_result(HResult hresult, std::string_view text) {
    last_result.hresult = hresult;
    last_result.message = text;
}

void com_set_result(HResult hresult, std::optional<std::string_view> text) {
    if (hresult == com_s_ok && last_result.hresult == com_s_ok && !last_result.message.empty()) return;
    com_record_result(hresult, text ? std::string(*text) : text_of(hresult));
    if (hresult >= 0 || quiet || (editor_test_mode & 1) != 0) return;

    // The handlers may make requests of their own, which replace the last result.
    const ComLastResult failure = last_result;
    if (call_error_function(failure.hresult, failure.message)) return;
    if (obj_error_handler_call(com_provider, failure.hresult, failure.message) == 1) return;
    sm_qui_msg(msg_format(SM_COM_STATUS, static_cast<std::uint32_t>(failure.hresult), failure.message).c_str());
}

ComQuietScope::ComQuietScope() : was_quiet_(std::exchange(quiet, true)) {}
ComQuietScope::~ComQuietScope() { quiet = was_quiet_; }

}  // namespace kov
