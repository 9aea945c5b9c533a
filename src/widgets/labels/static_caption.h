// Captions of static controls, drawn by us. A face can measure a caption by one rule and draw it by another, so that
// the control's drawing can end beyond the width that the caption was measured to need: a long amount's last digits,
// or the last stroke of a label's last letter, are cut at the window's edge. Placing each letter where it was
// measured instead opens gaps inside words, so the caption is drawn by the face and placed by its ink.
#pragma once

#include <windows.h>

#include <optional>
#include <string_view>

#include "mswin/window_records.h"

namespace kov {

// For a static control of style SS_LEFTNOWORDWRAP, SS_CENTER or SS_RIGHT: answers the messages on which the control
// would draw, and draws a one-line caption as the control would, but placed by the columns that its drawing inks:
// from the left edge, centred, or ending at the right edge of the client area; a caption wider than the window loses
// its end, both ends or its beginning. A caption of several lines is drawn as the control would. Nothing for other
// messages, or for a control of another style.
std::optional<LRESULT> wc_static_caption_message(const WindowMessage& event);

// How many columns from its start a one-line caption in `font`, drawn as the control draws it, reaches with its ink.
// A face can draw its letters at advances other than those it measures, so that this is more or less than the
// caption's measured width. With `marks`, "&&" is one ampersand and a single one underlines the next character.
// Found once for each face and caption, by drawing it out of sight.
int wc_caption_drawn_width(HFONT font, std::wstring_view caption, bool marks);
// The width a label's window gives a text of the program's own, in its output code page, that the display measures
// `measured` pixels wide in `font`: the drawing's where a one-line text without a tab reaches farther; a text with a
// tab or a line break, which the control draws itself, keeps its measure.
int wc_text_label_width(HFONT font, std::string_view text, int measured);

}  // namespace kov
