// The file box on the character display. It browses by changing the current directory, and changes back at its end.
#include <algorithm>
#include <map>

#include <kov/cursor.h>
#include <kov/dialogs.h>
#include <kov/events.h>
#include <kov/fields.h>
#include <kov/file_operations.h>
#include <kov/properties.h>
#include <kov/status_line.h>
#include <kov/system.h>

#include "fields/scanning.h"
#include "kpl/functions/rows.h"
#include "kpl/trace/trace_hook.h"
#include "menus/choices/option_menu.h"
#include "objects/ids.h"
#include "objects/options.h"
#include "runtime/display_hook.h"
#include "runtime/file_name.h"
#include "runtime/files.h"
#include "runtime/messages.h"
#include "runtime/text.h"
#include "screen/dialogs/dialog_window.h"
#include "screen/dialogs/file_box.h"
#include "screen/dialogue/dialogue_loop.h"
#include "screen/input/input_state.h"
#include "screen/keys/key_options.h"
#include "screen/windows/screen_paths.h"

namespace kov {
namespace {

constexpr std::string_view box_screen = "kmfilebx";
constexpr const char* directory_field = "directory";
constexpr const char* name_field = "wild";
constexpr const char* directory_list = "dirlist";
constexpr const char* directory_group = "dirlistgrp";
constexpr const char* file_list = "filelist";
constexpr const char* file_group = "filelistgrp";

struct CheckBox {
    const char* field;
    int flag;
};
constexpr CheckBox check_boxes[] = {{"status1", FB_BUTTON1}, {"status2", FB_BUTTON2}};

constexpr int mode_mask = 0x3;
constexpr int scroll_indicators_only = 3;  // for IND_OPTIONS
constexpr int refuse_field = -1;

// A directory too long for the field to hold is shown by its end, behind this mark, which stands for the rest.
constexpr std::string_view hidden_start = "...";

// A directory as the field shows it: whole where it fits, else shortened. The last `tail` characters of a shortened
// text are the directory's own end; what stands before them, its head, is the mark, or, where another directory ends
// alike, the mark, the piece that tells the two apart and a second mark.
struct ShownDirectory {
    std::string whole;
    std::string shown;
    size_t tail = 0;

