// The screen manager's status line, as the window system's status bar is to show it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kov {

struct ObjectPositionText;
struct px_form_rec;

struct AttributeRun {
    int first = 0;
    int length = 0;
    std::uint32_t attribute = 0;
};

// Without the plain blanks at its end.
struct px_status_cache_rec {
    std::string text;
    std::vector<std::uint32_t> attributes;
    std::vector<AttributeRun> runs;
};

struct StatusRequest {
    // The columns that changed since the window system last took the line.
    int first = 0;
    int count = 0;
    px_status_cache_rec cache;
};

void px_status_text_changed(bool new_text);
// These send what changed: of a form's own line, of the application's, of all.
void px_status_apply(px_form_rec& form);
void px_status_apply_global();
void px_status_flush();

int px_status_position_text(ObjectPositionText& request);

}  // namespace kov
