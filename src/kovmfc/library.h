// Everything that the library keeps for a host hangs off the host's service table.
#pragma once

#include <list>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "kovmfc/service_table.h"
#include "kovmfc/toolbar.h"

namespace kov {

struct ToolbarChain {
    explicit ToolbarChain(mfc::toolbar_state_rec& owner) : library(owner) {}

    // Null when it has none of that name.
    mfc::SMPxMwToolBar* find(std::string_view name) const;

    mfc::toolbar_state_rec& library;
    std::vector<std::unique_ptr<mfc::SMPxMwToolInfo>> tools;    // by position
    std::vector<std::unique_ptr<mfc::SMPxMwToolBar>> toolbars;  // the unnamed one stays first
};

namespace mfc {

// Memory from the host's table.
template <typename T>
struct TableAllocator {
    using value_type = T;

    explicit TableAllocator(const runtime_service_table& services) : table(&services) {}
    template <typename Other>
    TableAllocator(const TableAllocator<Other>& other) : table(other.table) {}

    T* allocate(std::size_t count) {
        void* block = table->allocate(count * sizeof(T));
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t) { table->free(block); }
    bool operator==(const TableAllocator& other) const { return table == other.table; }

    const runtime_service_table* table;
};

struct toolbar_state_rec {
    explicit toolbar_state_rec(runtime_service_table& services) : table(services), frame(services.context->frame_wnd) {}

    // Made with the defaults when the name is new.
    std::shared_ptr<toolbar_rec> placement(std::string_view name);
    // False under the old menu style, whose toolbars are raised and stay at the top.
    bool may_move(std::string_view name) const;
    // Those of the current chain that have a window.
    std::vector<SMPxMwToolBar*> current_toolbars() const;

    runtime_service_table& table;
    SMPxMwCFrameWnd frame;
    std::list<std::shared_ptr<toolbar_rec>> placements;  // newest first
    std::list<ToolbarChain> chains;
    ToolbarChain* current = nullptr;
    // A synchronisation while the frame was minimised put bars away, to be placed again before its client is laid
    // out.
    bool placements_held = false;
};

inline std::string_view text_of(const char* text) { return text ? text : ""; }
inline std::string_view cut_name(std::string_view name) { return name.substr(0, max_toolbar_name); }

}  // namespace mfc
}  // namespace kov
