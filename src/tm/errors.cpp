#include "tm/errors.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include <kov/dialogs.h>
#include <kov/tm.h>

#include "kpl/trace/trace_hook.h"
#include "runtime/boundary.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/memory.h"
#include "runtime/messages.h"
#include "runtime/text.h"
#include "tm/state.h"

namespace kov {
namespace {

constexpr int code_messages[] = {
    DM_TM_GENERAL,    DM_TM_DBI_ERROR,       SM_MALLOC,
    DM_BAD_CMD,       DM_TM_IN_PROGRESS,     DM_TM_NO_TRANSACTION,
    DM_TM_BAD_MODE,   DM_TM_CANNOT_GEN_SQL,  DM_TM_CANNOT_EXEC_SQL,
    DM_BAD_ARGS,      DM_MODALITY_NOT_FOUND, DM_NO_CHILD,
    DM_NO_PARENT,     DM_MAX_DEPTH,          DM_TM_COL_NOT_FOUND,
    DM_TM_TV_INVALID, DM_TM_TBLNAME,         DM_TM_PRIMARY_KEY,
    DM_TM_BAD_MEMBER, DM_TM_INCOMPLETE_KEY,  DM_TM_ONE_ROW,
    DM_TM_SOME_ROWS,  DM_TM_WRONG_FORM,      DM_TM_VC_FIELD,
    DM_TM_VC_DATE,    DM_TM_VC_TYPE,         DM_TM_OJ_UNSUPPORTED,
};
static_assert(std::size(code_messages) == -DM_TM_ERR_OUTER_JOIN_TYPE);

constexpr int dm_class = message_class_of(DM_ERROR);

// The error log: a text file of numbered entries, written in append mode and read back entry by entry.
struct ErrorLog {
    std::string file_name;  // empty: no log
    bool keep = false;
    int suppress_level = 0;
    bool close_after_write = false;
    File file;
    bool writing = false;
    int next_entry = 1;
    int entries_read = 0;
    // The most that each read text may hold; grown when a longer text is written.
    std::array<std::size_t, 3> capacity{256, 256, 256};
    std::array<std::string, 3> texts;  // caller, message, user of the entry read last
    int severity = -1;
    int last_read = 0;  // the entry in `texts`; 0 for none
};

ErrorLog log_state;

int log_error(int number) {
    sm_qui_msg(format_text("sm_tm_error %d", number).c_str());
    return -1;
}

int position_error(int number) {
    sm_qui_msg(format_text("sm_tm_error_position %d", number).c_str());
    return -1;
}

bool close_log() {
    const bool closed = !log_state.file || rt_fclose(std::move(log_state.file)) == 0;
    log_state.file.reset();
    log_state.writing = false;
    log_state.entries_read = 0;
    return closed;
}

int write_entry(std::string_view caller, std::string_view text, std::string_view user, int severity) {
    const std::array<std::string_view, 3> parts{caller, text, user};
    for (std::size_t part = 0; part < parts.size(); ++part) {
        if (parts[part].size() >= log_state.capacity[part]) {
            log_state.capacity[part] = parts[part].size() + 1;
            log_state.texts[part].clear();
            log_state.entries_read = 0;
            log_state.last_read = 0;
        }
    }
    if ((log_state.close_after_write || !log_state.writing) && log_state.file && !close_log()) return log_error(4);
    if (!log_state.file) {
        log_state.file = rt_fopen(log_state.file_name, OpenMode::append_text);
        if (!log_state.file) return log_error(7);
        log_state.writing = true;
        log_state.entries_read = 0;
    }
    const std::string entry =
        format_text("%d %d %d %d %d\n", log_state.next_entry, severity, static_cast<int>(caller.size()),
                    static_cast<int>(text.size()), static_cast<int>(user.size())) +
        std::string(caller) + "\n" + std::string(text) + "\n" + std::string(user) + "\n\n";
    ++log_state.next_entry;
    if (std::fwrite(entry.data(), 1, entry.size(), log_state.file.get()) != entry.size() ||
        std::fflush(log_state.file.get()) != 0) {
        return log_error(5);
    }
    if (log_state.close_after_write && !close_log()) return log_error(6);
    return 0;
}

bool read_newline(std::FILE* file) { return std::fgetc(file) == '\n'; }

bool read_text(std::FILE* file, std::size_t length, std::string& text) {
    text.assign(length, '\0');
    return length == 0 || std::fread(text.data(), 1, length, file) == length;
}

// Reads entries until entry n is in the buffers. 0, or -1 after showing the position error.
int read_entries(int n) {
    if (log_state.file_name.empty()) return -1;
    if (n != 0 && n == log_state.last_read) return 0;
    if (n < 1 || n >= log_state.next_entry) return position_error(2);
    if (log_state.writing && !close_log()) return position_error(3);
    if (n < log_state.entries_read && log_state.file) {
        std::rewind(log_state.file.get());
        log_state.entries_read = 0;
    }
    if (!log_state.file) {
        log_state.file = rt_fopen(log_state.file_name, OpenMode::read_text);
        if (!log_state.file) return position_error(4);
        log_state.entries_read = 0;
    }
    std::FILE* const file = log_state.file.get();
    while (log_state.entries_read < n) {
        int number = 0;
        int severity = 0;
        std::array<long, 3> lengths{};
        if (std::fscanf(file, "%d %d %ld %ld %ld", &number, &severity, &lengths[0], &lengths[1], &lengths[2]) != 5) {
            return position_error(5);
        }
        if (number != log_state.entries_read + 1) return position_error(6);
        if (!read_newline(file)) return position_error(7);
        for (std::size_t part = 0; part < 3; ++part) {
            const int base = 8 + static_cast<int>(part) * 3;
            if (lengths[part] < 0 || static_cast<std::size_t>(lengths[part]) >= log_state.capacity[part]) {
                return position_error(base);
            }
            if (!read_text(file, static_cast<std::size_t>(lengths[part]), log_state.texts[part])) {
                return position_error(base + 1);
            }
            if (part < 2 && !read_newline(file)) return position_error(base + 2);
        }
        // The end of the user text's line, and the empty line that ends the entry.
        read_newline(file);
        read_newline(file);
        log_state.severity = severity;
        log_state.last_read = ++log_state.entries_read;
    }
    return 0;
}

int read_entry(int n) {
    const int result = read_entries(n);
    // A damaged entry leaves the file somewhere inside it: the next read starts again from the beginning.
    if (result != 0 && !log_state.writing) close_log();
    return result;
}

const char* entry_text(int entry, std::size_t part) {
    return read_entry(entry) == 0 ? lent_text(log_state.texts[part]) : nullptr;
}

void propose_failure(const std::string& text, int severity) {
    tm_context_rec* const transaction = tm_current();
    if (!transaction) return;
    if (severity == TM_ERROR && transaction->status == 0 && transaction->message_text.empty()) {
        transaction->message_text = text;
    }
    if (severity == TM_EMSG) transaction->flags.set(TranFlag::emsg_used);
    if (transaction->status == 0) transaction->status = -1;
}

bool is_managers_message(int number) { return number > 0 && message_class_of(number) == dm_class; }

}  // namespace

std::optional<std::string> tm_error_text(int code) {
    if (code >= 0 || code < DM_TM_ERR_OUTER_JOIN_TYPE) return std::nullopt;
    // Always a text, even when the message files lack this one: a failure must never pass for a success.
    return std::string(sm_msg_get(code_messages[-code - 1]));
}

int sm_tm_command_msgset(const char* caller, int code, int severity, const char* text) {
    std::optional<std::string> message;
    if (text && *text) {
        message = text;
    } else if (is_managers_message(code)) {
        message = sm_msg_get(code);
    } else {
        message = tm_error_text(code);
    }
    if (message && (severity == TM_ERROR || severity == TM_EMSG)) {
        propose_failure(*message, severity);
        sm_tm_error(caller, message->c_str(), nullptr, severity);
    } else {
        std::string report = format_text("%s %d %s", sm_msg_get(DM_BAD_ARGS), code, caller ? caller : "");
        if (report.size() > 255) report.resize(255);
        sm_tm_error("tmsubs: sm_tm_command_msgset", report.c_str(), nullptr, TM_EMSG);
    }
    const tm_context_rec* const transaction = tm_current();
    return transaction ? transaction->status : 0;
}

int sm_tm_modalities_check(int result) {
    constexpr const char* caller = "tmsubs: sm_tm_modalities_check";
    switch (result) {
        case 0: return 0;
        case SM_MALLOC: sm_tm_msg_error(caller, result); return DM_TM_ERR_MALLOC;
        case DM_MODALITY_NOT_FOUND: sm_tm_msg_error(caller, result); return DM_TM_ERR_MODALITY;
        case DM_TM_BAD_MODE: sm_tm_msg_error(caller, result); return DM_TM_ERR_MODE;
        default: break;
    }
    if (const char* const text = result > 0 ? sm_msgfind(result) : nullptr) {
        sm_tm_command_msgset(caller, -1, TM_ERROR, text);
    } else {
        sm_tm_msg_count_error(caller, DM_BAD_ARGS, result);
    }
    return -1;
}

int sm_tm_sqlgen_check(int result) {
    struct Mapping {
        int from;
        int to;
    };
    static constexpr Mapping mappings[] = {
        {0, 0},
        {SM_MALLOC, DM_TM_ERR_MALLOC},
        {DM_BAD_ARGS, DM_TM_ERR_ARGS},
        {DM_MAX_DEPTH, DM_TM_ERR_MAX_DEPTH},
        {DM_NO_PARENT, DM_TM_ERR_NO_PARENT},
        {DM_NO_CHILD, DM_TM_ERR_NO_CHILD},
        {DM_TM_BAD_MODE, DM_TM_ERR_MODE},
        {DM_TM_INTERNAL, DM_TM_ERR_GENERAL},
        {DM_TM_BAD_MEMBER, DM_TM_ERR_BAD_MEMBER},
        {DM_TM_TV_INVALID, DM_TM_ERR_TV_INVALID},
        {DM_TM_COL_NOT_FOUND, DM_TM_ERR_COL_NOT_FOUND},
        {DM_TM_TBLNAME, DM_TM_ERR_TBLNAME},
        {DM_TM_PRIMARY_KEY, DM_TM_ERR_PRIMARY_KEY},
        {DM_TM_INCOMPLETE_KEY, DM_TM_ERR_INCOMPLETE_KEY},
        {DM_TM_OJ_UNSUPPORTED, DM_TM_ERR_OUTER_JOIN_TYPE},
        {DM_TM_OJ_ILLEGAL, DM_TM_ERR_OUTER_JOIN_TYPE},
        {DM_TM_ERR_GENERAL, DM_TM_ERR_DBI},
    };
    for (const Mapping& mapping : mappings) {
        if (mapping.from == result) return mapping.to;
    }
    static constexpr int kept[] = {
        DM_TM_ERR_MALLOC,         DM_TM_ERR_ARGS,        DM_TM_ERR_MAX_DEPTH,   DM_TM_ERR_NO_PARENT,
        DM_TM_ERR_NO_CHILD,       DM_TM_ERR_MODE,        DM_TM_ERR_BAD_MEMBER,  DM_TM_ERR_TV_INVALID,
        DM_TM_ERR_COL_NOT_FOUND,  DM_TM_ERR_TBLNAME,     DM_TM_ERR_PRIMARY_KEY, DM_TM_ERR_INCOMPLETE_KEY,
        DM_TM_ERR_WRONG_FORM,     DM_TM_ERR_MODALITY,    DM_TM_ERR_EXEC_SQL,    DM_TM_ERR_GEN_SQL,
        DM_TM_ERR_NO_TRANSACTION, DM_TM_ERR_IN_PROGRESS, DM_TM_ERR_CMD,         DM_TM_ERR_OUTER_JOIN_TYPE};
    if (std::find(std::begin(kept), std::end(kept), result) != std::end(kept)) return result;
    sm_tm_msg_count_error("tmsubs: sm_tm_sqlgen_check", DM_BAD_ARGS, result);
    sm_tm_command_errset("tmsubs: sm_tm_sqlgen_check", DM_TM_ERR_ARGS);
    return -1;
}

}  // namespace kov

