// What a name called at one place of a lasting text stands for, kept beside the change counters of everything the
// answer was read from, so that a later call there compares a few numbers instead of searching again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "kpl/functions/registry.h"
#include "kpl/modules/module.h"
#include "kpl/run/frame.h"
#include "objects/item_list.h"
#include "objects/names.h"
#include "objects/screen.h"

namespace kov {

// The current screen as an answer saw it: the names of its fields and groups, and the module it holds.
class ScreenSeen {
public:
    ScreenSeen() = default;
    static ScreenSeen now() {
        ScreenSeen seen;
        seen.screen_ = current_screen;
        seen.handle_ = current_screen ? current_screen->handle : 0;
        return seen;
    }
    // The same screen is current. A window opened where a closed one was has another handle.
    bool holds() const { return screen_ == current_screen && (!screen_ || handle_ == screen_->handle); }
    const screen_rec* screen() const { return screen_; }

private:
    const screen_rec* screen_ = nullptr;
    ScreenHandle handle_ = 0;
};

// The variables that a name in a frame may stand for, as an answer saw them.
class VariablesSeen {
public:
    VariablesSeen() = default;
    explicit VariablesSeen(const kpl_frame_rec& frame)
        : stamp_(frame.variables_stamp),
          shape_(frame.locals_shape),
          module_version_(frame.module_variables.version()) {}

    // Whether `frame` has the same names: it is the frame that was seen, as it was, or one of the same procedure whose
    // locals have the same shape. Either way its module's variables must have the same names.
    bool hold_in(const kpl_frame_rec& frame) const {
        return module_version_ == frame.module_variables.version() &&
               (stamp_ == frame.variables_stamp || (shape_ && shape_ == frame.locals_shape));
    }

private:
    std::uint64_t stamp_ = 0;  // no frame has it
    const LocalsShape* shape_ = nullptr;
    std::uint64_t module_version_ = 0;
};

// Which procedure a call found among the modules in memory. It holds while the running frame's module is the one it
// was found from and, for a procedure of another module, while the current screen and the lists of loaded and public
// modules have not changed and that module is still alive.
struct KeptProcedure {
    enum class Place : std::uint8_t {
        none,             // nothing kept
        frame_module,     // of the running frame's module, whose procedures never change
        resident_module,  // of a screen's or a public module, with that module's variables
        loaded_module,    // the entry code of a loaded module, with fresh variables for each call
    };

    Place place = Place::none;
    const kpl_proc_rec* procedure = nullptr;
    std::weak_ptr<kpl_module_rec> module{};  // beyond the frame's module
    const kpl_module_rec* frame_module = nullptr;
    ScreenSeen screen{};
    std::uint64_t modules_changes = 0;
};

// A call written in a lasting text. The name it calls is one of its frame's variables, a field or group of the
// current screen, a global variable, an entry of a local data block or a constant (a target, of which the parenthesis
// takes a substring), an installed native function, or else a procedure. That order of the checks decides, and each
// is kept with what it read, so that an answer is taken again only when nothing it depends on has changed:
// - the frame's variables: its own declarations (through its stamp and its locals' shape) and its module's;
// - the current screen, and the names of any object (fields, groups, entries of local data blocks);
// - the meanings of plain names: global variables, local data blocks, symbolic constants;
// - the installed functions.
// Names of the "@" kind are not kept.
class CalledName {
public:
    enum class Meaning : std::uint8_t {
        unknown,    // to be found
        target,     // the parenthesis takes a substring of it
        native,     // `row` is the installed native function
        procedure,  // a KPL procedure, which `procedure` keeps once found
    };

    // What `name` stands for in `frame`, unknown unless the answer kept holds.
    Meaning meaning(const kpl_frame_rec& frame, std::string_view name) const {
        const bool holds = meaning_ != Meaning::unknown && name.data() == name_.data() && name.size() == name_.size() &&
                           installed_changes_ == installed_functions_changes &&
                           meanings_changes_ == name_meanings_changed && item_names_ == ItemList::name_generation() &&
                           variables_.hold_in(frame) && screen_.holds() &&
                           (!screen_.screen() || objects_ == obj_count_named_kinds(*screen_.screen()));
        return holds ? meaning_ : Meaning::unknown;
    }
    // The native function of a kept meaning; null unless it is native.
    const installed_function_rec* native() const { return native_; }

    // Keeps what was found just now, unless the name is of the "@" kind.
    void keep(const kpl_frame_rec& frame, std::string_view name, Meaning meaning,
              const installed_function_rec* native = nullptr) {
        if (name.starts_with('@')) return;
        meaning_ = meaning;
        native_ = native;
        name_ = name;
        installed_changes_ = installed_functions_changes;
        meanings_changes_ = name_meanings_changed;
        item_names_ = ItemList::name_generation();
        variables_ = VariablesSeen(frame);
        screen_ = ScreenSeen::now();
        objects_ = current_screen ? obj_count_named_kinds(*current_screen) : 0;
    }

    // Which procedure the name found, when it stands for one; procedure_call keeps it.
    KeptProcedure procedure{};

private:
    Meaning meaning_ = Meaning::unknown;
    const installed_function_rec* native_ = nullptr;
    std::string_view name_{};
    std::uint64_t installed_changes_ = 0;
    std::uint64_t meanings_changes_ = 0;
    std::uint64_t item_names_ = 0;
    VariablesSeen variables_{};
    ScreenSeen screen_{};
    std::size_t objects_ = 0;  // of the current screen, which objects/names.h counts
};

}  // namespace kov
