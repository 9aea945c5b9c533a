// Whole files to and from arrays and word-wrapped fields.
#include <optional>
#include <string>
#include <utility>

#include <kov/fields.h>
#include <kov/fio.h>
#include <kov/kpl.h>

#include "fields/put.h"
#include "fields/reference.h"
#include "kpl/editor.h"
#include "kpl/files/last_error.h"
#include "runtime/boundary.h"
#include "runtime/files.h"
#include "runtime/platform_hook.h"
#include "runtime/scope_guard.h"
#include "runtime/setup/setup.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::size_t tab_width = 8;

int read_wrapped(std::FILE* file, const reference_rec& target) {
    std::string text;
    for (int c = std::getc(file); c != EOF; c = std::getc(file)) text += static_cast<char>(c);
    if (std::ferror(file)) return KOV_FIO_IO_ERROR;
    if (text == ref_get_whole_text(target)) return 0;  // The field is not to count as modified.
    const bool stored =
        fld_ww_replace_ref(target, {}, true) == 0 && std::cmp_equal(fld_ww_write_ref(target, text, 0), text.size());
    return stored ? 0 : KOV_FIO_STORE_FAILED;
}

// With its tabs expanded; nothing at the end of the file.
std::optional<std::string> read_line(std::FILE* file) {
    std::string line;
    int c = std::getc(file);
    if (c == EOF) return std::nullopt;
    for (; c != EOF && c != '\n'; c = std::getc(file)) {
        line.append(c == '\t' ? tab_width - line.size() % tab_width : 1, c == '\t' ? ' ' : static_cast<char>(c));
    }
    return line;
}

int read_lines(std::FILE* file, reference_rec target, const char* array_name) {
    int error = 0;
    int count = 0;
    while (const std::optional<std::string> line = read_line(file)) {
        if (!ref_seek_occurrence(target, count + 1)) return KOV_FIO_TOO_MANY_LINES;
        if (fld_put_ref(target, *line) != 0) return KOV_FIO_STORE_FAILED;
        if (std::cmp_greater(line->size(), target.length)) error = KOV_FIO_LINE_CUT;
        ++count;
    }
    if (std::ferror(file)) return KOV_FIO_IO_ERROR;
    const int left_over = ref_num_occurrences(target) - count;
    if (left_over > 0 && sm_i_doccur(array_name, count + 1, left_over) < 0) return KOV_FIO_STORE_FAILED;
    return error;
}

bool write_text(std::FILE* file, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

int write_contents(std::FILE* file, reference_rec source) {
    if (source.is_word_wrapped()) return write_text(file, ref_get_whole_text(source)) ? 0 : KOV_FIO_IO_ERROR;
    const int count = ref_num_occurrences(source);
    for (int occurrence = 1; occurrence <= count; ++occurrence) {
        if (!ref_seek_occurrence(source, occurrence)) return KOV_FIO_FETCH_FAILED;
        if (!write_text(file, ref_get_text(source) + '\n')) return KOV_FIO_IO_ERROR;
    }
    return 0;
}

template <typename Transfer>
int transfer_file(const char* file_name, const char* array_name, OpenMode mode, Transfer transfer) {
    const std::optional<reference_rec> array = ref_resolve(text_view(array_name));
    if (!array) return fio_record(KOV_FIO_NO_ARRAY);
    File file = rt_fopen(text_view(file_name), mode);
    if (!file) return fio_record(KOV_FIO_CANNOT_OPEN);
    const int error = transfer(file.get(), *array);
    const bool closed = rt_fclose(std::move(file)) == 0;
    return fio_record(error != 0 || closed ? error : KOV_FIO_IO_ERROR);
}

}  // namespace

int edit_file(std::string_view path) {
    if (string_option(SO_EDITOR).empty()) return KOV_FIO_NO_EDITOR;
    sm_shell(command_for_file(string_option(SO_EDITOR), path).c_str(), false);
    return 0;
}

}  // namespace kov

using namespace kov;

int sm_fio_f2a(const char* file_name, const char* array_name) try {
    return transfer_file(file_name, array_name, OpenMode::read_text, [&](std::FILE* file, const reference_rec& array) {
        return array.is_word_wrapped() ? read_wrapped(file, array) : read_lines(file, array, array_name);
    });
}
KOV_BOUNDARY(-1)

int sm_fio_a2f(const char* file_name, const char* array_name) try {
    return transfer_file(file_name, array_name, OpenMode::write_text, write_contents);
}
KOV_BOUNDARY(-1)

int sm_fio_editor(const char* array_name) try {
    if (string_option(SO_EDITOR).empty()) return fio_record(KOV_FIO_NO_EDITOR);
    const std::optional<std::string> path = create_temporary_file();
    if (!path) return fio_record(KOV_FIO_CANNOT_OPEN);
    const ScopeExit clean_up([&] { remove_file(*path); });

    const std::string name(text_view(array_name));
    if (const int error = sm_fio_a2f(path->c_str(), name.c_str())) return error;
    edit_file(*path);
    return sm_fio_f2a(path->c_str(), name.c_str());
}
KOV_BOUNDARY(-1)
