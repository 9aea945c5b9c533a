// A control bar of buttons, on the common toolbar control.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kovmfc/button_pictures.h"
#include "kovmfc/control_bar.h"
#include "kovmfc/placement.h"
#include "kovmfc/tool.h"

namespace kov::mfc {

struct toolbar_state_rec;

// Has a toolbar's edit buttons follow the frame's menu.
inline constexpr UINT idle_update_message = 0x363;

bool is_tooltip_notification(const NMHDR& header);

class SMPxMwToolBar : public ControlBar {
public:
    SMPxMwToolBar(toolbar_state_rec& library, std::string_view name);
    ~SMPxMwToolBar() override;

    toolbar_rec& placement() const { return *placement_; }
    // Records where it really stands, unless a change waits to be applied.
    void write_placement();

    // The first tool brings the window. Tools belong to the chain.
    void add_tool(SMPxMwToolInfo& tool, std::size_t position);
    void remove_tool(const SMPxMwToolInfo& tool);
    void show_state(const SMPxMwToolInfo& tool) const;
    void show_labels(bool on);
    // The buttons are made afresh when the frame is next laid out.
    void discard_buttons();
    void apply_tooltip_settings() const;

    SIZE fit() override;

private:
    void create_window();
    RECT borders() const;
    void paint_borders() const;
    void paint_buttons() const;
    // Its background with the buttons.
    void print_buttons(HDC dc) const;
    // Rows wrap so that they fit into `room`.
    void fill_buttons(int room);
    void size_buttons() const;
    void wrap_rows(std::vector<TBBUTTON>& buttons, int room) const;
    SIZE buttons_extent() const;
    void follow_menu();
    Answer on_notification(const Message& message) const;
    bool has_labels() const;
    template <typename Parameter = LPARAM>
    LRESULT send(UINT message, WPARAM wparam = 0, Parameter lparam = 0) const {
        return SendMessageA(handle(), message, wparam, reinterpret_cast<LPARAM>(lparam));
    }

    bool is_handle(POINT point) const override;
    void on_placed_by_user() override { write_placement(); }
    Answer on_message(const Message& message) override;

    runtime_service_table& table_;
    std::shared_ptr<toolbar_rec> placement_;
    bool flat_;
    bool show_labels_;
    std::vector<SMPxMwToolInfo*> tools_;
    ButtonPictures pictures_;
    std::optional<int> built_for_room_;  // nothing while the control's buttons are out of date
};

}  // namespace kov::mfc
