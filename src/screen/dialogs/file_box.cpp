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
constexpr int longest_path = 260;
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

}  // namespace

const FileBoxChecks& scr_filebox_status_texts() { return memory().checks; }

std::optional<FileBoxChoice> fbx_choose(std::string_view directory, std::string_view filter, std::string_view title,
                                        int flags) {
    FileDialogRequest request{.filter = std::string(filter), .title = std::string(title)};
    const std::optional<std::string> start = start_directory(directory, request.filter);
    if (!start) return std::nullopt;
    request.start_directory = *start;

    if (!run_dialog(request, flags)) return std::nullopt;
    // A dialog that ended in an error is no cancel: the user asked for a file and is told that none came.
    if (request.failed) {
        sm_femsg(SM_NOFILE, nullptr);
        return std::nullopt;
    }
    if (!request.directory.empty()) remember_directory(request.directory, request.filter);
    return FileBoxChoice{request.file, request.checked & (FB_BUTTON1 | FB_BUTTON2)};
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
        fbx_choose(text_view(directory), text_view(filter), text_view(title), flags);
    if (!choice) return -1;
    // Refused, not cut short: a name cut short names another file.
    if (std::ssize(choice->name) >= size) {
        sm_femsg(SM_NOFILE, nullptr);
        return -1;
    }
    copy_text({buffer, static_cast<size_t>(size)}, choice->name);
    return (choice->name.empty() ? 0 : file_chosen) | choice->checked;
}
KOV_BOUNDARY(-1)

int sm_jfilebox(const char* target, const char* directory, const char* filter, const char* title, int flags) try {
    const std::string name(text_view(target));
    if (!find_target(name)) return -1;

    char path[longest_path];
    const int result = sm_filebox(path, longest_path, directory, filter, title, flags);
    if (result < 0 || !(result & file_chosen)) return result;

    const std::optional<reference_rec> reference = find_target(name);  // hooks have run meanwhile
    return reference && fld_put_ref(*reference, path) == 0 ? result : -1;
}
KOV_BOUNDARY(-1)
