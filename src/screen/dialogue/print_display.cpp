#include "screen/dialogue/print_display.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <kov/dialogs.h>
#include <kov/messages.h>

#include "runtime/boundary.h"
#include "runtime/files.h"
#include "runtime/memory.h"
#include "runtime/non_copyable.h"
#include "runtime/platform_hook.h"
#include "runtime/text.h"
#include "screen/display/display.h"

namespace kov {
namespace {

std::string framed_display_text() {
    const std::string frame = std::string(display_state.columns, '-') + '\n';
    std::string text = frame;
    for (int line = 0; line < display_state.usable_lines; ++line) {
        text.append(trim_trailing(scr_display_line_text(line))) += '\n';
    }
    return text + frame;
}

bool write_text_file(const std::string& path, const std::string& text) {
    File file = rt_fopen(path, OpenMode::write_text);
    return file && std::fwrite(text.data(), 1, text.size(), file.get()) == text.size() &&
           rt_fclose(std::move(file)) == 0;
}

// The displays handed to the print command, or named to the user where none is set up. A command's answer does not
// say that it has read the file (it may only have queued it, or started another program to print it), so each stays
// while the program runs, and goes as it ends.
class HandedToPrint : NonCopyable {
public:
    static void add(std::string path) {
        static HandedToPrint& handed = []() -> HandedToPrint& {
            // Called by the C run-time as the program ends, where no exception may leave it and nothing is left to
            // tell one.
            std::atexit([] { rt_boundary<OnFailure::quiet>([] { immortal<HandedToPrint>().remove_all(); }); });
            return immortal<HandedToPrint>();
        }();
        handed.paths_.push_back(std::move(path));
    }

private:
    void remove_all() {
        for (const std::string& path : paths_) remove_file(path);
        paths_.clear();
    }

    std::vector<std::string> paths_;
};

}  // namespace

void scr_print_display() {
    const std::optional<std::string> path = create_temporary_file();
    if (path && write_text_file(*path, framed_display_text())) {
        // Without a command the message names the file, for the user to print it; only a command that could not start
        // leaves it to nobody.
        if (rt_local_print(*path)) {
            HandedToPrint::add(*path);
        } else {
            remove_file(*path);
        }
        return;
    }
    if (path) remove_file(*path);
    sm_femsg(SM_PRINT_FILE, nullptr);
}

}  // namespace kov
