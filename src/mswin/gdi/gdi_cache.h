// Fonts and brushes, shared by all who ask for the same description. Keep the Font or Brush for as long as a window
// or a device context uses its handle; an object that nobody keeps is deleted at the next purge.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>

namespace kov {

struct FontMetrics {
    int average_width = 0;
    int height = 0;  // with the leading
    int widest = 0;
};

struct gdi_cache_entry;

class CachedObject {
public:
    CachedObject() = default;
    explicit CachedObject(std::shared_ptr<gdi_cache_entry> entry) : entry_(std::move(entry)) {}
    explicit operator bool() const { return entry_ != nullptr; }

protected:
    HGDIOBJ object() const;
    std::shared_ptr<gdi_cache_entry> entry_;
};

class Font : public CachedObject {
public:
    using CachedObject::CachedObject;
    HFONT get() const { return static_cast<HFONT>(object()); }
    // Measured once for each font. Zeros for an empty Font.
    FontMetrics metrics() const;
};

class Brush : public CachedObject {
public:
    using CachedObject::CachedObject;
    HBRUSH get() const { return static_cast<HBRUSH>(object()); }
};

// Each is empty when the object cannot be made.
Font mw_font_acquire(const LOGFONTA& description);
Font mw_stock_font_acquire(int stock_object);
Brush mw_brush_acquire(COLORREF solid_color);

// An information context of the display, for measuring. Made at first use.
HDC mw_display_ic();

// For any font; one of the cache is measured only once.
FontMetrics mw_font_char_metrics(HFONT font);

// To be called when a screen's window has gone.
void mw_gdi_cache_purge();
void mw_gdi_cache_free();

}  // namespace kov
