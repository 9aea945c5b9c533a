// A running procedure call. Frames live on the machine's stack; the innermost is `current_frame`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <kov/events.h>

#include "kpl/calc/calc.h"
#include "kpl/calls.h"
#include "kpl/modules/module.h"
#include "kpl/run/variable_scope.h"

namespace kov {

// The event that a call serves.
struct CallContext {
    static constexpr int no_event = K_USER;

    CalcPlace place{};
    int event_flags = no_event;
};

struct kpl_frame_rec {
    ~kpl_frame_rec() { locals.clear(); }

    // To be called when the frame has declared a variable.
    void variables_changed() { variables_stamp = ++last_stamp; }

    // A local, else a variable of the module.
    kpl_var_rec* find_variable(std::string_view name) {
        kpl_var_rec* local = locals.find(name);
        return local ? local : module_variables.find(name);
    }

    const kpl_proc_rec& procedure;
    std::shared_ptr<kpl_module_rec> module;
    VariableScope& module_variables;
    bool is_module_entry = false;  // "vars" makes module variables
    CallContext context{};
    std::span<const std::string> arguments{};
    std::span<const ArgumentNumber> argument_numbers{};  // beside the arguments, when the caller knew them

    VariableScope& locals = locals_at_this_depth();
    const kpl_statement_rec* statement = nullptr;
    bool suspended = false;  // native code that it called is running
    bool failed = false;     // an error has been reported, which ends the procedure
    std::uint64_t variables_stamp = ++last_stamp;

    static inline std::uint64_t last_stamp = 0;
};

inline kpl_frame_rec* current_frame = nullptr;

// The innermost frame, unless it is suspended.
inline kpl_frame_rec* running_frame() { return current_frame && !current_frame->suspended ? current_frame : nullptr; }

// Suspends the innermost frame, if there is one, until the scope ends.
class [[nodiscard]] FrameSuspension {
public:
    FrameSuspension() : frame_(current_frame), was_suspended_(frame_ && frame_->suspended) {
        if (frame_) frame_->suspended = true;
    }
    FrameSuspension(const FrameSuspension&) = delete;
    FrameSuspension& operator=(const FrameSuspension&) = delete;
    ~FrameSuspension() {
        if (frame_) frame_->suspended = was_suspended_;
    }

private:
    kpl_frame_rec* frame_;
    bool was_suspended_;
};

// kpl_find_variable for one place in a lasting text; it searches again only when the answer may have changed.
class VariableLookup {
public:
    kpl_var_rec* find(std::string_view name) {
        kpl_frame_rec* const frame = running_frame();
        if (!frame) return nullptr;
        return stamp_ == frame->variables_stamp ? variable_ : search(*frame, name);
    }

private:
    kpl_var_rec* search(kpl_frame_rec& frame, std::string_view name);

    std::uint64_t stamp_ = 0;
    kpl_var_rec* variable_ = nullptr;
    std::size_t hint_ = 0;  // where among the locals the name was found; in a new frame of the procedure it is
                            // usually found there again
};

}  // namespace kov
