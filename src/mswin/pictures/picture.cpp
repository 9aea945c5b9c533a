#include "mswin/pictures/picture.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mswin/boundary.h"
#include "mswin/gdi/bitmaps.h"
#include "mswin/gdi/palette.h"
#include "mswin/gdi/resources.h"
#include "mswin/pictures/picture_files.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"

namespace kov {
namespace {

using PictureKey = std::pair<std::string, PictureColors>;

// Its address is the id of its timer.
struct picture_anim_rec {
    UINT_PTR timer_id() const { return reinterpret_cast<UINT_PTR>(this); }

    HWND window = nullptr;
    size_t frame = 0;
    int loops_done = 0;
    int timer_delay = 0;  // 0 while the timer is stopped
};

}  // namespace

struct picture_rec : DecodedPicture {
    PictureKey key;
    int use_count = 0;
    std::vector<PaletteColor> palette_colors;
    std::list<picture_anim_rec> windows;
};

namespace {

std::map<PictureKey, picture_rec>& cache() { return immortal<std::map<PictureKey, picture_rec>>(); }

std::optional<DecodedPicture> load_resource(const std::string& name) {
    return mw_resource_find([&name](HINSTANCE module) -> std::optional<DecodedPicture> {
        const HRSRC resource = FindResourceA(module, name.c_str(), RT_BITMAP);
        const void* bytes = resource ? LockResource(LoadResource(module, resource)) : nullptr;
        if (!bytes) return std::nullopt;
        return still_picture(read_packed_dib({static_cast<const char*>(bytes), SizeofResource(module, resource)}));
    });
}

COLORREF rgb_of(DibColor color) { return RGB(color.red, color.green, color.blue); }

void mw_picture_map_sys_colors(Dib& dib) {
    constexpr std::pair<COLORREF, int> button_colors[] = {{RGB(0, 0, 0), COLOR_BTNTEXT},
                                                          {RGB(128, 128, 128), COLOR_BTNSHADOW},
                                                          {RGB(192, 192, 192), COLOR_BTNFACE},
                                                          {RGB(255, 255, 255), COLOR_BTNHIGHLIGHT}};
    for (DibColor& color : dib.colors) {
        const auto* match = std::ranges::find(button_colors, rgb_of(color), &std::pair<COLORREF, int>::first);
        if (match == std::end(button_colors)) continue;
        const COLORREF system = GetSysColor(match->second);
        color = {GetBValue(system), GetGValue(system), GetRValue(system)};
    }
}

void mw_picture_colors_register(picture_rec& picture) {
    if (!mw_palette_in_use()) return;
    for (const PictureFrame& frame : picture.frames) {
        for (const DibColor color : frame.dib.colors) picture.palette_colors.emplace_back(rgb_of(color), Partner::none);
    }
}

auto find_animation(auto& picture, HWND window) {
    return std::ranges::find(picture.windows, window, &picture_anim_rec::window);
}

void stop_timer(picture_anim_rec& animation) {
    if (std::exchange(animation.timer_delay, 0) != 0) KillTimer(animation.window, animation.timer_id());
}

// Whatever lies under the window shows through a transparent frame, and is painted again first.
void invalidate(HWND window, const PictureFrame& frame) {
    if (!IsWindowVisible(window)) return;  // as on a tab card that is not the current one
    InvalidateRect(window, nullptr, TRUE);
    const HWND parent = GetParent(window);
    if (!frame.transparent_index || !parent) return;
    RECT area{};
    GetWindowRect(window, &area);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&area), 2);
    RedrawWindow(parent, &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CALLBACK mw_picture_frame_timer(HWND window, UINT message, UINT_PTR id, DWORD time);

void show_frame(const picture_rec& picture, picture_anim_rec& animation) {
    const PictureFrame& frame = picture.frames[animation.frame];
    if (std::exchange(animation.timer_delay, frame.delay) != frame.delay) {
        SetTimer(animation.window, animation.timer_id(), frame.delay, mw_picture_frame_timer);
    }
    invalidate(animation.window, frame);
}

void advance(const picture_rec& picture, picture_anim_rec& animation) {
    if (animation.frame + 1 < picture.frames.size()) {
        ++animation.frame;
    } else if (picture.loop_count != 0 && animation.loops_done++ >= picture.loop_count) {
        return stop_timer(animation);
    } else {
        animation.frame = 0;
    }
    show_frame(picture, animation);
}

// The message of a timer can still arrive after the timer was killed, so the id is looked up rather than followed.
void CALLBACK mw_picture_frame_timer(HWND window, UINT /*message*/, UINT_PTR id, DWORD /*time*/) try {
    mw_within_boundary([&] {
        for (auto& [key, picture] : cache()) {
            const auto animation = find_animation(picture, window);
            if (animation != picture.windows.end() && animation->timer_id() == id && animation->timer_delay != 0) {
                return advance(picture, *animation);
            }
        }
    });
}
KOV_BOUNDARY_VOID

RECT frame_destination(const picture_rec& picture, const PictureFrame& frame, const RECT& target) {
    const double x_scale = static_cast<double>(target.right - target.left) / picture.width;
    const double y_scale = static_cast<double>(target.bottom - target.top) / picture.height;
    const auto moved = [](LONG origin, double distance) { return origin + std::lround(distance); };
    const LONG left = moved(target.left, frame.left * x_scale);
    const LONG top = moved(target.top, frame.top * y_scale);
    return {left, top, moved(left, frame.dib.width * x_scale), moved(top, frame.dib.height * y_scale)};
}

}  // namespace

Picture mw_picture_load(std::string_view name, PictureColors colors) {
    const PictureKey key(name, colors);
    if (!cache().contains(key)) {
        if (name.empty()) return nullptr;
        std::optional<DecodedPicture> decoded = load_resource(key.first);
        if (!decoded) decoded = mw_picture_load_file(name);
        if (!decoded) return nullptr;

        picture_rec& picture = cache().emplace(key, picture_rec{std::move(*decoded), key, 0, {}, {}}).first->second;
        if (colors == PictureColors::button) mw_picture_map_sys_colors(picture.frames.front().dib);
        mw_picture_colors_register(picture);
    }
    picture_rec& picture = cache().at(key);
    ++picture.use_count;
    return Picture(&picture);
}

void mw_picture_release(picture_rec* picture, HWND window) {
    if (!picture) return;
    if (window) mw_picture_detach_window(picture, window);
    if (--picture->use_count > 0) return;
    std::ranges::for_each(picture->windows, stop_timer);
    cache().erase(PictureKey(picture->key));
}

SIZE mw_picture_get_size(const picture_rec& picture) { return {picture.width, picture.height}; }

Picture mw_picture_from_dib(Dib dib) {
    static unsigned made = 0;
    if (dib.width <= 0 || dib.height <= 0) return nullptr;
    // The key begins with a character that no picture name holds, so that no load finds it.
    const PictureKey key(std::string(1, '\0') + std::to_string(++made), PictureColors::own);
    std::optional<DecodedPicture> decoded = still_picture(std::move(dib));
    if (!decoded) return nullptr;
    picture_rec& picture = cache().emplace(key, picture_rec{std::move(*decoded), key, 1, {}, {}}).first->second;
    mw_picture_colors_register(picture);
    return Picture(&picture);
}

const Dib& mw_picture_dib(const picture_rec& picture) { return picture.frames.front().dib; }

void mw_picture_attach_window(picture_rec* picture, HWND window) {
    if (!picture || picture->frames.size() == 1) return;
    std::erase_if(picture->windows, [](const picture_anim_rec& animation) { return !IsWindow(animation.window); });

    const auto known = find_animation(*picture, window);
    picture_anim_rec& animation = known != picture->windows.end() ? *known : picture->windows.emplace_back();
    stop_timer(animation);
    animation = {.window = window};
    show_frame(*picture, animation);
}

void mw_picture_stop_timer(picture_rec* picture, HWND window) {
    if (!picture) return;
    if (const auto animation = find_animation(*picture, window); animation != picture->windows.end())
        stop_timer(*animation);
}

void mw_picture_detach_window(picture_rec* picture, HWND window) {
    if (!picture) return;
    mw_picture_stop_timer(picture, window);
    std::erase_if(picture->windows, [window](const picture_anim_rec& animation) { return animation.window == window; });
}

void mw_picture_draw(HDC dc, HWND window, const RECT& target, const picture_rec& picture) {
    if (picture.width == 0 || picture.height == 0) return;
    const auto animation = find_animation(picture, window);
    const PictureFrame& frame = picture.frames[animation != picture.windows.end() ? animation->frame : 0];
    mw_dib_draw(dc, frame_destination(picture, frame, target), frame.dib, frame.transparent_index);
}

void mw_picture_draw_in_window(HDC dc, HWND window, const picture_rec& picture) {
    RECT client{};
    GetClientRect(window, &client);
    mw_picture_draw(dc, window, client, picture);
}

Bitmap mw_picture_to_bitmap(std::string_view name, SIZE size) {
    const Picture picture = mw_picture_load(name);
    if (!picture) return nullptr;
    if (size.cx == 0 || size.cy == 0) size = mw_picture_get_size(*picture);
    if (size.cx <= 0 || size.cy <= 0) return nullptr;

    const WindowDc display(nullptr);
    const OwnedDc memory(CreateCompatibleDC(display));
    Bitmap bitmap(memory ? CreateCompatibleBitmap(display, size.cx, size.cy) : nullptr);
    if (!bitmap) return nullptr;
    const SelectedObject selected(memory.get(), bitmap.get());
    const SelectedPalette palette(memory.get());
    const RECT whole{0, 0, size.cx, size.cy};
    FillRect(memory.get(), &whole, GetSysColorBrush(COLOR_BTNFACE));  // for what the picture leaves transparent
    mw_picture_draw(memory.get(), nullptr, whole, *picture);
    return bitmap;
}

}  // namespace kov
