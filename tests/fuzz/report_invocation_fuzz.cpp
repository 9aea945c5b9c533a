#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/input_scratch.h"
#include "rw/drivers/driver.h"
#include "rw/errors/errors.h"
#include "rw/run/invocation.h"
#include "rw/viewer/report_menu.h"
#include "screen/dialogue/dialogue_loop.h"
#include "support/session.h"

namespace {

// The input read as what a user typed into the run-report dialog, fields apart at each byte 1: file, report, then
// arguments. The run must get the file, the report and the argument list as typed, and the destination as its one
// option, or the dialog must refuse the report name.
void check_typed_names(std::string_view text) {
    using namespace kov;
    std::vector<std::string> fields(1);
    for (const char c : text) {
        if (c == '\x01') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    fields.resize(std::max<size_t>(fields.size(), 2));
    rw_browse_state typed{fields[0], fields[1], {}, false, 2};
    std::string list;
    for (size_t at = 2; at < fields.size(); ++at) {
        std::string kept;
        for (const char c : fields[at]) kept.append(c == '"' || c == '\\' ? "\\" : "").push_back(c);
        typed.args.push_back(kept);
        list += (at > 2 ? "," : "") + fields[at];
    }
    const std::optional<std::string> invocation = rw_browse_invocation(typed);
    if (!invocation) return;
    std::vector<std::string> words;
    rw_option_merge(*invocation, words, 0);
    rw_invocation_rec received;
    const bool parsed = rw_parse_invocation(words, received, false) == ParseResult::ok;
    rw_descriptor_free(std::move(received.request.descriptor));
    const std::string report = typed.report == "(main)" ? std::string() : typed.report;
    const std::string arguments = typed.args.empty() ? std::string() : "(" + list + ")";
    if (!parsed || words.size() != 2 || received.file_name != typed.file || received.report_name != report ||
        received.argument_text != arguments || received.request.print != 1) {
        std::abort();
    }
}

}  // namespace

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
    check_typed_names(text);
    rw_error_reset();
    app_reset_dialogue();
    session.terminal.forget_history();
    session.messages.clear();
    return 0;
}
