#include "rw/kpl_functions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>

#include <kov/fields.h>
#include <kov/properties.h>

#include "kpl/functions/rows.h"
#include "objects/names.h"
#include "objects/screen.h"
#include "rw/errors/errors.h"

namespace kov {
namespace {

// The wizard's names live in one buffer, as callers expect.
std::array<char, 32> wizard_name{};

bool exists(std::string_view name) { return current_screen && obj_find_by_name(*current_screen, name); }

// `name` in the wizard's buffer, cut to what it holds.
const char* kept(std::string_view name) {
    const size_t length = std::min(name.size(), wizard_name.size() - 1);
    std::memcpy(wizard_name.data(), name.data(), length);
    wizard_name[length] = '\0';
    return wizard_name.data();
}

const char* wizard(const char* prefix, const char* first_text, const char* second_text) {
    const std::string_view first = first_text ? first_text : "";
    const std::string_view second = second_text ? second_text : "";
    std::string name = prefix;
    name += first.substr(0, second.empty() ? 29 : 14);
    if (std::strcmp(prefix, "L") == 0 && name.size() > 1) {
        name[1] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[1])));
    }
    if (!second.empty()) {
        if (first.size() > 14) name.replace(name.size() - 3, 3, first.substr(first.size() - 3));
        name += '_';
        name += second.substr(0, 14);
        if (second.size() > 14) name.replace(name.size() - 3, 3, second.substr(second.size() - 3));
    }
    const char* const answer = kept(name);
    return exists(answer) ? answer : nullptr;
}

// The arrays that scroll with a field, the field itself included.
std::vector<std::string> members_of(const field_rec& field) {
    for (const auto& group : field.owner->sync_groups) {
        for (const field_rec* member : group->members) {
            if (member != &field) continue;
            std::vector<std::string> names;
            for (const field_rec* each : group->members) names.emplace_back(each->object_name());
            return names;
        }
    }
    return {std::string(field.object_name())};
}

std::string occurrence_text(const std::string& name, int occurrence) {
    const char* text = sm_i_fptr(name.c_str(), occurrence);
    return text ? text : "";
}

int fetch_offset = 0;

}  // namespace

void rw_install_kpl_functions() {
    install_kpl_functions({
        KPL_FUNCTION(wz_sort_labels, "(s)"),
        KPL_FUNCTION(wz_fetch_labels, "(s)"),
        KPL_FUNCTION(wz_widget_field, "(s)"),
        KPL_FUNCTION(wz_widget_label, "(s)"),
        KPL_FUNCTION(wz_widget_history, "(s,s)"),
        KPL_FUNCTION(wz_widget_graph, "(s)"),
        KPL_FUNCTION(wz_widget_index, "(s)"),
        KPL_FUNCTION(wz_widget_tv, "(s)"),
        KPL_FUNCTION(wz_widget_total, "(s,s)"),
        KPL_FUNCTION(sm_rw_runreport, "(s)"),
        KPL_FUNCTION(sm_rw_play_metafile, "(s)"),
        KPL_FUNCTION(sm_rw_error_message, "()"),
    });
}

}  // namespace kov

using namespace kov;

const char* wz_widget_field(const char* name) { return name && exists(name) ? kept(name) : nullptr; }
const char* wz_widget_label(const char* name) { return wizard("L", name, nullptr); }
const char* wz_widget_index(const char* name) { return wizard("I", name, nullptr); }
const char* wz_widget_tv(const char* name) { return wizard("V", name, nullptr); }
const char* wz_widget_history(const char* first, const char* second) {
    const bool both = first && *first && second && *second;
    return wizard(both ? "T" : "H", first, second);
}
const char* wz_widget_total(const char* first, const char* second) { return wizard("T", first, second); }
// The wizard's graph has one name, whatever the text it is asked with.
const char* wz_widget_graph(const char*) {
    constexpr std::string_view graph = "proto_chart";
    return exists(graph) ? kept(graph) : nullptr;
}

int wz_sort_labels(const char* name) {
    field_rec* field = current_screen && name ? fld_find_record_by_name(*current_screen, name) : nullptr;
    if (!field) return 0;
    const int id = sm_prop_id(name);
    const int rows = sm_prop_get_int(id, PR_ARRAY_SIZE);
    const int total = sm_prop_get_int(id, PR_MAX_OCCURRENCES);
    if (rows <= 0 || total <= 0) return 0;
    const int columns = total / rows;
    const std::vector<std::string> members = members_of(*field);
    for (int i = 0; i < columns * rows; ++i) {
        int j = i;
        do {
            j = j / rows + columns * (j % rows);
        } while (j < i);
        if (i == j) continue;
        for (const std::string& member : members) {
            const std::string a = occurrence_text(member, i + 1);
            const std::string b = occurrence_text(member, j + 1);
            sm_i_putfield(member.c_str(), i + 1, b.c_str());
            sm_i_putfield(member.c_str(), j + 1, a.c_str());
        }
    }
    return 0;
}

int wz_fetch_labels(const char* name) {
    field_rec* field = current_screen && name ? fld_find_record_by_name(*current_screen, name) : nullptr;
    if (!field) {
        fetch_offset = 0;
        return -1;
    }
    const int id = sm_prop_id(name);
    const int count = sm_prop_get_int(id, PR_ARRAY_SIZE);
    const int maximum = sm_prop_get_int(id, PR_MAX_OCCURRENCES);
    if (fetch_offset > 0) {
        for (const std::string& member : members_of(*field)) {
            for (int occurrence = 1; occurrence <= count; ++occurrence) {
                const int from = fetch_offset + occurrence;
                const std::string text = from <= maximum ? occurrence_text(member, from) : std::string();
                sm_i_putfield(member.c_str(), occurrence, text.c_str());
            }
        }
    }
    fetch_offset += count;
    if (fetch_offset > maximum) {
        fetch_offset = 0;
        return 3;
    }
    return 0;
}