    // Empty where no part of the directory is hidden behind a mark.
    std::string_view head() const { return std::string_view(shown).substr(0, shown.size() - tail); }
    // The directory named by a text that keeps the head and edits the end.
    std::string edited(std::string_view text) const {
        return whole.substr(0, whole.size() - tail) + std::string(text.substr(head().size()));
    }
};

// What the screen's functions share.
struct Browser {
    int mode = FB_OPEN;
    std::string home;  // the directory to go back to
    std::string pattern;
    ShownDirectory current;
    size_t field_holds = 0;
    size_t field_shows = 0;
    std::vector<ShownDirectory> shortened_choices;
};
Browser* browser = nullptr;

std::string text_of(const char* field) { return std::string(text_view(sm_n_fptr(field))); }

void put_validated(const char* field, const std::string& text) {
    sm_n_putfield(field, text.c_str());
    sm_n_bitop(field, BIT_SET, N_VALIDED);
}

bool cursor_is_in(const char* field) {
    const element_rec* element = current_screen->current_element;
    return element && element->field->object_name() == field;
}

std::string current_entry(const char* list) { return std::string(text_view(sm_i_fptr(list, sm_occur_no()))); }

std::string fold_case(std::string_view name) { return rt_case_sensitive_names ? std::string(name) : to_lower(name); }

// The text from its first separator on, where one stands before its last character.
std::string_view from_separator(std::string_view text) {
    const size_t separator = text.find_first_of("\\/");
    return separator != std::string_view::npos && separator + 1 < text.size() ? text.substr(separator) : text;
}

size_t shared_end(std::string_view one, std::string_view other) {
    size_t shared = 0;
    while (shared < one.size() && shared < other.size() &&
           one[one.size() - 1 - shared] == other[other.size() - 1 - shared])
        ++shared;
    return shared;
}

// What a choice of the directory field holds, which may be less than the field: a directory longer than that is shown
// shortened at least among the choices.
size_t choice_room() { return std::min(browser->field_holds, max_item_data - 1); }

// As much of the end as `columns` show behind the mark, from a separator on where there is one.
ShownDirectory by_its_end(const std::string& whole, size_t columns) {
    const std::string_view end =
        from_separator(std::string_view(whole).substr(whole.size() + hidden_start.size() - columns));
    return {whole, std::string(hidden_start).append(end), end.size()};
}

// The directory as its end and, before that, the piece where it differs from those `alike` (the last characters up to
// the one that tells them apart, or its start where it is the end of another), each behind a mark. Where the
// difference is near enough to the end, the end alone shows it.
ShownDirectory told_apart(const std::string& whole, size_t columns, const std::vector<std::string_view>& alike) {
    size_t same_end = 0;
    for (const std::string_view other : alike) same_end = std::max(same_end, shared_end(whole, other));
    const size_t end_room = columns - hidden_start.size();
    if (same_end < end_room)
        return {whole, std::string(hidden_start).append(whole.substr(whole.size() - end_room)), end_room};

    const size_t piece_room = (end_room - hidden_start.size()) / 2;
    const std::string_view end =
        from_separator(std::string_view(whole).substr(whole.size() - (end_room - hidden_start.size() - piece_room)));
    const size_t piece_end = same_end < whole.size() ? whole.size() - same_end : piece_room;
    std::string shown;
    if (piece_end > piece_room) {
        shown.append(hidden_start)
            .append(from_separator(std::string_view(whole).substr(piece_end - piece_room, piece_room)));
    } else {
        shown = whole.substr(0, piece_end);
    }
    shown.append(hidden_start).append(end);
    return {whole, std::move(shown), end.size()};
}

// Shortened by its end as `columns` show it, and told apart from those `beside` it whose ends read alike. A room too
// narrow for two marks shows a character less of the end where it reads as another's, which at least reads as none of
// theirs.
ShownDirectory told_from_alike(const std::string& whole, size_t room, size_t columns,
                               const std::vector<std::string>& beside) {
    const ShownDirectory shown = by_its_end(whole, columns);
    std::vector<std::string_view> alike;
    for (const std::string& other : beside) {
        if (other != whole && other.size() > choice_room() && by_its_end(other, columns).shown == shown.shown)
            alike.push_back(other);
    }
    if (alike.empty()) return shown;
    constexpr size_t two_marks_and_a_piece = 2 * hidden_start.size() + 2;
    if (room >= two_marks_and_a_piece) return told_apart(whole, std::max(columns, two_marks_and_a_piece), alike);
    const size_t less = shown.tail - 1;
    return {whole, std::string(hidden_start).append(whole.substr(whole.size() - less)), less};
}

// `shown`, or where it reads as one of the texts `taken`, which name other directories, the first form that reads as
// none of them: its plain end as `columns` show it, then less and less of that end. The piece that tells a directory
// from the one sharing most of its end can read as a third's piece, where that third is told from them at another
// level.
ShownDirectory reading_as_none_of(ShownDirectory shown, size_t columns, const std::vector<std::string>& taken) {
    const auto is_taken = [&] { return std::ranges::find(taken, shown.shown) != taken.end(); };
    if (!is_taken()) return shown;
    shown = by_its_end(shown.whole, columns);
    while (is_taken() && shown.tail > 1) {
        --shown.tail;
        shown.shown = std::string(hidden_start).append(shown.whole, shown.whole.size() - shown.tail);
    }
    return shown;
}

// The whole directory when it fits in `room`; else shortened, told apart from those `beside` it whose ends read alike,
// and read as none of the texts `taken`. A room too narrow for the mark holds the directory's last characters.
ShownDirectory shown_directory(const std::string& whole, size_t room, const std::vector<std::string>& beside,
                               const std::vector<std::string>& taken) {
    if (whole.size() <= room) return {whole, whole, whole.size()};
    if (room <= hidden_start.size()) return {whole, whole.substr(whole.size() - room), room};
    const size_t columns = std::min(std::max(browser->field_shows, hidden_start.size() + 1), room);
    return reading_as_none_of(told_from_alike(whole, room, columns, beside), columns, taken);
}

// The texts of the shortened choices that name another directory than `whole`.
std::vector<std::string> choices_of_others(const std::string& whole) {
    std::vector<std::string> texts;
    for (const ShownDirectory& choice : browser->shortened_choices) {
        if (choice.whole != whole) texts.push_back(choice.shown);
    }
    return texts;
}

size_t shared_start(std::string_view one, std::string_view other) {
    return static_cast<size_t>(std::ranges::mismatch(one, other).in1 - one.begin());
}

// The directory that the field names, shown, chosen or typed, with the start of a directory shown in short put back.
// A text that is none of those shown but keeps the head of a shortened one is an edit of the one it shares the
// longest start with, the current directory's before a choice's.
std::string named_directory() {
    const std::string text = text_of(directory_field);
    if (text == browser->current.shown) return browser->current.whole;
    for (const ShownDirectory& choice : browser->shortened_choices) {
        if (text == choice.shown) return choice.whole;
    }
    const ShownDirectory* edited = nullptr;
    size_t longest = 0;
    const auto consider = [&](const ShownDirectory& candidate) {
        const std::string_view head = candidate.head();
        if (head.empty() || !text.starts_with(head)) return;
        if (const size_t shared = shared_start(text, candidate.shown); shared > longest) {
            edited = &candidate;
            longest = shared;
        }
    };
    consider(browser->current);
    for (const ShownDirectory& choice : browser->shortened_choices) consider(choice);
    return edited ? edited->edited(text) : text;
}

bool change_directory(const std::string& directory) {
    if (sm_chdir(directory.c_str()) == 0) return true;
    sm_femsg(SM_CHDIR, directory.c_str());
    return false;
}

bool enter_directory(const std::string& directory) {
    if (!change_directory(directory)) return false;
    const std::optional<std::string> reached = rt_getcwd_alloc();
    if (reached) {
        browser->current =
            shown_directory(*reached, browser->field_holds, fbx_recent_directories(), choices_of_others(*reached));
        put_validated(directory_field, browser->current.shown);
    } else {
        sm_femsg(SM_GETCWD, nullptr);
    }
    return reached.has_value();
}

void put_list(const char* list, const std::vector<std::string>& names) {
    sm_n_clear_array(list);
    int occurrence = 0;
    for (const std::string& name : names) sm_i_putfield(list, ++occurrence, name.c_str());
}

void fill_lists() {
    sm_d_msg_line(sm_msg_get(SM_GETFILES), WHITE);
    sm_m_flush();
    const std::optional<std::vector<DirectoryEntry>> listing = read_directory(".");
    std::vector<DirectoryEntry> entries = listing.value_or(std::vector<DirectoryEntry>());
    std::ranges::sort(entries,
                      [](const auto& one, const auto& other) { return rt_name_compare(one.name, other.name) < 0; });

    std::vector<std::string> directories{".."};
    std::vector<std::string> files;
    for (const auto& [name, is_directory] : entries) {
        if (is_directory) {
            if (name != "." && name != "..") directories.push_back(name);
        } else if (browser->pattern.empty() || val_wildcard_match(fold_case(name), browser->pattern)) {
            files.push_back(name);
        }
    }
    put_list(directory_list, directories);
    put_list(file_list, files);
    sm_select(directory_group, 1);
    put_validated(name_field, browser->pattern);
    sm_d_msg_line("", WHITE);
    if (!listing) sm_femsg(SM_OPENDIR, browser->current.whole.c_str());
}

// Takes "directory/pattern", of which either part may be missing.
bool apply_pattern(const std::string& text) {
    const std::string directory(directory_part(text));
    if (!directory.empty() && !enter_directory(directory)) return false;
    const std::string_view name = base_name(text);
    if (name.empty() || has_wildcard(name)) browser->pattern = name.empty() ? "*" : fold_case(name);
    fill_lists();
    // A plain name is kept as it was typed: it is the answer, not a pattern.
    if (!name.empty() && !has_wildcard(name)) put_validated(name_field, std::string(name));
    return true;
}

void take_current_file() {
    const std::string name = current_entry(file_list);
    if (name.empty()) return;
    if (sm_isselected(file_group, sm_occur_no()) != 1) sm_select(file_group, sm_occur_no());
    if (browser->mode != FB_NEW) put_validated(name_field, name);
}

bool is_fresh_input(int flags) { return (flags & (MDT | VALIDED)) == MDT; }

int fbx_wild(int /*field*/, const char* /*text*/, int /*occurrence*/, int flags) {
    return !is_fresh_input(flags) || apply_pattern(text_of(name_field)) ? 0 : refuse_field;
}

int fbx_directory(int /*field*/, const char* /*text*/, int /*occurrence*/, int flags) {
    if (!is_fresh_input(flags)) return 0;
    if (!enter_directory(named_directory())) return refuse_field;
    fill_lists();
    return 0;
}

int fbx_filelist(int /*field*/, const char* /*text*/, int /*occurrence*/, int flags) {
    if ((flags & (K_ENTRY | K_EXIT)) && inp_last_key == MOUS) return 0;
    if (sm_n_intval(file_group) == 0) {
        put_validated(name_field, browser->pattern);
    } else if (cursor_is_in(file_list)) {
        take_current_file();
    }
    return 0;
}

int fbx_file_grp(const char* group, int /*flags*/) {
    const int selected = sm_n_intval(group);
    if (inp_last_key != MOUS && selected > 0) sm_i_gofield(group, selected);
    return 0;
}

int fbx_mdbl() {
    sm_ungetkey(NL);
    return 0;
}

int fbx_reset(const char* /*screen*/, int /*flags*/) {
    if (rt_getcwd_alloc() != browser->home) change_directory(browser->home);
    return 0;
}

// Puts the dialog's functions in the place of the application's for the length of a scope.
class [[nodiscard]] DialogFunctions {
public:
    DialogFunctions() {
        replace(HookKind::screen, {hook_row("fbx_reset", fbx_reset)});
        replace(HookKind::group, {hook_row("fbx_file_grp", fbx_file_grp)});
        replace(HookKind::field, {hook_row("fbx_wild", fbx_wild), hook_row("fbx_directory", fbx_directory),
                                  hook_row("fbx_filelist", fbx_filelist)});
        replace(HookKind::prototyped, {KPL_FUNCTION(fbx_mdbl, "()")});
    }
    DialogFunctions(const DialogFunctions&) = delete;
    DialogFunctions& operator=(const DialogFunctions&) = delete;
    ~DialogFunctions() {
        for (const auto& [kind, rows] : saved_) replace_functions(kind, rows);
    }

private:
    void replace(HookKind kind, const std::vector<installed_function_rec>& rows) {
        const std::span<const installed_function_rec> installed = installed_functions(kind);
        saved_[kind].assign(installed.begin(), installed.end());
        replace_functions(kind, rows);
    }

