#include "widgets/text/drag_drop.h"

#include <ole2.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "mswin/boundary.h"
#include "mswin/clipboard/data_object.h"
#include "mswin/com_object.h"
#include "mswin/context.h"
#include "mswin/services/status_times.h"
#include "objects/com_hook.h"
#include "objects/field.h"
#include "px/fields/editing.h"
#include "px/opcodes.h"
#include "runtime/scope_guard.h"
#include "widgets/fields/control.h"
#include "widgets/text/text_control.h"

namespace kov {
namespace {

// The drag that started here, while it runs.
struct OwnDrag {
    bool running = false;
    POINT start{};       // screen coordinates
    bool moved = false;  // the pointer went beyond the move threshold
    HWND source = nullptr;
    int first = 0;  // the dragged positions in the source's text
    int end = 0;
};
OwnDrag own_drag;

// The text of the drop being pasted, from PX_OP_DROP_GET to PX_OP_DROP_FREE.
HGLOBAL dropped_text = nullptr;

bool beyond_threshold(POINT from, POINTL to) {
    const int threshold = mw_context().move_threshold;
    return std::abs(to.x - from.x) > threshold || std::abs(to.y - from.y) > threshold;
}

// The text field under a point of the screen, when it takes typing.
wc_control_rec* input_field_at(POINTL point) {
    wc_control_rec* control = wc_control_of(WindowFromPoint({point.x, point.y}));
    if (!control || !TextControl::of(control->text_window())) return nullptr;
    return control->element().bits.protection().has(Protection::entry) ? nullptr : control;
}

DWORD drop_effect(IDataObject* data, DWORD keys, POINTL point, DWORD allowed) {
    if (!data || (allowed & (DROPEFFECT_COPY | DROPEFFECT_MOVE)) == 0 || !input_field_at(point)) {
        return DROPEFFECT_NONE;
    }
    return (keys & MK_CONTROL) || (allowed & DROPEFFECT_MOVE) == 0 ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

void click_at(HWND window, POINT point) {
    const LPARAM place = MAKELPARAM(point.x, point.y);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, place);
    SendMessageA(window, WM_LBUTTONUP, 0, place);
}

// Puts the caret under the drop and types the text there.
bool paste_drop(IDataObject& data, POINTL point) {
    if (own_drag.running && !own_drag.moved && !beyond_threshold(own_drag.start, point)) return false;
    wc_control_rec* control = input_field_at(point);
    if (!control) return false;
    HWND window = control->text_window();
    POINT place{point.x, point.y};
    ScreenToClient(window, &place);
    const bool at_home = own_drag.running && own_drag.source == window;
    if (at_home) {
        const int at = TextControl::of(window)->position_at(place);
        if (at > own_drag.first && at < own_drag.end) return false;  // onto itself
    }
    FORMATETC format = global_memory_format(CF_TEXT);
    STGMEDIUM medium{};
    if (FAILED(data.GetData(&format, &medium))) return false;
    const ScopeExit release([&] {
        dropped_text = nullptr;
        ReleaseStgMedium(&medium);
    });
    if (!medium.hGlobal) return false;
    // Another program's data takes in the messages that other programs send while it is read, and what they ask for
    // (a DDE conversation on another screen) may close the field's screen: the field is found again by its window.
    control = input_field_at(point);
    if (!control || control->text_window() != window) return false;
    dropped_text = medium.hGlobal;
    click_at(window, place);
    if (TextControl* text = at_home ? TextControl::of(window) : nullptr) {
        // The dragged characters are deleted before the dropped ones are typed, which moves a place after them back
        // by their length.
        const int caret = text->position_of(text->caret());
        if (caret >= own_drag.end) {
            const int moved_back = caret - (own_drag.end - own_drag.first);
            text->select(moved_back, moved_back);
            text->place_caret();
            POINT back = text->caret_point();
            back.y += text->line_height() / 2;
            click_at(window, back);
        }
    }
    return px_edit_paste(control->element(), PasteSource::drop) == 0;
}

class DropTarget final : public ComObject<IDropTarget, IID_IDropTarget> {
public:
    STDMETHODIMP DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override try {
        note_position(point);
        hold(data);
        if (effect) *effect = drop_effect(held_, keys, point, *effect);
        return S_OK;
    }
    KOV_QUIET_BOUNDARY(E_OUTOFMEMORY)
    STDMETHODIMP DragOver(DWORD keys, POINTL point, DWORD* effect) override try {
        note_position(point);
        if (effect) *effect = drop_effect(held_, keys, point, *effect);
        return S_OK;
    }
    KOV_QUIET_BOUNDARY(E_OUTOFMEMORY)
    STDMETHODIMP DragLeave() override try {
        hold(nullptr);
        return S_OK;
    }
    KOV_QUIET_BOUNDARY(E_OUTOFMEMORY)
    STDMETHODIMP Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override try {
        hold(nullptr);
        const DWORD chosen = drop_effect(data, keys, point, effect ? *effect : DROPEFFECT_NONE);
        if (effect) *effect = chosen;
        if (!data || chosen == DROPEFFECT_NONE) return E_FAIL;
        const bool pasted = mw_within_boundary([&] { return paste_drop(*data, point); }, false);
        // A refused drop moves nothing, so the source keeps its text whatever OLE makes of the failure.
        if (!pasted && effect) *effect = DROPEFFECT_NONE;
        return pasted ? S_OK : E_FAIL;
    }
    KOV_QUIET_BOUNDARY(E_OUTOFMEMORY)

private:
    ~DropTarget() override { hold(nullptr); }

