// The dialog of a message with buttons of its own: an icon, the wrapped text and a centred row of buttons.
#include <windowsx.h>

#include <algorithm>
#include <vector>

#include <kov/dialogs.h>

#include "mswin/boundary.h"
#include "mswin/context.h"
#include "mswin/gdi/fonts.h"
#include "mswin/gdi/icons.h"
#include "mswin/gdi/text.h"
#include "mswin/monitors.h"
#include "mswin/screens/screen_window.h"
#include "mswin/services/message_box.h"
#include "mswin/shell_hooks.h"
#include "objects/application.h"
#include "runtime/boundary.h"
#include "screen/dialogs/dialog_requests.h"

namespace kov {
namespace {

// In pixels.
constexpr int margin = 18;
constexpr int text_slack = 10;
constexpr int least_message_height = 70;
constexpr int least_button_width = 70;
constexpr int button_height = 28;
constexpr int button_gap = 16;
constexpr int below_buttons = 10;

constexpr WORD icon_id = 2704;
constexpr WORD text_id = 0xFFFF;
constexpr int button_id_mask = 0xF;

enum class ControlClass : WORD { button = 0x80, static_text = 0x82 };

// A DLGTEMPLATE with its items. Rectangles are given in pixels.
class DialogTemplate {
public:
    DialogTemplate(DWORD style, SIZE size, std::string_view caption) {
        append_style(style);
        words_.push_back(0);  // the number of items
        append_rect({0, 0, size.cx, size.cy});
        words_.insert(words_.end(), {0, 0});  // no menu, and the standard class
        append_text(caption);
    }

    void add(ControlClass kind, DWORD style, WORD id, const RECT& rect, std::string_view text) {
        constexpr size_t item_count_word = 4;
        ++words_[item_count_word];
        words_.resize((words_.size() + 1) / 2 * 2);
        append_style(WS_CHILD | WS_VISIBLE | style);
        append_rect(rect);
        constexpr WORD class_by_atom = 0xFFFF;  // the next word is a predefined class
        words_.insert(words_.end(), {id, class_by_atom, static_cast<WORD>(kind)});
        append_text(text);
        words_.push_back(0);  // no creation data
    }

    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void append_style(DWORD style) { words_.insert(words_.end(), {LOWORD(style), HIWORD(style), 0, 0}); }

    // A dialog unit is a quarter of the base width and an eighth of the base height. Sizes are rounded up.
    void append_rect(const RECT& rect) {
        const long across = LOWORD(GetDialogBaseUnits());
        const long down = HIWORD(GetDialogBaseUnits());
        for (const long units : {4 * rect.left / across, 8 * rect.top / down,
                                 (4 * width_of(rect) + across - 1) / across, (8 * height_of(rect) + down - 1) / down}) {
            words_.push_back(static_cast<WORD>(units));
        }
    }

    void append_text(std::string_view text) {
        const std::wstring wide = mw_multibyte_to_wide(mw_text_code_page(), text);
        words_.insert(words_.end(), wide.begin(), wide.end());
        words_.push_back(0);
    }

