#include "mswin/gdi/palette.h"

#include <optional>
#include <utility>
#include <vector>

#include "mswin/context.h"
#include "mswin/gdi/gdi_cache.h"
#include "mswin/gdi/handles.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"

namespace kov {
namespace {

constexpr WORD palette_version = 0x300;
constexpr int components_per_color = 3;

class LogicalPalette final : public PaletteDevice {
public:
    LogicalPalette() {
        const LOGPALETTE first_entry{palette_version, 1, {}};
        handle.reset(CreatePalette(&first_entry));
    }

    bool store(int index, Rgb color) override {
        if (index >= size_ && !ResizePalette(handle.get(), index + 1)) return false;
        size_ = std::max(size_, index + 1);
        const PALETTEENTRY entry{GetRValue(color), GetGValue(color), GetBValue(color), 0};
        return SetPaletteEntries(handle.get(), index, 1, &entry) == 1;
    }

    GdiObject<HPALETTE> handle;

private:
    int size_ = 1;
};

struct palette_state_rec {
    std::optional<LogicalPalette> device;
    std::optional<PaletteAllocator> allocator;
    std::vector<int> deferred_releases;
};

palette_state_rec& state() { return immortal<palette_state_rec>(); }

// Half of them lie at each end of the system's palette.
std::vector<Rgb> static_colors(int palette_size, int count) {
    std::vector<PALETTEENTRY> entries(palette_size);
    GetSystemPaletteEntries(WindowDc(mw_context().frame_wnd), 0, palette_size, entries.data());
    std::vector<Rgb> colors;
    for (int index = 0; index < palette_size; ++index) {
        const PALETTEENTRY& entry = entries[index];
        if (index < count / 2 || index >= palette_size - count / 2) {
            colors.push_back(make_rgb(entry.peRed, entry.peGreen, entry.peBlue));
        }
    }
    return colors;
}

// The colour's entry, then its partner's.
std::vector<int> acquire_entries(COLORREF rgb, Partner partner) {
    PaletteAllocator& allocator = *state().allocator;
    std::vector<int> entries{allocator.acquire(rgb)};
    if (partner == Partner::contrasting) {
        const Rgb stored = allocator.color_of(entries.front()).value_or(rgb);
        entries.push_back(allocator.acquire(mw_color_contrast(stored, Shade::contrasting)));
    }
    return entries;
}

BOOL CALLBACK redraw_window(HWND window, LPARAM /*unused*/) try {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return TRUE;
}
KOV_BOUNDARY(0)

}  // namespace

int mw_palette_create() {
    const HDC display = mw_display_ic();
    if (!(GetDeviceCaps(display, RASTERCAPS) & RC_PALETTE)) return px_not_applicable;

    mw_palette_free();
    LogicalPalette& device = state().device.emplace();
    if (!device.handle) return px_cannot_create;

    const int size = GetDeviceCaps(display, SIZEPALETTE);
    const std::vector<Rgb> reserved = static_colors(size, GetDeviceCaps(display, NUMRESERVED));
    for (int index = 0; index < std::ssize(reserved); ++index) device.store(index, reserved[index]);
    state().allocator.emplace(device, reserved, size, GetDeviceCaps(display, COLORRES) / components_per_color);
    return px_ok;
}

void mw_palette_free() {
    state().deferred_releases.clear();
    state().allocator.reset();
    state().device.reset();
}

HPALETTE mw_palette_get() { return state().allocator ? state().device->handle.get() : nullptr; }

COLORREF mw_color_to_palette_index(COLORREF rgb, Partner partner) {
    return mw_palette_in_use() ? PALETTEINDEX(acquire_entries(mw_color_to_palette(rgb), partner).front()) : rgb;
}

COLORREF mw_color_to_palette(COLORREF value) {
    if (!mw_palette_in_use() || value != PALETTEINDEX(LOWORD(value))) return value;
    return state().allocator->color_of(LOWORD(value)).value_or(0);
}

struct PaletteColor::Hold {
    ~Hold() { state().deferred_releases.insert(state().deferred_releases.end(), entries.begin(), entries.end()); }

    std::vector<int> entries;
};

PaletteColor::PaletteColor(COLORREF rgb, Partner partner) : value_(rgb) {
    if (!mw_palette_in_use()) return;
    hold_ = std::make_shared<Hold>();
    hold_->entries = acquire_entries(mw_color_to_palette(rgb), partner);
    value_ = PALETTEINDEX(hold_->entries.front());
}

void mw_palette_release_flush() {
    for (const int entry : std::exchange(state().deferred_releases, {})) {
        if (state().allocator) state().allocator->release(entry);
    }
}

HPALETTE mw_palette_select(HDC dc) {
    if (!mw_palette_in_use()) return nullptr;
    const HPALETTE previous = SelectPalette(dc, mw_palette_get(), FALSE);
    RealizePalette(dc);
    return previous;
}

SelectedPalette::SelectedPalette(HDC dc) : dc_(dc), previous_(mw_palette_select(dc)) {}

SelectedPalette::~SelectedPalette() {
    if (previous_) SelectPalette(dc_, previous_, TRUE);
}

bool mw_palette_realize(HWND window) {
    if (!mw_palette_in_use()) return false;
    const WindowDc dc(window);
    const HPALETTE previous = SelectPalette(dc, mw_palette_get(), FALSE);
    const UINT changed = RealizePalette(dc);
    SelectPalette(dc, previous, TRUE);
    if (changed == 0 || changed == GDI_ERROR) return false;
    EnumThreadWindows(GetWindowThreadProcessId(window, nullptr), redraw_window, 0);
    return true;
}

void mw_palette_changed(HWND changed_by, HWND window) {
    if (GetWindowThreadProcessId(changed_by, nullptr) != GetWindowThreadProcessId(window, nullptr)) {
        mw_palette_realize(window);
    }
}

}  // namespace kov
