// Whatever opens is painted and saved again, and the window stack must end as it began.
#include <cstdlib>
#include <iterator>

#include <kov/screens.h>
#include <kov/status_line.h>

#include "runtime/bytes.h"
#include "runtime/memory.h"
#include "runtime/qz/blocks.h"
#include "screen/file/every_block.h"
#include "screen/file/screen_writer.h"
#include "screen/windows/window_open.h"
#include "screen/windows/window_stack.h"
#include "support/screens.h"
#include "support/session.h"

namespace {

using namespace kov;

// The input is the blocks of a file of one of these versions or, without a version, changes to a sound file.
constexpr int versions[] = {0, qz_current_version, 1700, 1536, 1280};

std::string changed_file(ByteReader changes) {
    static const std::string sound = test::compile_screen(test::every_block_screen);
    std::string file = sound;
    while (!changes.at_end()) {
        const size_t offset = changes.u16() % file.size();
        file[offset] = static_cast<char>(changes.u8());
    }
    return file;
}

std::string file_of(ByteReader input) {
    const int version = versions[input.u8() % std::size(versions)];
    if (version == 0) return changed_file(input);

    const Stream file = qz_mem_create();
    qz_write_ident(*file, {.version = version});
    qz_write(*file, input.rest());
    qz_write_end_block(*file);
    return qz_contents(*file).value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static test::Session& session = immortal<test::Session>();
    static const screen_rec* const base = &test::open_form("lines = 1");

    // As an internal window it runs none of the code that the bytes may name.
    scr_internal_open = true;
    if (win_open_image(file_of(ByteReader({reinterpret_cast<const char*>(data), size})), "fuzzed", {0, 0}) == 0) {
        sm_flush();
        scr_write_screen_file(*current_screen, *qz_mem_create());
        sm_close_window();
    }
    if (stack_top != base) std::abort();
    session.messages.clear();
    // A question about a newer version is answered by the missing key; those misses are counted per run.
    session.terminal.forget_history();
    return 0;
}
