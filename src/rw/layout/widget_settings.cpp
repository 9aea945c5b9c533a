#include "rw/layout/widget_settings.h"

#include "objects/object.h"

namespace kov {

rw_widget_settings rw_widget_settings_of(const object_rec& object) {
    rw_widget_settings settings;
    const std::optional<item_rec> item = scr_item_scan(object.items, ItemCode::report);
    if (!item || item->data.size() < 6) return settings;
    settings.placement = static_cast<int16_t>(item->be16(0));
    settings.value = static_cast<ReportValue>(static_cast<int16_t>(item->be16(2)));
    settings.context = static_cast<int16_t>(item->be16(4));
    size_t at = 6;
    for (std::string* text : {&settings.value_source, &settings.initialize_in, &settings.update_in}) {
        *text = std::string(item->text(at));
        at += text->size() + 1;
    }
    return settings;
}

bool rw_widget_settings_store(object_rec& object, const rw_widget_settings& settings) {
    std::string data;
    for (const int32_t number : {settings.placement, static_cast<int32_t>(settings.value), settings.context}) {
        data += static_cast<char>(number >> 8 & 0xFF);
        data += static_cast<char>(number & 0xFF);
    }
    for (const std::string* text : {&settings.value_source, &settings.initialize_in, &settings.update_in}) {
        data += *text;
        data += '\0';
    }
    if (data.size() + item_header_size >= 256) return false;
    return scr_item_set(object.items, ItemCode::report, data);
}

}  // namespace kov
