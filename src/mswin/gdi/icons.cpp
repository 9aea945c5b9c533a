#include "mswin/gdi/icons.h"

#include <string>

#include "mswin/gdi/resources.h"
#include "mswin/pictures/picture_files.h"
#include "pictures/decoders.h"

namespace kov {
namespace {

constexpr DWORD icon_format_version = 0x30000;

const std::pair<std::string_view, LPCSTR> mw_standard_icon_names[] = {
    {"IDI_APPLICATION", IDI_APPLICATION}, {"IDI_ASTERISK", IDI_ASTERISK}, {"IDI_ERROR", IDI_ERROR},
    {"IDI_EXCLAMATION", IDI_EXCLAMATION}, {"IDI_HAND", IDI_HAND},         {"IDI_INFORMATION", IDI_INFORMATION},
    {"IDI_QUESTION", IDI_QUESTION},       {"IDI_WARNING", IDI_WARNING},   {"IDI_WINLOGO", IDI_WINLOGO},
};

// A loaded resource is shared, and must not be destroyed.
Icon own_copy(HICON shared) { return Icon(shared ? CopyIcon(shared) : nullptr); }

Icon standard_or_named_icon(std::string_view name) {
    for (const auto& [standard_name, id] : mw_standard_icon_names) {
        if (name == standard_name) return own_copy(LoadIconA(nullptr, id));
    }
    return mw_icon_by_name(name);
}

std::optional<std::string> mw_find_file(std::string_view name) {
    for (const std::string& candidate : {std::string(name), std::string(name) + ".ico"}) {
        if (std::optional<std::string> bytes = read_picture_from_path(candidate)) return bytes;
        if (std::optional<std::string> bytes = read_picture_from_library(candidate)) return bytes;
    }
    return std::nullopt;
}

// The window gets the new copy before the old one is destroyed.
void set_window_icon(HWND window, WPARAM which, HICON icon, SIZE size, Icon& copy) {
    Icon scaled(static_cast<HICON>(CopyImage(icon, IMAGE_ICON, size.cx, size.cy, LR_DEFAULTCOLOR)));
    SendMessageA(window, WM_SETICON, which, reinterpret_cast<LPARAM>(scaled.get()));
    copy = std::move(scaled);
}

}  // namespace

Icon mw_icon_file_load(std::string_view name) {
    const std::optional<std::string> file = mw_find_file(name);
    const std::optional<IconImage> image = file ? read_first_icon_image(*file) : std::nullopt;
    if (!image) return nullptr;
    std::vector<BYTE> aligned(image->bytes.begin(), image->bytes.end());
    return Icon(CreateIconFromResourceEx(aligned.data(), static_cast<DWORD>(aligned.size()), TRUE, icon_format_version,
                                         image->width, image->height, LR_DEFAULTCOLOR));
}

Icon mw_icon_by_name(std::string_view name) {
    const std::string resource(name);
    const HICON loaded =
        mw_resource_find([&resource](HINSTANCE module) { return LoadIconA(module, resource.c_str()); });
    return loaded ? own_copy(loaded) : mw_icon_file_load(name);
}

void FormIcon::mw_form_icon(HWND window, std::string_view name) {
    // A name that cannot be had keeps the icon; no name goes back to the standard one.
    if (name.empty()) {
        icon_ = {};
    } else if (Icon named = standard_or_named_icon(name)) {
        icon_ = std::move(named);
    }
    const HICON icon = mw_window_icon();
    set_window_icon(window, ICON_SMALL, icon, {GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)}, small_);
    set_window_icon(window, ICON_BIG, icon, {GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)}, big_);
    window_ = window;
}

HICON FormIcon::mw_window_icon() const { return icon_ ? icon_.get() : LoadIconA(nullptr, IDI_APPLICATION); }

}  // namespace kov