using namespace kov;

int sm_tm_error(const char* caller, const char* text, const char* user_text, int severity) try {
    const std::string_view caller_view = text_view(caller);
    const std::string_view message = text_view(text);
    const std::string_view user = text_view(user_text);
    if (trace_hook) {
        std::string joined;
        for (const std::string_view part : {caller_view, message, user}) {
            if (!part.empty()) joined.append(part).append(" ");
        }
        const std::string described = format_text("%s %d", joined, severity);
        trace_transaction(severity >= TM_ERROR ? StatementTrace::error : StatementTrace::warning, described.c_str());
    }
    if (severity >= TM_EMSG) sm_emsg(std::string(message).c_str());
    if (log_state.file_name.empty()) return 0;
    if (log_state.suppress_level != 0 && severity <= log_state.suppress_level) return 0;
    return write_entry(caller_view, message, user, severity);
}
KOV_BOUNDARY(-1)

int sm_tm_msg_error(const char* caller, int message) try {
    if (message == 0 || message == DM_TM_ALREADY) return 0;
    return sm_tm_error(caller, sm_msg_get(message), nullptr, TM_ERROR);
}
KOV_BOUNDARY(-1)

int sm_tm_msg_emsg(const char* caller, int message) try {
    if (message == 0 || message == DM_TM_ALREADY) return 0;
    return sm_tm_error(caller, sm_msg_get(message), nullptr, TM_EMSG);
}
KOV_BOUNDARY(-1)

