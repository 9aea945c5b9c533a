#include "kpl/modules/resident_modules.h"

#include <algorithm>
#include <string>
#include <vector>

#include <kov/kpl.h>
#include <kov/messages.h>

#include "fields/reference.h"
#include "kpl/language/source_lines.h"
#include "kpl/modules/loader.h"
#include "kpl/run/call_text.h"
#include "kpl/run/error_report.h"
#include "kpl/run/procedure_call.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace kov {
namespace {

using Module = std::shared_ptr<kpl_module_rec>;

// A module that has been released stays in its list for as long as a frame runs in it.
class ModuleList {
public:
    // The most recent module that passes the test, or null.
    template <typename Test>
    Module find(Test test) const {
        for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
            if (Module module = entry->module.lock(); module && test(*module)) return module;
        }
        return nullptr;
    }
    Module find_named(std::string_view name) const {
        return find([&](const kpl_module_rec& module) { return rt_name_compare(module.name, name) == 0; });
    }

    void add(const Module& module) {
        ++kpl_modules_changed;
        std::erase_if(entries_, [](const Entry& entry) { return entry.module.expired(); });
        entries_.push_back({module, module});
    }

    // False when the list has no module of that name.
    bool set_held(std::string_view name, bool held) {
        ++kpl_modules_changed;
        const Module module = find_named(name);
        for (Entry& entry : entries_) {
            if (module && entry.module.lock() == module) entry.hold = held ? module : nullptr;
        }
        return module != nullptr;
    }

    void release_all() {
        ++kpl_modules_changed;
        for (Entry& entry : entries_) entry.hold = nullptr;
    }

private:
    struct Entry {
        std::weak_ptr<kpl_module_rec> module;
        Module hold;
    };
    std::vector<Entry> entries_;
};

struct ResidentModules {
    ModuleList loaded;
    ModuleList made_public;
};
ResidentModules& resident() { return immortal<ResidentModules>(); }

// Holds the module of that name, first getting it from `load` when the list has none. 0 or -1.
template <typename Load>
int keep(ModuleList& list, std::string_view name, Load load) {
    if (!name.empty() && list.set_held(name, true)) return 0;
    const LoadResult result = name.empty() ? LoadResult{.error = SM_NOARGS} : load();
    if (!result.module) {
        report_call_error(result.error, result.culprit, ErrorAudience::caller);
        return -1;
    }
    list.add(result.module);
    if (&list == &resident().made_public) run_entry_code(result.module, {});
    return 0;
}

int keep_all(ModuleList& list, const std::string& names) {
    std::string_view cursor = names;
    do {
        const std::string_view name = scan_module_name(cursor);
        if (keep(list, name, [&] { return kpl_load_module(name); }) != 0) return -1;
    } while (!cursor.empty());
    return 0;
}

int make_text_public(std::string_view text, std::string_view module_name) {
    const std::string name(trim(module_name));
    return keep(resident().made_public, name, [&] { return kpl_load_source(name, split_source_lines(text)); });
}

std::string source_text_of(reference_rec source) {
    if (source.is_word_wrapped()) return ref_get_whole_text(source);
    std::string text;
    const int count = ref_num_occurrences(source);
    for (int occurrence = 1; occurrence <= count && ref_seek_occurrence(source, occurrence); ++occurrence) {
        text += ref_get_text(source) + '\n';
    }
    return text;
}

int release_all(std::string_view names) {
    do {
        const std::string_view name = scan_module_name(names);
        if (name.empty()) return SM_NOARGS;
        if (!resident().loaded.set_held(name, false)) resident().made_public.set_held(name, false);
    } while (!names.empty());
    return 0;
}

}  // namespace

Module find_public_module_with(std::string_view procedure_name) {
    return resident().made_public.find(
        [&](const kpl_module_rec& module) { return module.find_procedure(procedure_name); });
}

Module find_loaded_module(std::string_view module_name) { return resident().loaded.find_named(module_name); }

void kpl_release_resident_modules() {
    resident().loaded.release_all();
    resident().made_public.release_all();
}

}  // namespace kov

using namespace kov;

int sm_kplload(const char* names) try { return keep_all(resident().loaded, std::string(text_view(names))); }
KOV_BOUNDARY(-1)

int sm_kplpublic(const char* names) try { return keep_all(resident().made_public, std::string(text_view(names))); }
KOV_BOUNDARY(-1)

int sm_n_kplpublic(const char* source_name, const char* module_name) try {
    const std::optional<reference_rec> source = ref_resolve(text_view(source_name));
    if (!source || (source->kind != RefKind::field && source->kind != RefKind::variable)) return -1;
    return make_text_public(source_text_of(*source), text_view(module_name));
}
KOV_BOUNDARY(-1)

int sm_d_kplpublic(const char* text, int length, const char* module_name) try {
    if (!text) return -1;
    return make_text_public(length > 0 ? std::string_view(text, static_cast<std::size_t>(length)) : text,
                            text_view(module_name));
}
KOV_BOUNDARY(-1)

int sm_kplunload(const char* names) try { return release_all(text_view(names)); }
KOV_BOUNDARY(-1)
