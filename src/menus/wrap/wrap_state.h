// What the parts of the word-wrap logic share.
#pragma once

#include "menus/arrays/scroll_rec.h"
#include "menus/wrap/wrapped_text.h"

namespace kov {

// The method state of a word-wrapped field.
struct WrapState {
    WrappedText text;
    scroll_rec* owner;  // see scrl_wrap_set_owner
};

// The scroll method of word-wrapped fields: its items are their lines.
int scrl_line_method(scroll_method_call_rec* call, int operation);

// Null when the field is not word-wrapped. The lines are first broken anew if the tab stops have changed.
WrappedText* wrapped_text_of(const scroll_rec* scroll);
inline WrappedText* wrapped_text_of(const element_rec& element) { return wrapped_text_of(element.field->scroll); }

// Before the application changes the text.
void wrap_announce_write(const scroll_rec& scroll);
// After each edit.
void wrap_announce_edit(element_rec& element, const TextEdit& edit);
// After the last edit of an operation: brings the counts and the elements up to date.
void wrap_finish_edit(scroll_rec& scroll);

}  // namespace kov
