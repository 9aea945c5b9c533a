// The interface's record of a label.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "objects/label.h"
#include "px/dispatch.h"
#include "px/geometry.h"
#include "px/settings/colors.h"
#include "px/settings/memo.h"

namespace kov {

enum class PxSetting : std::uint8_t;

enum class LabelChange : std::uint8_t { colors = 0x1, size = 0x2, text = 0x4 };

struct px_label_rec : attr_rec {
    static constexpr AttrCode code = AttrCode::px_record;

    WindowDataSlot wdata;
    label_rec* label = nullptr;
    px_form_rec* form = nullptr;
    px_widget_memo_rec memo;
    std::optional<px_color_rec> colors;
    Flags<LabelChange> changes;  // for PX_OP_LABEL_REFRESH

    PixelSize size;  // 0 where the settings give none
    PixelPoint position;
    PixelPoint cells;  // the column and line that `position` was made for
    PixelRect base;    // as the last layout left it
    // Where `base` holds a size that a layout gave or the settings stored, which may be 0: a label laid out with no
    // text. Elsewhere the label was never laid out, and its size there is unknown.
    PerAxis<bool> base_sized;
};

inline px_label_rec* px_label_rec_of_object(const label_rec& label) { return attr_find<px_label_rec>(label); }

// Translated for output.
std::string px_label_text(const label_rec& label);
// The stored size; what is missing is measured for a label that grows to fit, and otherwise stays 0.
PixelSize px_label_get_size(px_label_rec& label);

// For the form: with its window, at a synchronisation, and when it closes. Flushing answers whether any label was made.
void px_form_create_labels(px_form_rec& form);
bool px_form_flush_labels(px_form_rec& form);
void px_form_apply_labels(px_form_rec& form);
void px_form_destroy_labels(px_form_rec& form, bool closing);

// For the notices.
int px_label_queue(label_rec& label);
int px_label_remove(bool again, label_rec& label);
int px_label_post_change(label_rec& label, Flags<LabelChange> changes);
void px_label_apply_setting(px_label_rec& label, PxSetting setting);
// Takes the geometry from the settings again.
void px_label_refresh_memo(px_label_rec& label);

}  // namespace kov