    std::map<HookKind, std::vector<installed_function_rec>> saved_;
};

void set_up_check_boxes(const DialogWindow& window, int flags) {
    const FileBoxChecks& checks = scr_filebox_status_texts();
    for (size_t index = 0; index < std::size(check_boxes); ++index) {
        field_rec* field = window.field(check_boxes[index].field);
        if (!field) continue;
        if (!(flags & check_boxes[index].flag) || checks.labels[index].empty()) {
            sm_prop_set_int(obj_id_of(*field), PR_HIDDEN, 1);
            continue;
        }
        sm_bitop(field->number(), BIT_CLR, N_TPROTECT);
        dialog_set_caption(*field, Caption(checks.labels[index]));
        if (checks.exclusive && field->group) field->group->flags = {GroupFlag::single_choice, GroupFlag::no_default};
    }
}

int checked_boxes() {
    int checked = 0;
    for (const auto& [field, flag] : check_boxes) {
        if (sm_isselected(field, 1) == 1) checked |= flag;
    }
    return checked;
}

// The recent directories as the field's choices, each shown whole where a choice holds it, else told apart from the
// others that end alike.
std::vector<std::string> recent_choices() {
    const std::vector<std::string>& recent = fbx_recent_directories();
    std::vector<std::string> choices;
    for (const std::string& directory : recent) {
        ShownDirectory shown = shown_directory(directory, choice_room(), recent, choices);
        if (std::ranges::find(choices, shown.shown) != choices.end()) continue;
        choices.push_back(shown.shown);
        if (shown.shown != directory) browser->shortened_choices.push_back(std::move(shown));
    }
    return choices;
}

bool set_up_screen(const DialogWindow& window, const FileDialogRequest& request, int flags) {
    field_rec* directory = window.field(directory_field);
    if (!directory || !window.field(name_field) || !window.field(directory_list) || !window.field(file_list))
        return false;

    scr_item_set_text(window.screen()->items, ItemCode::title,
                      std::string_view(request.title).substr(0, max_item_data - 1));
    set_up_check_boxes(window, flags);
    browser->field_holds = static_cast<size_t>(directory->data_length());
    browser->field_shows = directory->length;
    directory->items.set_texts(ItemCode::choice, recent_choices());
    menu_opt_free_list(*directory, false);

    if (!enter_directory(request.start_directory)) enter_directory(".");
    if (!apply_pattern(request.filter)) apply_pattern("");
    sm_n_gofield(name_field);
    return true;
}

// Carries out what was typed and not yet validated. False when the dialog goes on.
bool settle_typed_texts() {
    if (sm_n_bitop(directory_field, BIT_TST, N_VALIDED) == 0) {
        if (enter_directory(named_directory())) fill_lists();
        return false;
    }
    const std::string name = text_of(name_field);
    if (!has_wildcard(name)) return true;
    apply_pattern(name);
    sm_n_gofield(name_field);
    return false;
}

// True when the dialog is over.
bool accept(FileDialogRequest& request) {
    if (cursor_is_in(directory_list)) {
        const std::string subdirectory = current_entry(directory_list);
        if (!subdirectory.empty() && enter_directory(subdirectory)) fill_lists();
        sm_i_gofield(directory_list, 1);
        return false;
    }
    if (cursor_is_in(file_list)) take_current_file();
    if (!settle_typed_texts()) return false;

    const std::string name = text_of(name_field);
    if (name.empty()) return true;
    const std::string path = absolute_path(name);
    if (browser->mode == FB_OPEN && !sm_file_exists(path.c_str())) {
        sm_femsg(SM_NOFILE, nullptr);
        return false;
    }
    request.file = path;
    request.directory = rt_getcwd_alloc().value_or("");
    request.checked = checked_boxes();
    return true;
}

void run_key_loop(FileDialogRequest& request) {
    for (;;) {
        const int key = sm_input(IN_AUTO | IN_FORM_GONE);
        if (key == CLWIN || key == CLAPP || key == EXIT || key == ABORT || key == FORM_GONE) return;
        if (key == close_application_key) return;
        if ((key == NL || key == XMIT) && accept(request)) return;
        if (key == JCTL) app_run_key_ctrl_nested(key);
    }
}

bool browse(FileDialogRequest& request, int flags) {
    const DefaultKeyOptions default_keys;
    sm_keyoption(NL, KEY_ROUTING, RETURN);
    const ScopedValue no_tools(tool_modes, {});
    const ScopedValue indicators(options[IND_OPTIONS], scroll_indicators_only);
    const DialogFunctions functions;

    const DialogWindow window(box_screen, std::nullopt);
    if (!window.screen() || !set_up_screen(window, request, flags)) return false;
    run_key_loop(request);
    return true;
}

}  // namespace

bool fbx_run_screen(FileDialogRequest& request, int flags) {
    const std::optional<std::string> home = rt_getcwd_alloc();
    if (!home) {
        sm_femsg(SM_GETCWD, nullptr);
        return false;
    }
    Browser own{.mode = flags & mode_mask, .home = *home, .pattern = "*"};
    const ScopedValue running(browser, &own);

    const bool ran = browse(request, flags);
    fbx_reset(nullptr, K_EXIT);  // an internal window runs no screen function
    if (!request.file.empty()) path_strip_cwd(request.file);
    return ran;
}

}  // namespace kov
