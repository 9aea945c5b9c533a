#include "dm/libraries/loader.h"

#include <list>

#include "dm/engine.h"
#include "dm/libraries/services.h"
#include "dm/libraries/shared_library.h"
#include "fields/scanning.h"
#include "kpl/functions/registry.h"
#include "runtime/messages.h"
#include "runtime/os.h"
#include "runtime/setup/setup.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::string_view databases_section = "databases";

struct CaseWords {
    std::string_view word, constant;
    dm_case_handling handling;
};
constexpr CaseWords case_words[] = {
    {"default", "DM_DEFAULT_CASE", DM_DEFAULT_CASE},
    {"preserve", "DM_PRESERVE_CASE", DM_PRESERVE_CASE},
    {"lower", "DM_FORCE_TO_LOWER_CASE", DM_FORCE_TO_LOWER_CASE},
    {"upper", "DM_FORCE_TO_UPPER_CASE", DM_FORCE_TO_UPPER_CASE},
};

std::optional<dm_case_handling> read_case_handling(const std::string& section) {
    constexpr std::string_view key = "case";
    const std::string value = cfg_ini_get_string(section, key, case_words[0].word);
    for (const CaseWords& words : case_words) {
        if (equals_caseless(value, words.word) || equals_caseless(value, words.constant)) return words.handling;
    }
    report(Report::error, msg_format(SM_DLL_OPTION_ERR, section, key, 0));
    return std::nullopt;
}

struct AcceptingLibrary {
    LoadedLibrary library;
    kov_function entry = nullptr;
};

// Loads a library and offers it the services. The entry is null when there is no path, or after a failure.
AcceptingLibrary load_library(const std::string& path, const void* services, std::string_view entry_name) {
    LoadedLibrary library = path.empty() ? nullptr : dm_library_load(path);
    const kov_function set_globals = library ? dm_library_entry(library.get(), "_dm_dll_set_globals", path) : nullptr;
    if (!set_globals) return {};
    if (reinterpret_cast<dm_set_globals_function>(set_globals)(services) != 0) {
        report(Report::error, msg_format(SM_DLL_VERSION_ERR, os::module_path(library.get())));
        return {};
    }
    const kov_function entry = dm_library_entry(library.get(), entry_name, path);
    return {std::move(library), entry};
}

// The new engine, or null.
Engine* dm_dll_load_driver(const std::string& name, const std::string& section) {
    if (dm_engine_find(name)) return nullptr;
    const std::optional<dm_case_handling> handling = read_case_handling(section);
    if (!handling) return nullptr;
    auto [library, entry] = load_library(cfg_ini_get_string(section, "driver"), &dm_driver_services(), "_dm_dllsup");
    if (!entry) return nullptr;

    const std::string arguments = cfg_ini_get_string(section, "args");
    if (const int error =
            dm_init(name.c_str(), reinterpret_cast<support_routine>(entry), *handling, arguments.c_str())) {
        dm_report_init_error(error);
        return nullptr;
    }
    Engine* const engine = dm_engine_find(name);
    engine->driver_library = library.release();
    return engine;
}

void dm_dll_load_model(Engine& engine, const std::string& section) {
    const std::string name = dm_engine_model_name(engine.name);
    const installed_function_rec* const installed = find_installed_row(HookKind::prototyped, name);
    if (name.empty() || (installed && installed->language != KOV_LANGUAGE_KPL)) return;
    auto [library, entry] = load_library(cfg_ini_get_string(section, "model"), &dm_model_services(), "_dm_dll1");
    if (!entry) return;

    const std::string& prototype = immortal<std::list<std::string>, AcceptingLibrary>().emplace_back(name + "(i)");
    install_functions(HookKind::prototyped, {hook_row(prototype.c_str(), entry, 0, FunctionFlag::prototyped)});
    engine.model_library = library.release();
}

}  // namespace

void dm_dll_load_all() {
    const std::string installed = cfg_ini_get_string(databases_section, "installed");
    for (std::string_view rest = trim(installed); !rest.empty();) {
        const std::string name(ref_scan_word(rest));
        const std::string section = "dbms " + name;
        if (Engine* const engine = dm_dll_load_driver(name, section)) dm_dll_load_model(*engine, section);
    }

    const std::string default_name = cfg_ini_get_string(databases_section, "default");
    if (default_name.empty()) return;
    if (Engine* const engine = dm_engine_find(default_name)) {
        dm_current_engine = engine;
    } else {
        report(Report::error, format_text("%s: %s", sm_msg_get(DM_NODATABASE), default_name));
    }
}

}  // namespace kov
