#include <string>
#include <vector>

#include "fuzz/input_scratch.h"
#include "rw/drivers/driver.h"
#include "rw/errors/errors.h"
#include "rw/run/invocation.h"
#include "screen/dialogue/dialogue_loop.h"
#include "support/session.h"

// An invocation text: split, parsed and its arguments read; an error result, never a crash. The arguments are
// expressions and may call any installed function, a dialog among them: the terminal then has no keys for it and
// gives it the close key. Each input is a run of its own, so what one input asked of the user does not count
// against the next, and what its functions write (a temporary file each, for one) goes with it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    static test::Session session;
    static const bool drivers = (rw_driver_list_init(), true);
    (void)drivers;
    const test::InputScratch scratch;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words;
    for (const int flags : {0, rw_split::plain, rw_split::commas | rw_split::plain, rw_split::run_command}) {
        rw_tokenize(text, words, flags);
    }
    rw_option_merge(text, words, 0);
    rw_invocation_rec invocation;
    rw_parse_invocation(words, invocation, false);
    rw_descriptor_free(std::move(invocation.request.descriptor));
    std::vector<std::string> values;
    rw_args_parse(invocation.argument_text, values);
    rw_pdf_permissions(text);
    rw_error_reset();
    app_reset_dialogue();
    session.terminal.forget_history();
    session.messages.clear();
    return 0;
}
