#include "mswin/services/message_box.h"

#include <kov/mswin.h>

#include "mswin/context.h"
#include "mswin/gdi/modal_guard.h"
#include "mswin/screens/screen_window.h"
#include "objects/options.h"
#include "px/forms/form.h"
#include "px/input/queue.h"
#include "runtime/messages.h"
#include "screen/dialogs/dialog_requests.h"

namespace kov {
namespace {

UINT box_type(MessageKind kind) {
    switch (kind) {
        case MessageKind::error: return MB_ICONERROR;
        case MessageKind::information: return MB_ICONINFORMATION;
        case MessageKind::warning: return MB_ICONWARNING;
        case MessageKind::question: return MB_ICONQUESTION | MB_YESNO;
        default: return MB_OK;
    }
}

int ask(MessageKind kind, const MessageRequest& request) {
    const std::string caption = request.title.empty() ? mw_context().frame_title : request.title;
    const ModalGuard modal;
    mw_disable_screen_windows();
    if (!request.buttons.empty()) return '0' + mw_message_dialog(modal.owner(), request, caption);

    switch (MessageBoxA(modal.owner(), request.text.c_str(), caption.c_str(), box_type(kind))) {
        case IDYES: return static_cast<unsigned char>(msg_cached_letters().yes);
        case IDNO: return static_cast<unsigned char>(msg_cached_letters().no);
        default: return option(ER_ACK_KEY);
    }
}

}  // namespace

void mw_message_box(MessageKind kind, const MessageRequest& request) {
    sm_mw_DismissIntroPixmap();
    const int key = ask(kind, request);
    mw_form_activate(px_form_of_object(stack_top));
    px_inq_put(key);
}

}  // namespace kov
