#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include <kov/cursor.h>
#include <kov/fields.h>
#include <kov/keys.h>
#include <kov/options.h>
#include <kov/screens.h>

#include "fields/field_info.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "screen/keys/key_codes.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {

// A user at the keyboard of the current screen.
class InputTest : public SessionTest {
protected:
    // No line is kept for a menu bar, so a form's lines are those of the display.
    explicit InputTest(Display display = Display::characters) : SessionTest(display) { options[MB_LINES_PROT] = 0; }

    using Places = std::vector<std::string>;

    // What sm_input answers once the script has run out.
    static constexpr int nothing_returned = close_application_key;

    int run() { return sm_input(IN_AUTO); }

    int press(std::initializer_list<int> keys) {
        terminal.press(keys);
        return run();
    }

    int type(std::string_view characters) {
        terminal.type(characters);
        return run();
    }

    // "name", or "name[occurrence]" in an array; "" on no field.
    static std::string cursor() {
        const element_rec* element = current_screen->current_element;
        if (!element) return "";
        const std::string name(element->field->object_name());
        const bool is_array = fld_max_occurrences(*element->field) > 1;
        return is_array ? name + "[" + std::to_string(fld_occurrence_of_element(*element)) + "]" : name;
    }

    // Where the cursor is after each of `count` presses of a key.
    Places visits(int key, int count) {
        Places places;
        while (std::ssize(places) < count) {
            press({key});
            places.push_back(cursor());
        }
        return places;
    }

    static std::string text(const char* name, int occurrence = 1) {
        char buffer[256] = "";
        sm_i_getfield(buffer, name, occurrence);
        return buffer;
    }

    // The selected occurrences, as "1 3 ".
    static std::string selection(const char* name) {
        std::string selected;
        for (int occurrence = 1; occurrence <= sm_n_num_occurs(name); ++occurrence) {
            if (sm_i_bitop(name, occurrence, BIT_TST, N_SELECTED) == 1) selected += std::to_string(occurrence) + " ";
        }
        return selected;
    }
};

}  // namespace kov::test
