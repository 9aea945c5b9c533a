#include "px/services/message_dialog.h"

#include <kov/dialogs.h>

#include "fields/text_edits.h"
#include "px/fields/caret.h"
#include "px/input/queue.h"
#include "px/setup.h"
#include "runtime/memory.h"
#include "screen/dialogs/dialog_requests.h"
#include "screen/messages/status_line.h"

namespace kov {
namespace {

struct MessageDialog {
    std::optional<MessageRequest> waiting;
    bool on_screen = false;
};

MessageDialog& dialog() { return immortal<MessageDialog>(); }

// A message whose text ends in a part in brackets is shown as a plain one.
bool ends_in_brackets(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    return text.ends_with(')') && text.find('(') != std::string_view::npos;
}

MessageKind kind_of(const MessageRequest& request) {
    if (request.buttons.empty()) {
        switch (request.type) {
            case MessageType::timed: return MessageKind::timed;
            case MessageType::parenthesised:
                return ends_in_brackets(request.text) ? MessageKind::plain : MessageKind::parenthesised;
            case MessageType::error: return MessageKind::error;
            case MessageType::information: return MessageKind::information;
            case MessageType::warning: return MessageKind::warning;
            case MessageType::question: return MessageKind::question;
            default: return MessageKind::plain;
        }
    }
    switch (request.style & (SM_MB_ICONWARNING | SM_MB_ICONINFORMATION)) {
        case SM_MB_ICONSTOP: return MessageKind::error;
        case SM_MB_ICONQUESTION: return MessageKind::question;
        case SM_MB_ICONWARNING: return MessageKind::warning;
        case SM_MB_ICONINFORMATION: return MessageKind::information;
        default: return MessageKind::plain;
    }
}

}  // namespace

void px_message_show(const MessageRequest& request) {
    if (dialog().on_screen) px_message_close();
    MessageRequest& message = dialog().waiting.emplace(request);
    message.title = fld_translate_chars(message.title);
    message.text = fld_translate_chars(message.text);
    for (MessageButton& button : message.buttons) button.label = fld_translate_chars(button.label);
}

void px_message_forget() {
    dialog().waiting.reset();
    if (std::exchange(dialog().on_screen, false)) {
        px_send(PX_OP_MESSAGE_CLOSE);
        px_message_line_leave();
    }
}

void px_message_close() {
    px_message_forget();
    px_send(PX_OP_PROCESS_MESSAGES, false);
    px_caret_request_update();
}

void px_message_sync() {
    if (!dialog().waiting || !px_inq_empty()) return;
    const MessageRequest message = *std::exchange(dialog().waiting, std::nullopt);
    dialog().on_screen = true;
    px_message_line_enter();
    if (std::exchange(scr_bell_flag, false)) px_send(PX_OP_BEEP);
    px_send(PX_OP_MESSAGE_BOX, static_cast<int>(kind_of(message)), message);
}

}  // namespace kov
