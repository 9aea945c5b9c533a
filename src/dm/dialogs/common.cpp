#include "dm/dialogs/common.h"

#include <kov/properties.h>
#include <kov/screens.h>

#include "fields/local_data_blocks.h"
#include "fields/reference.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "screen/dialogs/file_box.h"

namespace kov {
namespace {

constexpr int dialog_line = 2;
constexpr int dialog_column = 21;
// The most characters of a chosen file's name, as the window system's paths hold them.
constexpr size_t longest_path = 259;

}  // namespace

int dm_open_dialog(const char* screen) {
    const ScopedValue unlinked(ldb_link_switch, true);
    return sm_r_window(screen, dialog_line, dialog_column);
}

std::string dm_field_text(const char* field, int occurrence) {
    const auto reference = ref_resolve(field, 0, occurrence);
    return reference ? ref_get_text(*reference) : std::string();
}

void dm_set_field_property(const char* field, int property, int value, int occurrence) {
    sm_prop_set_x_int(sm_prop_id(field), occurrence, property, value);
}

void dm_set_choices(const char* field, const std::vector<std::string>& choices) {
    const int id = sm_prop_id(field);
    sm_prop_set_str(id, PR_DROP_DOWN_DATA, "");
    int index = 0;
    for (const std::string& choice : choices) sm_prop_set_m_str(id, PR_DROP_DOWN_DATA, ++index, choice.c_str());
}

std::optional<std::string> dm_choose_file(const char* directory, const char* filter, const char* title, int flags) {
    std::optional<FileBoxChoice> chosen =
        fbx_choose(text_view(directory), text_view(filter), text_view(title), flags, longest_path);
    if (!chosen || chosen->name.empty()) return std::nullopt;
    return std::move(chosen->name);
}

std::string dm_propose_connection_name(std::string_view engine) {
    for (int number = 0;; ++number) {
        std::string name = format_text("dm_%.3s%d_conn", engine, number);
        if (!dm_is_connection(name.c_str())) return name;
    }
}

std::string dm_quoted(std::string_view text) {
    return '\'' + replace_all(replace_all(text, "\\", "\\\\"), "'", "\\'") + '\'';
}

}  // namespace kov