    static void note_position(POINTL point) {
        if (own_drag.running && beyond_threshold(own_drag.start, point)) own_drag.moved = true;
    }
    void hold(IDataObject* data) {
        if (data) data->AddRef();
        if (held_) held_->Release();
        held_ = data;
    }

    IDataObject* held_ = nullptr;
};

DropTarget* shared_target = nullptr;

class DropSource final : public ComObject<IDropSource, IID_IDropSource> {
public:
    STDMETHODIMP QueryContinueDrag(BOOL escape, DWORD keys) override {
        if (escape) return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) == 0 ? DRAGDROP_S_DROP : S_OK;
    }
    STDMETHODIMP GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    ~DropSource() override = default;
};

// CR LF becomes LF; a CR before anything else stays.
int get_dropped_text(SelectionRequest& request) {
    if (!dropped_text) return px_failed;
    const SIZE_T size = GlobalSize(dropped_text);
    const auto* bytes = static_cast<const char*>(GlobalLock(dropped_text));
    if (!bytes) return px_failed;
    std::string text;
    for (SIZE_T i = 0; i < size && bytes[i] != '\0'; ++i) {
        if (bytes[i] == '\r' && i + 1 < size && bytes[i + 1] == '\n') continue;
        text += bytes[i];
    }
    GlobalUnlock(dropped_text);
    request.text = std::move(text);
    request.separators = "\n";
    return px_ok;
}

int free_dropped_text(SelectionRequest& request) {
    request.text.reset();
    return px_ok;
}

}  // namespace

HRESULT wc_drop_target_register(HWND window) {
    if (!mw_context().has(ShellFlag::ole_started)) return E_UNEXPECTED;
    if (!shared_target) {
        shared_target = new DropTarget;
        CoLockObjectExternal(shared_target, TRUE, FALSE);
    }
    return RegisterDragDrop(window, shared_target);
}

void wc_drop_target_release() {
    if (!shared_target) return;
    DropTarget* target = std::exchange(shared_target, nullptr);
    CoLockObjectExternal(target, FALSE, TRUE);
    target->Release();
}

bool wc_drag_text_start(wc_control_rec& control, POINT point) {
    HWND window = control.text_window();
    TextControl* text = TextControl::of(window);
    if (own_drag.running || !text || !text->has_selection() || !mw_context().has(ShellFlag::ole_started)) return false;
    const int first = std::min(text->position_of(text->anchor()), text->position_of(text->caret()));
    const int end = std::max(text->position_of(text->anchor()), text->position_of(text->caret()));
    const int at = text->position_at(point);
    if (at < first || at >= end) return false;

    DataObjectPointer data = make_data_object({{CF_TEXT, text->selected_text() + '\0'}});
    IDropSource* source = new DropSource;
    const bool copy_only = control.element().bits.protection().has(Protection::clearing);
    const DWORD allowed = copy_only ? DROPEFFECT_COPY : DROPEFFECT_COPY | DROPEFFECT_MOVE;

    POINT start = point;
    ClientToScreen(window, &start);
    own_drag = {.running = true, .start = start, .source = window, .first = first, .end = end};
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT result = [&] {
        const StatusTimesGoOn times;
        return DoDragDrop(data.get(), source, allowed, &effect);
    }();
    const OwnDrag finished = std::exchange(own_drag, {});
    source->Release();

    wc_control_rec* still = wc_control_of(window);
    if (!still) return true;
    // A drop where nothing takes it also ends as one, with no effect.
    const bool dropped = result == DRAGDROP_S_DROP && effect != DROPEFFECT_NONE;
    if (dropped && effect == DROPEFFECT_MOVE) {
        // The dragged characters leave their field, ahead of the keys that typed them elsewhere.
        text->select(finished.first, finished.end);
        px_edit_delete(still->element(), 0);
    } else if (!dropped && !finished.moved) {
        // Nothing was dragged: the press was a click.
        text->select(at, at);
        click_at(window, point);
    }
    return true;
}

void wc_install_drag_drop() {
    mw_handlers().on<get_dropped_text>(PX_OP_DROP_GET);
    mw_handlers().on<free_dropped_text>(PX_OP_DROP_FREE);
    ole_shutdown_hook = wc_drop_target_release;
}

}  // namespace kov
