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

// The shape of the locals of a procedure's frames when they begin.
inline const LocalsShape* first_locals_shape(const kpl_proc_rec& procedure) {
    if (!procedure.locals_shape) procedure.locals_shape = std::make_shared<const LocalsShape>();
    return procedure.locals_shape.get();
}

struct kpl_frame_rec {
    ~kpl_frame_rec() { locals.clear(); }

    // Declares into its locals, its module's variables or the globals.
    kpl_var_rec& declare(VariableScope& scope, std::string_view name, int length, int occurrences) {
        const std::size_t count = scope.size();
        kpl_var_rec& variable = scope.declare(name, length, occurrences);
        if (&scope == &locals && scope.size() != count && locals_shape) locals_shape = locals_shape->with(name);
        variables_stamp = ++last_stamp;
        return variable;
    }

    // A local, else a variable of the module.
    kpl_var_rec* find_variable(std::string_view name) {
        kpl_var_rec* local = locals.find(name);
        return local ? local : module_variables.find(name);
    }

    const kpl_proc_rec& procedure;
    kpl_module_rec* const module;  // held by whoever made the frame until it ends
    VariableScope& module_variables;
    bool is_module_entry = false;  // "vars" makes module variables
    CallContext context{};
    std::span<const std::string> arguments{};
    std::span<const ArgumentNumber> argument_numbers{};  // beside the arguments, when the caller knew them

    VariableScope& locals = locals_at_this_depth();
    const LocalsShape* locals_shape = first_locals_shape(procedure);  // null: shared by no other frame
    std::uint64_t variables_stamp = ++last_stamp;  // no other frame has it; it moves on when the frame declares
    const kpl_statement_rec* statement = nullptr;
    bool suspended = false;  // native code that it called is running
    bool failed = false;     // an error has been reported, which ends the procedure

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

// kpl_find_variable for one place in a lasting text, which only frames of its procedure run. It searches again only
// when the answer may have changed: in a frame whose locals have another shape, or after the module's variables have.
// While a frame runs, its module's variables change only through its own declarations (a module's entry code runs
// once, as it is loaded, and the procedures that it calls end before it goes on), which move its stamp on.
class VariableLookup {
public:
    kpl_var_rec* find(std::string_view name) {
        kpl_frame_rec* const frame = running_frame();
        return frame ? find(*frame, name) : nullptr;
    }
    // The same in `frame`, which is running and not suspended.
    kpl_var_rec* find(kpl_frame_rec& frame, std::string_view name) {
        if (stamp_ == frame.variables_stamp) return variable_;
        if (shape_ == frame.locals_shape && module_version_ == frame.module_variables.version()) {
            stamp_ = frame.variables_stamp;
            variable_ = slot_ != no_slot ? &frame.locals.at(slot_) : module_variable_;
            return variable_;
        }
        return search(frame, name);
    }

private:
    static constexpr std::size_t no_slot = static_cast<std::size_t>(-1);

    kpl_var_rec* search(kpl_frame_rec& frame, std::string_view name);

    // The answer for any frame whose locals have this shape, beside this version of the module's variables, ...
    const LocalsShape* shape_ = nullptr;
    std::uint64_t module_version_ = 0;  // no scope has it
    std::size_t slot_ = no_slot;        // among the locals, where the name stands
    kpl_var_rec* module_variable_ = nullptr;
    // ... and for one frame as it stands.
    std::uint64_t stamp_ = 0;
    kpl_var_rec* variable_ = nullptr;
};

}  // namespace kov
