#include "screen/dialogs/file_box.h"

#include <algorithm>
#include <map>
#include <optional>

#include <kov/dialogs.h>
#include <kov/kpl.h>
#include <kov/messages.h>

#include "fields/put.h"
#include "kpl/trace/trace_hook.h"
#include "kpl/variable.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/files.h"
#include "runtime/memory.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr size_t most_filters = 10;
constexpr size_t most_recent_directories = 20;
// As many characters as the window system's paths hold, its terminator aside.
constexpr size_t longest_name = 259;
constexpr int file_chosen = 1;

struct FileBoxMemory {
    FileBoxChecks checks;
    std::map<std::string, std::string> directory_by_filter;
    std::vector<std::string> recent;
};

FileBoxMemory& memory() { return immortal<FileBoxMemory>(); }

std::vector<std::string>& recent_directories() {
    std::vector<std::string>& recent = memory().recent;
    if (recent.empty()) {
        if (const std::optional<std::string> directory = rt_getcwd_alloc()) recent.push_back(*directory);
    }
    return recent;
}

// Every filter that is a plain name shares one entry.
std::string filter_key(const std::string& filter) { return has_wildcard(filter) ? filter : std::string(); }

void remember_directory(const std::string& directory, const std::string& filter) {
    auto& by_filter = memory().directory_by_filter;
    if (by_filter.contains(filter_key(filter)) || by_filter.size() < most_filters) {
        by_filter[filter_key(filter)] = directory;
    }

    std::vector<std::string>& recent = recent_directories();
    std::erase(recent, directory);
    recent.insert(recent.begin(), directory);
    if (recent.size() > most_recent_directories) recent.pop_back();
}

// Nothing after a message when the current directory is needed and cannot be read.
std::optional<std::string> start_directory(std::string_view given, const std::string& filter) {
    if (!given.empty()) return std::string(given);
    const auto& by_filter = memory().directory_by_filter;
    if (const auto kept = by_filter.find(filter_key(filter)); kept != by_filter.end()) return kept->second;
    if (!has_wildcard(filter)) return ".";

    const std::optional<std::string> directory = rt_getcwd_alloc();
    if (!directory) sm_femsg(SM_GETCWD, nullptr);
    return directory;
}

bool run_dialog(FileDialogRequest& request, int flags) {
    const ScopedValue no_trace(trace_hook, nullptr);
    if (!display_hook) return fbx_run_screen(request, flags);
    send_notice(PX_EV_MSGLINE_FORWARD_C02, flags, request);
    return true;
}

// A KPL variable counts also while the running call is suspended, as it is during a control function.
std::optional<reference_rec> find_target(std::string_view name) {
    const int was_in_kpl = sm_set_inkpl(1);
    kpl_var_rec* variable = kpl_find_variable(name);
    sm_set_inkpl(was_in_kpl);
    return variable ? ref_from_variable(*variable) : ref_resolve(name);
}

// What a box gave; no choice when it failed. It tells of its own failures; a name that the dialog could not give, or
// one longer than the caller takes, is `refused`, and left to the caller to tell of.
struct BoxAnswer {
    std::optional<FileBoxChoice> choice;
    bool refused = false;
};

BoxAnswer choose(std::string_view directory, std::string_view filter, std::string_view title, int flags,
                 size_t longest) {
    FileDialogRequest request{.filter = std::string(filter), .title = std::string(title)};
    const std::optional<std::string> start = start_directory(directory, request.filter);
    if (!start) return {};
    request.start_directory = *start;

    if (!run_dialog(request, flags)) return {};
    // A dialog that ended in an error is no cancel: it could not give the name typed, which was longer than it takes.
    // A name cut short would name another file.
    if (request.failed || request.file.size() > longest) return {.refused = true};
    if (!request.directory.empty()) remember_directory(request.directory, request.filter);
    return {FileBoxChoice{request.file, request.checked & (FB_BUTTON1 | FB_BUTTON2)}};
}

}  // namespace

const FileBoxChecks& scr_filebox_status_texts() { return memory().checks; }

std::optional<FileBoxChoice> fbx_choose(std::string_view directory, std::string_view filter, std::string_view title,
                                        int flags, size_t longest) {
    BoxAnswer answer = choose(directory, filter, title, flags, longest);
    if (answer.refused) sm_femsg(SM_NOFILE, nullptr);
    return std::move(answer.choice);
}

bool has_wildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

const std::vector<std::string>& fbx_recent_directories() { return recent_directories(); }

void fbx_forget() { memory() = {}; }

}  // namespace kov

using namespace kov;

void sm_filebox_checks(const char* first_label, const char* second_label, int exclusive) try {
    memory().checks = {{std::string(text_view(first_label)), std::string(text_view(second_label))}, exclusive != 0};
}
KOV_BOUNDARY_VOID

int sm_filebox(char* buffer, int size, const char* directory, const char* filter, const char* title, int flags) try {
    if (!buffer || size < 1) return -1;
    const std::optional<FileBoxChoice> choice =
        choose(text_view(directory), text_view(filter), text_view(title), flags, static_cast<size_t>(size - 1)).choice;
    if (!choice) return -1;
    copy_text({buffer, static_cast<size_t>(size)}, choice->name);
    return (choice->name.empty() ? 0 : file_chosen) | choice->checked;
}
KOV_BOUNDARY(-1)

int sm_jfilebox(const char* target, const char* directory, const char* filter, const char* title, int flags) try {
    const std::string name(text_view(target));
    if (!find_target(name)) return -1;

    const std::optional<FileBoxChoice> choice =
        choose(text_view(directory), text_view(filter), text_view(title), flags, longest_name).choice;
    if (!choice) return -1;
    if (choice->name.empty()) return choice->checked;

    const std::optional<reference_rec> reference = find_target(name);  // hooks have run meanwhile
    const bool written =
        reference && fld_ref_fits(*reference, choice->name) && fld_put_ref(*reference, choice->name) == 0;
    return written ? file_chosen | choice->checked : -1;
}
KOV_BOUNDARY(-1)
