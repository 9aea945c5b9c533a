#pragma once

#include <kov/kpl.h>

#include "fuzz/input_scratch.h"
#include "kpl/functions/registry.h"
#include "kpl/modules/resident_modules.h"
#include "kpl/run/frame.h"
#include "kpl/run/variable_scope.h"
#include "kpl/trace/kpl_events.h"
#include "runtime/memory.h"
#include "runtime/platform_hook.h"
#include "support/screens.h"
#include "support/session.h"

namespace kov::test {

// A session in which any KPL may run: it has a screen but no installed functions, runs no commands, stops after a
// few hundred statements, and writes its files in a scratch folder.
class KplSandbox {
public:
    // A real run has one user and one history; each input here starts a run of its own, in a folder of its own, for
    // as long as the answer lives.
    [[nodiscard]] static InputScratch begin_input() {
        Session& session = immortal<KplSandbox>().session_;
        session.messages.clear();
        session.terminal.forget_history();
        kpl_release_resident_modules();
        global_variables() = {};
        statements_left_ = 300;
        return InputScratch();
    }

    KplSandbox() {
        open_screen(R"toml(field = [
            {name = "a", line = 0, column = 0, length = 9, elements = 2, max_occurrences = 5, text = ["1", "x"]},
            {name = "m", line = 3, column = 0, length = 12, amount_format = "$#,##0.00"},
            {name = "d", line = 4, column = 0, length = 10, date_format = "n%0m/%0d/%4y"},
        ])toml",
                    "s");
        replace_functions(HookKind::prototyped, {});
        replace_functions(HookKind::control, {});
        trace_hook = count_statement;
        static const PlatformHook terminal = rt_platform_hook;
        rt_platform_hook = [](PlatformRequest request, int argument, void* data) {
            return request == PlatformRequest::run_command ? 0 : terminal(request, argument, data);
        };
    }

private:
    static int count_statement(int event_class, int sub_event, const void*, int) {
        const bool is_statement =
            event_class == static_cast<int>(TraceClass::kpl) && sub_event == static_cast<int>(KplTrace::statement);
        if (is_statement && --statements_left_ < 0) current_frame->failed = true;
        return 0;
    }

    Session session_;
    static inline int statements_left_ = 0;
};

}  // namespace kov::test
