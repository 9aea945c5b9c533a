#include "runtime/setup/startup.h"

#include <cstdlib>

#include "runtime/file_name.h"
#include "runtime/messages.h"
#include "runtime/qz/libraries.h"
#include "runtime/qz/search.h"
#include "runtime/run_mode.h"
#include "runtime/setup/key_tables.h"
#include "runtime/setup/setup.h"
#include "runtime/setup/video.h"
#include "runtime/text.h"

namespace kov {
namespace {

struct ClassVariable {
    std::string_view variable;
    int message_class;
};

// Variables that can give one class a message file of its own.
constexpr ClassVariable class_variables[] = {
    {"SMSMMSGS", MSG_CLASS_SM}, {"SMFMMSGS", MSG_CLASS_SM}, {"SMKMMSGS", MSG_CLASS_SM}, {"SMZXMSGS", MSG_CLASS_SM},
    {"SMUTMSGS", MSG_CLASS_SM}, {"SMTPMSGS", MSG_CLASS_TP}, {"SMDMMSGS", MSG_CLASS_DM},
};

void load_messages(std::string_view variable, int message_class) {
    const std::optional<std::string> file = cfg_setup_value(variable);
    if (!file) return;
    if (const int result = sm_n_msg_read(nullptr, message_class, false, file->c_str())) {
        rt_fatal_startup_error(result, variable);
    }
}

void load_file(std::string_view variable, FileKind kind, int (*reader)(KFILE&)) {
    if (const int result = qz_with_found_file(reader, cfg_setup_value(variable).value_or(""), kind)) {
        rt_fatal_startup_error(result, variable);
    }
}

}  // namespace

// The text is built in: the message file may be the one that is missing.
void rt_fatal_startup_error(int code, std::string_view variable) {
    const std::string value = cfg_setup_value(variable).value_or("");
    report(Report::last_resort, format_text("The program cannot start (error %d). Check the setup variable %s%s%s.",
                                            code, variable, value.empty() ? "" : ": ", value));
    std::exit(exit_code_failure);
}

void rt_read_startup_setup(std::string_view path, std::string_view memory_setup) {
    const std::vector<std::string_view> directories = list_items(path);
    qz_startup_path() = {directories.begin(), directories.end()};
    // The setup files themselves may be found along an SMPATH from the environment.
    if (const auto search_path = cfg_setup_value(setup_variable::path)) set_string_option(SO_PATH, *search_path);
    const SetupOutcome outcome = cfg_read_setup(memory_setup);
    if (outcome.result == setup_bad_value) rt_fatal_startup_error(outcome.result, outcome.variable);
}

int rt_open_startup_libraries() {
    constexpr int failure_offset = -2;
    if (const auto search_path = cfg_setup_value(setup_variable::path)) set_string_option(SO_PATH, *search_path);
    int result = 0;
    for (const std::string& list : cfg_setup_values(setup_variable::libraries)) {
        for (const std::string_view name : list_items(list)) {
            if (const int number = sm_l_open(std::string(name).c_str()); number < 0) result = number + failure_offset;
        }
    }
    return result;
}

void rt_fill_string_options() {
#define KOV_STRING_OPTION(name, slot, variable) \
    if (const auto value = cfg_setup_value(variable)) set_string_option(name, *value);
#include <kov/string_options.def>
#undef KOV_STRING_OPTION
}

void rt_load_message_classes() {
    // An application's file need hold only the messages that it adds or changes.
    const std::string system_file = join_path(cfg_config_directory(), system_message_file);
    if (cfg_setup_value(setup_variable::messages) != system_file) {
        sm_n_msg_read(nullptr, MSG_CLASS_ALL, false, system_file.c_str());
    }
    load_messages(setup_variable::messages, MSG_CLASS_ALL);
    for (const auto& [variable, message_class] : class_variables) {
        if (message_class == MSG_CLASS_DM && !rt_startup_flags.has(StartupFlag::database_manager)) continue;
        load_messages(variable, message_class);
    }
}

void rt_load_video_file() { load_file(setup_variable::video, FileKind::video, video_file_read); }

void rt_load_key_file() { load_file(setup_variable::keys, FileKind::keys, key_file_read); }

}  // namespace kov