int sm_tm_msg_count_error(const char* caller, int message, int count) try {
    if (message == 0 || message == DM_TM_ALREADY) return 0;
    return sm_tm_error(caller, format_text("%s %d", sm_msg_get(message), count).c_str(), nullptr, TM_ERROR);
}
KOV_BOUNDARY(-1)

int sm_tm_command_errset(const char* caller, int code) try {
    return sm_tm_command_msgset(caller, code, TM_ERROR, nullptr);
}
KOV_BOUNDARY(-1)

int sm_tm_command_emsgset(const char* caller, int code) try {
    return sm_tm_command_msgset(caller, code, TM_EMSG, nullptr);
}
KOV_BOUNDARY(-1)

int sm_tm_errorlog(int mode, int value, const char* file_name) try {
    switch (mode) {
        case TM_ERR_KEEP: log_state.keep = value != 0; return 0;
        case TM_ERR_SUPPRESS: log_state.suppress_level = value; return 0;
        case TM_ERR_FILE:
            log_state.close_after_write = value != 0;
            if (!close_log()) return -1;
            log_state.file_name = text_view(file_name);
            log_state.last_read = 0;
            // A new file numbers its entries from 1, so that they can be read back.
            log_state.next_entry = 1;
            return 0;
        case TM_ERR_NEW_COMMAND:
            if (log_state.keep || log_state.file_name.empty()) return 0;
            if (!close_log()) return -1;
            log_state.next_entry = 1;
            log_state.last_read = 0;
            return file_exists(log_state.file_name) && !remove_file(log_state.file_name) ? -1 : 0;
        default: return -1;
    }
}
KOV_BOUNDARY(-1)

int sm_tm_error_next() try { return log_state.next_entry; }
KOV_BOUNDARY(-1)

int sm_tm_error_severity(int entry) try { return read_entry(entry) == 0 ? log_state.severity : -1; }
KOV_BOUNDARY(-1)
const char* sm_tm_error_caller(int entry) try { return entry_text(entry, 0); }
KOV_BOUNDARY({})
const char* sm_tm_error_text(int entry) try { return entry_text(entry, 1); }
KOV_BOUNDARY({})
const char* sm_tm_error_user_use(int entry) try { return entry_text(entry, 2); }
KOV_BOUNDARY({})
