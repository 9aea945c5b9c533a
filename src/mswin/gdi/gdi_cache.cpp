#include "mswin/gdi/gdi_cache.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include "mswin/context.h"
#include "mswin/gdi/handles.h"
#include "runtime/memory.h"

namespace kov {

struct gdi_cache_entry {
    GdiObject<HGDIOBJ> object;  // deleting a stock object does nothing
    std::optional<FontMetrics> metrics;
};

namespace {

using Entry = std::shared_ptr<gdi_cache_entry>;
using FontKey = std::array<unsigned char, sizeof(LOGFONTA)>;

struct Cache {
    std::map<FontKey, Entry> fonts;
    std::map<int, Entry> stock_fonts;
    std::map<COLORREF, Entry> brushes;
    OwnedDc display_ic;
};

Cache& cache() { return immortal<Cache>(); }

template <typename Key, typename Create>
Entry find_or_create(std::map<Key, Entry>& entries, const Key& key, Create create) {
    if (const auto found = entries.find(key); found != entries.end()) return found->second;
    GdiObject<HGDIOBJ> object(create());
    if (!object) return nullptr;
    return entries[key] = std::make_shared<gdi_cache_entry>(gdi_cache_entry{std::move(object), std::nullopt});
}

// What follows the terminator of the face name does not count.
FontKey key_of(LOGFONTA description) {
    char* const face = description.lfFaceName;
    std::fill(std::find(face, face + LF_FACESIZE, '\0'), face + LF_FACESIZE, '\0');
    FontKey key;
    std::memcpy(key.data(), &description, key.size());
    return key;
}

FontMetrics measure(HFONT font) {
    const WindowDc dc(mw_context().frame_wnd);
    const SelectedObject selected(dc, font);
    TEXTMETRICA text{};
    GetTextMetricsA(dc, &text);
    SIZE digit{};
    GetTextExtentPointA(dc, "0", 1, &digit);
    std::array<INT, UCHAR_MAX + 1> widths{};
    GetCharWidthA(dc, 0, UCHAR_MAX, widths.data());

    return {.average_width = static_cast<int>(std::max(digit.cx - text.tmOverhang, text.tmAveCharWidth)),
            .height = static_cast<int>(text.tmHeight + std::max<LONG>(text.tmExternalLeading, 1)),
            .widest = std::ranges::max(widths)};
}

template <typename Key>
Entry find_by_handle(const std::map<Key, Entry>& entries, HGDIOBJ handle) {
    for (const auto& [key, entry] : entries) {
        if (entry->object.get() == handle) return entry;
    }
    return nullptr;
}

}  // namespace

HGDIOBJ CachedObject::object() const { return entry_ ? entry_->object.get() : nullptr; }

FontMetrics Font::metrics() const {
    if (!entry_) return {};
    if (!entry_->metrics) entry_->metrics = measure(get());
    return *entry_->metrics;
}

Font mw_font_acquire(const LOGFONTA& description) {
    return Font(find_or_create(cache().fonts, key_of(description), [&] { return CreateFontIndirectA(&description); }));
}

Font mw_stock_font_acquire(int stock_object) {
    return Font(find_or_create(cache().stock_fonts, stock_object, [=] { return GetStockObject(stock_object); }));
}

Brush mw_brush_acquire(COLORREF solid_color) {
    return Brush(find_or_create(cache().brushes, solid_color, [=] { return CreateSolidBrush(solid_color); }));
}

HDC mw_display_ic() {
    if (!cache().display_ic) cache().display_ic.reset(CreateICA("DISPLAY", nullptr, nullptr, nullptr));
    return cache().display_ic.get();
}

FontMetrics mw_font_char_metrics(HFONT font) {
    Entry entry = find_by_handle(cache().stock_fonts, font);
    if (!entry) entry = find_by_handle(cache().fonts, font);
    return entry ? Font(entry).metrics() : measure(font);
}

void mw_gdi_cache_purge() {
    const auto is_unused = [](const auto& row) { return row.second.use_count() == 1; };
    std::erase_if(cache().fonts, is_unused);
    std::erase_if(cache().brushes, is_unused);
}

void mw_gdi_cache_free() { cache() = {}; }

}  // namespace kov
