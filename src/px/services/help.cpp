#include "px/services/help.h"

#include <algorithm>
#include <utility>

#include <kov/presentation.h>
#include <kov/status_line.h>

#include "kpl/functions/registry.h"
#include "px/setup.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"
#include "runtime/setup/setup.h"
#include "runtime/text.h"
#include "screen/messages/status_line.h"

namespace kov {
namespace {

constexpr std::string_view default_topic = "edBasics";
constexpr std::string_view documentation_book = "kovl5";
constexpr std::string_view books_folder = "books";
constexpr std::string_view path_separators = "\\/:";
constexpr std::size_t longest_book = 31;
constexpr std::size_t longest_blank_topic = 3;

struct HelpPlace {
    std::string book;
    std::string directory;
};

// What the help mode sets aside.
struct SavedHelp {
    HelpFunction function = nullptr;  // the window system's, while it is installed
    HelpPlace place;
    std::optional<installed_function_rec> hook;
    int busy_cursor = delay_cursor_automatic;
};

HelpPlace& place() { return immortal<HelpPlace>(); }
SavedHelp& saved() { return immortal<SavedHelp>(); }

std::string_view without_separator(std::string_view path) {
    if (!path.empty() && path_separators.find(path.back()) != std::string_view::npos) path.remove_suffix(1);
    return path;
}

void begin_help_mode() {
    saved() = {.place = place(), .busy_cursor = sm_delay_cursor(delay_cursor_on)};
    if (const installed_function_rec* hook = single_hook(HookKind::help)) saved().hook = *hook;
    if (px_send(PX_OP_HELP_HOOK_ROW, 0, saved().function) != 0) {
        px_help_set_directory(px_globals().options.help_directory);
        px_help_set_default_book(documentation_book);
        install_single_hook(HookKind::help, hook_row(nullptr, saved().function));
        saved().function(help_quit_topic.data());
    }
    px_send(PX_OP_HELP_MODE, true);
}

void end_help_mode() {
    px_send(PX_OP_HELP_MODE, false);
    if (const HelpFunction function = std::exchange(saved().function, nullptr)) {
        place() = saved().place;
        function(help_quit_topic.data());
    }
    if (saved().hook) {
        install_single_hook(HookKind::help, *saved().hook);
    } else {
        remove_single_hook(HookKind::help);
    }
    sm_delay_cursor(saved().busy_cursor);
}

HelpRequest request_for(std::string_view topic) {
    HelpRequest request{place().directory, place().book};
    if (topic.size() <= longest_blank_topic && trim(topic).empty()) topic = default_topic;
    if (topic.starts_with('@')) topic.remove_prefix(1);
    if (const std::size_t mark = topic.find('!'); mark != std::string_view::npos) {
        const std::string_view book = topic.substr(0, std::min(mark, longest_book));
        if (!book.empty() && book != "rw" && book != "web") request.book = book;
        topic = mark + 1 == topic.size() ? default_topic : topic.substr(mark + 1);
    }
    request.topic = topic;
    return request;
}

}  // namespace

const std::string& px_help_default_book() { return place().book; }
void px_help_set_default_book(std::string_view book) { place().book = book; }

void px_help_set_directory(std::string_view directory) {
    directory = without_separator(directory);
    if (directory.ends_with(books_folder)) {
        const std::string_view parent = directory.substr(0, directory.size() - books_folder.size());
        if (without_separator(parent) != parent) directory = without_separator(parent);
    }
    place().directory = replace_all(replace_all(directory, "$ZAVOZI", cfg_zavozi()), "\\", "/");
}

void px_help_mode(bool on) { on ? begin_help_mode() : end_help_mode(); }

}  // namespace kov

int sm_doc_help_hook(const char* topic) try {
    return topic && kov::px_get_dispatch() ? kov::px_send(kov::PX_OP_HELP, 0, kov::request_for(topic)) : 0;
}
KOV_BOUNDARY(-1)
