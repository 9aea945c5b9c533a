#include "runtime/messages.h"

#include <array>
#include <cstdio>
#include <unordered_map>

#include "runtime/boundary.h"
#include "runtime/memory.h"
#include "runtime/message_file.h"
#include "runtime/os.h"
#include "runtime/qz/search.h"
#include "runtime/setup/setup.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr int class_count = message_class_of(highest_message_number) + 1;
constexpr int index_mask = (1 << message_class_shift) - 1;

enum ReadResult : int { read_ok = 0, read_not_found = -1, read_damaged = -2, read_nothing = -3 };

// The texts of one class by their numbers.
using message_class_rec = std::unordered_map<int, std::string>;

struct Messages {
    std::array<message_class_rec, class_count> classes;
    CachedLetters letters{.decimal = os::decimal_character()};
    std::string error_prefix;
};

Messages& messages() { return immortal<Messages>(); }

message_class_rec* find_class(int message_class) {
    return message_class >= 0 && message_class < class_count ? &messages().classes[message_class] : nullptr;
}

char first_letter(int number, char fallback) {
    const std::string_view text = text_view(sm_msgfind(number));
    return text.empty() ? fallback : text.front();
}

bool is_cached(int number) {
    return number == SM_YES || number == SM_NO || number == SM_DECIMAL || number == SM_ERROR_PREFIX;
}

}  // namespace

bool CachedLetters::is_yes(char c) const { return to_upper(c) == to_upper(yes); }
bool CachedLetters::is_no(char c) const { return to_upper(c) == to_upper(no); }

const CachedLetters& msg_cached_letters() { return messages().letters; }

std::string& msg_error_prefix() { return messages().error_prefix; }

void msg_refresh_cached() {
    const CachedLetters defaults;
    messages().letters = {first_letter(SM_YES, defaults.yes), first_letter(SM_NO, defaults.no),
                          first_letter(SM_DECIMAL, os::decimal_character())};
    messages().error_prefix = text_view(sm_msgfind(SM_ERROR_PREFIX));
}

void report(Report how, std::string_view text) {
    if (rt_reporter) return rt_reporter(how, text);
    std::fprintf(stderr, "%s\n", replace_all(text, "%N", "\n").c_str());
}

void report_message(int number) { report(Report::status, sm_msg_get(number)); }

}  // namespace kov

using namespace kov;

const char* sm_msgfind(int number) try {
    const message_class_rec* const texts = find_class(message_class_of(number));
    if (!texts) return nullptr;
    const auto found = texts->find(number);
    return found == texts->end() ? nullptr : found->second.c_str();
}
KOV_BOUNDARY({})

const char* sm_msg_get(int number) try {
    if (const char* const text = sm_msgfind(number)) return text;
    return lent_text(format_text("<%d-%d>", message_class_of(number), number & index_mask));
}
KOV_BOUNDARY({})

int sm_msg_set(int number, const char* text) try {
    message_class_rec* const texts = find_class(message_class_of(number));
    if (!texts) return -1;
    if (text) {
        (*texts)[number] = text;
    } else {
        texts->erase(number);
    }
    if (is_cached(number)) msg_refresh_cached();
    return 0;
}
KOV_BOUNDARY(-1)

int sm_msg_hastype(int message_class) try {
    const message_class_rec* const texts = find_class(message_class);
    return texts && !texts->empty();
}
KOV_BOUNDARY(-1)

int sm_msg_del(int message_class) try {
    if (!sm_msg_hastype(message_class)) return -1;
    find_class(message_class)->clear();
    if (message_class == MSG_CLASS_SM) msg_refresh_cached();
    return 0;
}
KOV_BOUNDARY(-1)

int sm_n_msg_read(const char* prefix, int message_class, int no_replace, const char* file) try {
    const Stream stream = qz_find_open(text_view(file), FileKind::messages);
    if (!stream) return read_not_found;
    const auto entries = message_file_read(*stream);
    if (!entries) return read_damaged;

    ReadResult result = read_nothing;
    for (const MessageEntry& entry : *entries) {
        if (message_class != MSG_CLASS_ALL && message_class != message_class_of(entry.number)) continue;
        if (!entry.name.starts_with(text_view(prefix))) continue;
        result = read_ok;
        if (!no_replace || !sm_msgfind(entry.number)) sm_msg_set(entry.number, entry.text.c_str());
    }
    return result;
}
KOV_BOUNDARY(-1)

int sm_msgread(const char* prefix, int message_class, int no_replace, const char* variable) try {
    const auto file = cfg_setup_value(text_view(variable).empty() ? setup_variable::messages : variable);
    return file ? sm_n_msg_read(prefix, message_class, no_replace, file->c_str()) : read_not_found;
}
KOV_BOUNDARY(-1)

int sm_d_msg_read(const char* prefix, int message_class, int no_replace) try {
    return sm_msgread(prefix, message_class, no_replace, nullptr);
}
KOV_BOUNDARY(-1)
