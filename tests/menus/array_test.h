#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include <kov/fields.h>
#include <kov/keys.h>
#include <kov/screens.h>
#include <kov/scroll.h>

#include "menus/arrays/scroll_rec.h"
#include "objects/screen.h"
#include "runtime/text.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {

using Texts = std::vector<std::string>;

// The source of a scrolling array in the top lines; `more` holds further keys.
inline std::string array_source(const std::string& name, int column, const std::string& more = "", int rows = 5) {
    const std::string maximum =
        more.find("max_occurrences") == std::string::npos ? "max_occurrences = 'unlimited'\n" : "";
    return "[[field]]\nname = '" + name + "'\nline = 1\ncolumn = " + std::to_string(column) +
           "\nelements = " + std::to_string(rows) + "\n" +
           (more.find("length") == std::string::npos ? "length = 8\n" : "") + maximum + more + "\n";
}

inline std::string synchronised_source(const std::string& more = "") {
    return array_source("a", 1, more) + array_source("b", 11) + array_source("c", 21) +
           "[[sync]]\nmembers = ['a', 'b', 'c']\n";
}

// Gives the occurrences the texts name1, name2 and so on.
inline void fill(const std::string& name, int count) {
    for (int row = 1; row <= count; ++row) sm_i_putfield(name.c_str(), row, (name + std::to_string(row)).c_str());
}

inline void put_all(const char* name, const Texts& texts) {
    int row = 0;
    for (const std::string& text : texts) sm_i_putfield(name, ++row, text.c_str());
}

inline Texts all_texts(const char* name) {
    Texts texts;
    for (int row = 1; row <= sm_n_num_occurs(name); ++row) texts.emplace_back(sm_i_fptr(name, row));
    return texts;
}

inline Texts shown_texts(const char* name) {
    Texts texts;
    for (const element_rec& element : field_named(name).elements) texts.emplace_back(trim_trailing(element.data));
    return texts;
}

inline scroll_rec& scroll_of(const char* name) { return *field_named(name).scroll; }

}  // namespace kov::test