    std::vector<WORD> words_;
};

struct DialogLook {
    Font font;
    HICON icon;
    int exit_button;  // what Escape and the close box choose; 0 when nothing
};

Font message_font() {
    NONCLIENTMETRICSA metrics{.cbSize = sizeof metrics};
    Font font;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        font = mw_font_acquire(metrics.lfMessageFont);
    }
    return font ? font : mw_stock_font_acquire(DEFAULT_GUI_FONT);
}

HICON standard_icon(int style) {
    switch (style & SM_MB_ICONMASK) {
        case SM_MB_ICONSTOP: return LoadIconA(nullptr, IDI_ERROR);
        case SM_MB_ICONQUESTION: return LoadIconA(nullptr, IDI_QUESTION);
        case SM_MB_ICONWARNING: return LoadIconA(nullptr, IDI_WARNING);
        case SM_MB_ICONINFORMATION: return LoadIconA(nullptr, IDI_INFORMATION);
        default: return nullptr;
    }
}

RECT rect_at(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

struct Measures {
    SIZE text;
    int button_width;
    int row_width;
};

Measures measure(const MessageRequest& request, std::string_view text, HFONT font) {
    const WindowDc dc(nullptr);
    const SelectedObject selected(dc, font);
    int button_width = least_button_width;
    for (const MessageButton& button : request.buttons) {
        button_width = std::max<int>(button_width, mw_text_extent(dc, button.label).cx);
    }
    const int row_width = (button_width + button_gap) * static_cast<int>(request.buttons.size()) - button_gap;

    RECT wrapped{0, 0, std::max(application().message_box_width - text_slack, 1), 0};
    mw_draw_text(dc, text, wrapped, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    return {{std::max(width_of(wrapped), row_width), height_of(wrapped)}, button_width, row_width};
}

DialogTemplate lay_out(const MessageRequest& request, std::string_view caption, const DialogLook& look) {
    const std::string_view text = request.text.empty() ? std::string_view("Error") : request.text;
    const Measures sizes = measure(request, text, look.font.get());
    const SIZE icon{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
    const int text_x = margin + (look.icon ? icon.cx + margin : 0);
    const int width = text_x + sizes.text.cx + margin;
    const int height = std::max<int>(sizes.text.cy + 2 * margin, least_message_height);

    const DWORD modality = request.style & SM_MB_SYSTEMMODAL ? DS_SYSMODAL : 0;
    DialogTemplate dialog(WS_POPUP | WS_SYSMENU | WS_CAPTION | DS_MODALFRAME | modality,
                          {width, height + button_height + below_buttons}, caption.empty() ? "Error" : caption);
    if (look.icon) {
        dialog.add(ControlClass::static_text, SS_ICON, icon_id,
                   rect_at(margin, (height - icon.cy) / 2, icon.cx, icon.cy), "");
    }
    dialog.add(ControlClass::static_text, SS_LEFT | SS_NOPREFIX, text_id,
               rect_at(text_x, (height - sizes.text.cy) / 2, sizes.text.cx, sizes.text.cy), text);

    int index = 0;
    for (const MessageButton& button : request.buttons) {
        const int x = (width - sizes.row_width) / 2 + index * (sizes.button_width + button_gap);
        dialog.add(ControlClass::button, WS_TABSTOP | (index++ == request.default_button ? BS_DEFPUSHBUTTON : 0),
                   button.id & button_id_mask, rect_at(x, height, sizes.button_width, button_height), button.label);
    }
    return dialog;
}

void centre(HWND dialog) {
    HWND anchor = app_flag(AppFlag::msgbox_center_form) ? mw_top_screen_window() : nullptr;
    if (!anchor && application().flags.has({AppFlag::msgbox_center_form, AppFlag::msgbox_center_frame})) {
        anchor = mw_context().frame_wnd;
    }
    const RECT monitor = mw_monitor_rect(anchor);
    const RECT outer = window_rect(dialog);
    const POINT corner = centred_in(anchor ? window_rect(anchor) : monitor, width_of(outer), height_of(outer));
    SetWindowPos(dialog, nullptr, std::max(std::min(corner.x, monitor.right - width_of(outer)), monitor.left),
                 std::max(std::min(corner.y, monitor.bottom - height_of(outer)), monitor.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void initialise(HWND dialog, const DialogLook& look) {
    SendDlgItemMessageA(dialog, icon_id, STM_SETICON, reinterpret_cast<WPARAM>(look.icon), 0);
    for (HWND child = GetTopWindow(dialog); child; child = GetWindow(child, GW_HWNDNEXT)) {
        SetWindowFont(child, look.font.get(), FALSE);
        if ((GetWindowStyle(child) & (WS_TABSTOP | BS_TYPEMASK)) == (WS_TABSTOP | BS_DEFPUSHBUTTON)) SetFocus(child);
    }
    centre(dialog);
}

// Escape and the close box send IDCANCEL, which a set without Cancel answers as EXIT does.
void choose(HWND dialog, int id) {
    const auto* look = reinterpret_cast<const DialogLook*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (id == IDCANCEL && look && !GetDlgItem(dialog, SM_IDCANCEL)) id = look->exit_button;
    if (id != 0) {
        EndDialog(dialog, id);
    } else {
        MessageBeep(MB_OK);
    }
}

INT_PTR CALLBACK mw_msgdlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) try {
    return mw_within_boundary([&]() -> INT_PTR {
        switch (message) {
            case WM_INITDIALOG:
                SetWindowLongPtrA(dialog, DWLP_USER, lparam);
                initialise(dialog, *reinterpret_cast<const DialogLook*>(lparam));
                return FALSE;
            case WM_COMMAND: choose(dialog, LOWORD(wparam)); return TRUE;
            case WM_ENTERMENULOOP: SendMessageA(dialog, WM_CANCELMODE, 0, 0); return TRUE;
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORBTN:
                if (!mw_context().has(ShellFlag::dialogs_3d)) return FALSE;
                return reinterpret_cast<INT_PTR>(mw_hooks.dialog_3d_color(reinterpret_cast<HDC>(wparam)));
            default: return FALSE;
        }
    });
}
KOV_BOUNDARY(0)

}  // namespace

int mw_message_dialog(HWND owner, const MessageRequest& request, const std::string& caption) {
    const Icon named = request.icon_name.empty() ? nullptr : mw_icon_by_name(request.icon_name);
    const DialogLook look{message_font(), named ? named.get() : standard_icon(request.style), request.exit_button};
    const DialogTemplate dialog = lay_out(request, caption, look);
    const INT_PTR result = DialogBoxIndirectParamA(mw_context().instance, dialog.get(), owner, mw_msgdlg_proc,
                                                   reinterpret_cast<LPARAM>(&look));
    return std::max(static_cast<int>(result), 0);
}

}  // namespace kov
