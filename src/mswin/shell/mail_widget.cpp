// Pictures of windows sent as mail attachments.
#include "mswin/shell/mail_widget.h"

#include <fstream>

#include <kov/mswin.h>
#include <kov/properties.h>

#include "com/mail/mail_functions.h"
#include "com/mail/mail_object.h"
#include "kpl/functions/rows.h"
#include "mswin/gdi/bitmaps.h"
#include "mswin/gdi/handles.h"
#include "objects/properties.h"
#include "objects/screen.h"
#include "pictures/jpeg_writer.h"
#include "runtime/boundary.h"
#include "runtime/file_name.h"
#include "runtime/files.h"
#include "runtime/text.h"
#include "screen/properties/object_references.h"

namespace kov {
namespace {

constexpr std::string_view jpeg_type = "image/jpeg";

// The window's area as the display shows it, children included.
std::optional<Dib> picture_of(HWND window) {
    RECT area{};
    if (!GetWindowRect(window, &area) || area.right <= area.left || area.bottom <= area.top) return std::nullopt;
    const WindowDc display(nullptr);
    if (!display) return std::nullopt;
    const Bitmap bitmap = mw_capture_bitmap(display, area);
    return bitmap ? mw_bitmap_to_dib(display, bitmap.get()) : std::nullopt;
}

// A screen is named after its file, a widget after itself, the application generically.
std::string picture_name(std::string_view object_name) {
    const PropAddress address = obj_address_parse(object_name);
    const obj_id_node_rec node = address.object > 0 ? obj_id_lookup(address.object) : obj_id_node_rec{};
    if (!node.object || node.object->kind == ObjectKind::application) return "ThalvenApplication.jpg";
    if (const screen_rec* screen = object_cast<screen_rec>(node.object)) {
        if (screen->name.empty()) return "ThalvenScreen.jpg";
        return qz_fname_edit(screen->name, std::nullopt, "jpg", NameEdit::replace_extension);
    }
    const std::optional<std::string> name = prop_fetch_str({address.object, PR_NAME});
    return name && !name->empty() ? *name + ".jpg" : "ThalvenWidget.jpg";
}

template <typename Key>
int mail_widget(Key key, std::string_view object_name, std::string_view attachment_name, int quality) {
    if (quality < 0 || quality > 100) return PR_E_ITEM_RANGE;
    mail_object_rec* mail = nullptr;
    if (const int found = mail_object_find(key, mail)) return found;
    const HWND window = sm_mwn_widget(std::string(object_name).c_str());
    if (!window) return PR_E_OBJECT;

    const std::optional<Dib> dib = picture_of(window);
    const std::optional<std::string> jpeg = dib ? encode_jpeg(*dib, quality) : std::nullopt;
    const std::optional<std::string> path = jpeg ? create_temporary_file(".jpg") : std::nullopt;
    if (!path) return PR_E_NO_WINDOW;
    std::ofstream file(*path, std::ios::binary | std::ios::trunc);
    file.write(jpeg->data(), static_cast<std::streamsize>(jpeg->size()));
    file.close();
    if (!file) {
        remove_file(*path);
        return PR_E_NO_WINDOW;
    }

    const std::string name = attachment_name.empty() ? picture_name(object_name) : std::string(attachment_name);
    const int number = mail_attach_file(*mail, *path, name, true);
    if (number > 0) {
        mail_attachment(*mail, number)->tag = jpeg_type;
    } else {
        remove_file(*path);
    }
    return number;
}

}  // namespace

void mw_install_mail_widget_functions() {
    install_kpl_functions({
        KPL_FUNCTION(sm_mail_widget, "(i,s,s,i)"),
        KPL_FUNCTION(sm_n_mail_widget, "(s,s,s,i)"),
    });
}

}  // namespace kov

using namespace kov;

int sm_mail_widget(int mail, const char* object_name, const char* attachment_name, int quality) try {
    return mail_widget(ObjectId{mail}, text_view(object_name), text_view(attachment_name), quality);
}
KOV_BOUNDARY(PR_E_MALLOC)

int sm_n_mail_widget(const char* mail, const char* object_name, const char* attachment_name, int quality) try {
    return mail_widget(text_view(mail), text_view(object_name), text_view(attachment_name), quality);
}
KOV_BOUNDARY(PR_E_MALLOC)
