#include "menus/splitters/splitter.h"

#include <string>

#include "menus/splitters/splitter_hook.h"
#include "menus/splitters/splitter_search.h"
#include "objects/screen.h"
#include "runtime/bytes.h"
#include "runtime/qz/blocks.h"

namespace kov {

SplitterHook splitter_hook = nullptr;

void splitter_hook_install(SplitterHook hook) {
    splitter_hook = hook;
    qz_accept_as_screen(FileKind::splitter_screen, hook != nullptr);
}

splitter_rec& splitter_create(screen_rec& screen, int rows, int columns) {
    auto splitter = std::make_unique<splitter_rec>(&screen);
    splitter->rows = rows;
    splitter->columns = columns;
    for (int index = 0; index < rows * columns; ++index) {
        pane_rec& pane = *splitter->panes.emplace_back(std::make_unique<pane_rec>(&screen));
        pane.splitter = splitter.get();
        pane.row = index / columns;
        pane.column = index % columns;
    }
    return *attr_get_or_add<splitter_list_rec>(screen).splitters.emplace_back(std::move(splitter));
}

std::vector<splitter_rec*> splitters_of(const screen_rec& screen) {
    std::vector<splitter_rec*> splitters;
    if (const splitter_list_rec* list = attr_find<splitter_list_rec>(screen)) {
        for (const std::unique_ptr<splitter_rec>& splitter : list->splitters) splitters.push_back(splitter.get());
    }
    return splitters;
}

std::string_view pane_content_name(const pane_rec& pane, ObjectKind kind) {
    const std::optional<item_rec> item = scr_item_scan(pane.items, ItemCode::pane_content);
    return item && item->byte(0) == static_cast<std::uint8_t>(kind) ? item->text(1) : std::string_view();
}

bool pane_set_content(pane_rec& pane, ObjectKind kind, std::string_view name) {
    if (name.empty()) {
        scr_item_set(pane.items, ItemCode::pane_content, std::nullopt);
        return true;
    }
    std::string data;
    append_u8(data, static_cast<std::uint32_t>(kind));
    append_terminated(data, name);
    return scr_item_set(pane.items, ItemCode::pane_content, data);
}

std::vector<object_rec*> splitter_objects(const screen_rec& screen) {
    std::vector<object_rec*> objects;
    for (splitter_rec* splitter : splitters_of(screen)) {
        objects.push_back(splitter);
        for (const std::unique_ptr<pane_rec>& pane : splitter->panes) {
            if (!pane->nested) objects.push_back(pane.get());
        }
    }
    return objects;
}

object_rec* splitter_find(const screen_rec& screen, std::string_view name) {
    if (name.empty()) return nullptr;
    for (splitter_rec* splitter : splitters_of(screen)) {
        if (splitter->object_name() == name) return splitter;
        for (const std::unique_ptr<pane_rec>& pane : splitter->panes) {
            if (pane->object_name() == name) return pane.get();
        }
    }
    return nullptr;
}

object_rec* splitter_find_open(std::string_view name) {
    for (const screen_rec* screen = stack_top; screen && !name.empty(); screen = screen->below) {
        for (object_rec* object : splitter_objects(*screen)) {
            if (object->object_name() == name) return object;
        }
    }
    return nullptr;
}

}  // namespace kov
