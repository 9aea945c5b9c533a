// Makes and destroys the windows of a screen's splitters at the right moments of its form's life.
#pragma once

#include "objects/attributes.h"

namespace kov {

struct px_form_rec;
struct splitter_rec;

// On a splitter whose window exists.
struct px_splitter_rec : attr_rec {
    static constexpr AttrCode code = AttrCode::px_record;

    // Both are the splitter library's.
    void* extension = nullptr;
    void* window = nullptr;

    splitter_rec* splitter = nullptr;
    px_form_rec* form = nullptr;
};

// Lets screens have splitters from now on. The splitter library calls it through its service table.
void px_install_widget_handler();

}  // namespace kov
