// Export and import of a screen's transactions: modes, occurrences, fetched ranges, before images and member data, as
// a stream of tagged lines, so that a screen can be rebuilt later with its pending changes.
#include "tm/export.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <kov/fields.h>
#include <kov/tm.h>

#include "fields/put.h"
#include "fields/reference.h"
#include "objects/application.h"
#include "objects/attributes.h"
#include "objects/field.h"
#include "objects/groups.h"
#include "objects/ids.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/files.h"
#include "tm/before_images.h"
#include "tm/notifications.h"
#include "tm/state.h"
#include "tm/table_view.h"
#include "tm/tree.h"

namespace kov {
namespace {

constexpr const char* export_file = "export.dat";

// The mark of a field written by the last export while the application ran in a web setting.
struct exported_attr : attr_rec {
    static constexpr AttrCode code = AttrCode::exported;
    bool exported = false;
};

void mark_exported(field_rec& field, bool exported) {
    exported_attr* attribute = attr_find<exported_attr>(field);
    if (!attribute && !exported) return;
    if (!attribute) {
        attr_insert(field, std::make_unique<exported_attr>());
        attribute = attr_find<exported_attr>(field);
    }
    attribute->exported = exported;
}

// Writes lines; every write goes out whole or the export fails.
class LineWriter {
public:
    explicit LineWriter(std::function<bool(std::string_view)> out) : out_(std::move(out)) {}

    void integer(std::int64_t value) {
        const std::uint64_t magnitude =
            value < 0 ? static_cast<std::uint64_t>(-value) : static_cast<std::uint64_t>(value);
        char digits[24];
        const int length = std::snprintf(digits, sizeof digits, "%llx", static_cast<unsigned long long>(magnitude));
        const int head = (length - 1) | (value < 0 ? 8 : 0);
        line_ += "0123456789abcdef"[head & 15];
        line_.append(digits, static_cast<std::size_t>(length));
    }
    void text(const std::optional<std::string>& value) {
        if (!value) {
            integer(-1);
            return;
        }
        integer(static_cast<std::int64_t>(value->size()));
        line_ += *value;
    }
    void tag(char tag) { line_ = tag; }
    bool end_line() {
        line_ += '\n';
        ok_ = ok_ && out_(line_);
        line_.clear();
        return ok_;
    }
    bool line(char tag) {
        this->tag(tag);
        return end_line();
    }
    bool ok() const { return ok_; }

private:
    std::function<bool(std::string_view)> out_;
    std::string line_;
    bool ok_ = true;
};

std::optional<reference_rec> member_reference(const field_rec& field, int occurrence = 1) {
    std::optional<reference_rec> reference = ref_resolve(field.number());
    if (!reference || !ref_seek_occurrence(*reference, occurrence)) return std::nullopt;
    return reference;
}

bool is_wrapped(const field_rec& field) {
    const std::optional<reference_rec> reference = ref_resolve(field.number());
    return reference && reference->is_word_wrapped();
}

std::string member_text(const field_rec& field, int occurrence) {
    const std::optional<reference_rec> reference = member_reference(field, occurrence);
    return reference ? ref_get_text(*reference) : std::string();
}

std::string wrapped_text(const field_rec& field) {
    std::optional<reference_rec> reference = ref_resolve(field.number());
    if (!reference) return {};
    reference->whole = true;
    return ref_get_whole_text(*reference);
}

bool writes_key(const tv_column_rec& entry) {
    return entry.flags.has(ColumnFlag::widget) && !entry.flags.has(ColumnFlag::expression);
}

bool write_block(LineWriter& out, tm_table_view_rec& record, bool all) {
    tm_context_rec* const transaction = record.transaction;
    screen_rec* const screen = transaction ? tm_screen_of(*transaction) : nullptr;
    if (!screen || !record.object) return false;
    current_screen = screen;
    transaction->current = &record;
    const int mode = transaction->mode;
    const bool web = prop_app_in_web();

    out.tag('O');
    out.integer(record.current_occurrence);
    out.integer(record.parenting_occurrence);
    out.end_line();
    const auto joined_lines = [&](char tag, const ColumnList& list) {
        for (const tv_column_rec& entry : list) {
            if (!entry.flags.has(ColumnFlag::joined) || !entry.flags.has(ColumnFlag::widget) ||
                entry.value_kind == ValueKind::same_server_view) {
                continue;
            }
            out.tag(tag);
            out.text(entry.value);
            out.text(entry.value_text);
            out.end_line();
        }
    };
    joined_lines('K', record.key_list);
    joined_lines('I', record.insert_list);
    for (const bi_range_rec& range : record.images.ranges) {
        out.tag('S');
        out.integer(range.first);
        out.integer(range.last);
        out.end_line();
    }
    for (const tv_column_rec& entry : record.key_list) {
        if (!writes_key(entry)) continue;
        out.tag('Q');
        out.text(entry.value);
        out.end_line();
    }
    for (const tv_column_rec& entry : record.select_list) {
        if (!writes_key(entry)) continue;
        out.tag('q');
        out.text(entry.value);
        out.end_line();
    }
    for (auto& [serial, image] : record.images) {
        (void)serial;
        out.tag('D');
        out.integer(image.status);
        out.integer(image.occurrence);
        out.end_line();
        std::size_t value = 0;
        for (const tv_column_rec& entry : record.key_list) {
            if (entry.flags.has(ColumnFlag::expression)) continue;
            if (entry.flags.has(ColumnFlag::widget)) {
                out.tag('k');
                out.text(value < image.key_values.size() ? image.key_values[value] : std::string());
                out.end_line();
            }
            ++value;
        }
        value = 0;
        for (const tv_column_rec& entry : record.select_list) {
            if (!entry.flags.has(ColumnFlag::widget)) continue;
            if (!entry.flags.has(ColumnFlag::expression)) {
                out.tag('n');
                out.text(value < image.select_values.size() ? image.select_values[value] : std::string());
                out.end_line();
            }
            ++value;
        }
        // A row whose key the database gave: read back without it, the row would be looked for by the key shown.
        if (!image.key_given_by_database.empty()) {
            out.tag('g');
            out.text(image.key_given_by_database);
            out.end_line();
        }
    }
    const std::vector<field_rec*> members = record.object->members;
    for (field_rec* const member : members) {
        if (web) mark_exported(*member, true);
        out.tag('N');
        out.text(tm_member_name(*member));
        out.end_line();
    }
    const int last = std::max(tv_occurrence_extent(record.object, static_cast<int>(TvExtent::with_data)),
                              tv_occurrence_extent(record.object, static_cast<int>(TvExtent::copied)));
    int pending = 0;
    const auto flush = [&] {
        if (pending == 0) return;
        out.tag('u');
        out.integer(pending);
        out.end_line();
        pending = 0;
    };
    for (int occurrence = 1; occurrence <= last && out.ok(); ++occurrence) {
        const bool unchanged = mode == TM_VIEW_MODE || mode == TM_INITIAL_MODE || !record.updatable ||
                               (bi_in_ranges(record.images.ranges, occurrence) && !record.images.live(occurrence));
        if (unchanged && !all) {
            ++pending;
            continue;
        }
        flush();
        for (field_rec* const member : members) {
            if (is_wrapped(*member)) {
                if (occurrence > 1) {
                    out.line('w');
                } else {
                    out.tag('d');
                    out.text(wrapped_text(*member));
                    out.end_line();
                }
                continue;
            }
            const std::string text = member_text(*member, occurrence);
            // Only a value that an image holds can be rebuilt from the image.
            const bi_image_rec* const image = record.images.live(occurrence);
            std::optional<std::string> old;
            if (image && !unchanged) old = bi_value_lookup(*member, occurrence, record.name);
            if (old && *old == text) {
                out.line('i');
            } else {
                out.tag('d');
                out.text(text);
                out.end_line();
            }
        }
    }
    flush();
    out.line('E');
    return out.ok();
}

int write_transaction(LineWriter& out, tm_context_rec& transaction, bool all,
                      const std::function<bool(const tm_table_view_rec&)>& wanted) {
    screen_rec* const saved_screen = current_screen;
    tm_table_view_rec* const saved_record = transaction.current;
    int result = 0;
    std::vector<tm_table_view_rec*> records;
    for (const std::unique_ptr<tm_table_view_rec>& record : transaction.table_views) records.push_back(record.get());
    for (tm_table_view_rec* const record : records) {
        if (!wanted(*record)) continue;
        out.tag('T');
        out.text(record->name);
        out.end_line();
        if (!write_block(out, *record, all)) {
            result = -1;
            break;
        }
    }
    if (result == 0 && !out.line('t')) result = -1;
    current_screen = saved_screen;
    transaction.current = saved_record;
    return result;
}

// Reads lines from the stream's bytes; a short line, a bad number or a bad name fails the import.
class LineReader {
public:
    explicit LineReader(std::string_view bytes) : buffer_(bytes) {}

    std::optional<char> peek() {
        if (at_ == buffer_.size()) return std::nullopt;
        return buffer_[at_];
    }
    std::optional<char> byte() {
        const std::optional<char> c = peek();
        if (c) ++at_;
        return c;
    }
    bool expect(char wanted) { return byte() == wanted; }
    bool end_line() { return expect('\n'); }

    // At most 32 bits, in the lower-case hexadecimal of the writer.
    std::optional<std::int32_t> integer() {
        const std::optional<int> head = digit();
        if (!head) return std::nullopt;
        const int count = (*head & 7) + 1;
        std::uint64_t value = 0;
        for (int n = 0; n < count; ++n) {
            const std::optional<int> d = digit();
            if (!d) return std::nullopt;
            value = value * 16 + static_cast<std::uint64_t>(*d);
        }
        const bool negative = (*head & 8) != 0;
        if (value > (negative ? std::uint64_t{1} << 31 : std::uint64_t{std::numeric_limits<std::int32_t>::max()})) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(value)
                                                  : static_cast<std::int64_t>(value));
    }
    // A text, or none for the length -1 (any length below 1 gives an empty text). Nothing for a short read.
    std::optional<std::optional<std::string>> nullable_text(std::size_t limit = std::size_t{1} << 24) {
        const std::optional<std::int32_t> length = integer();
        if (!length || *length < -1) return std::nullopt;
        if (*length == -1) return std::optional<std::string>();
        if (static_cast<std::size_t>(*length) > limit) return std::nullopt;
        std::string text;
        for (std::int32_t n = 0; n < *length; ++n) {
            const std::optional<char> c = byte();
            if (!c) return std::nullopt;
            text += *c;
        }
        return std::optional<std::string>(std::move(text));
    }
    std::optional<std::string> text(std::size_t limit = std::size_t{1} << 24) {
        const std::optional<std::optional<std::string>> value = nullable_text(limit);
        if (!value) return std::nullopt;
        return value->value_or("");
    }
    // A name of a table view, transaction or widget: below 32 characters, without blanks.
    std::optional<std::string> name() {
        std::optional<std::string> value = text(tm_name_limit);
        if (!value) return std::nullopt;
        if (std::any_of(value->begin(), value->end(),
                        [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0'; })) {
            return std::nullopt;
        }
        return value;
    }

private:
    std::optional<int> digit() {
        const std::optional<char> c = byte();
        if (!c) return std::nullopt;
        if (*c >= '0' && *c <= '9') return *c - '0';
        if (*c >= 'a' && *c <= 'f') return *c - 'a' + 10;
        return std::nullopt;
    }
    std::string_view buffer_;
    std::size_t at_ = 0;
};

constexpr std::int32_t max_occurrence = 1 << 20;

bool sane_occurrence(std::int32_t occurrence) { return occurrence >= -max_occurrence && occurrence <= max_occurrence; }

// The joined entry that a value line was written from. One field may feed several columns: their lines come in list
// order, so the line goes to the first entry of that field that no earlier line of this block has taken.
tv_column_rec* joined_entry(ColumnList& list, std::string_view value, std::vector<const tv_column_rec*>& taken) {
    for (tv_column_rec& entry : list) {
        if (entry.value == value && entry.flags.has(ColumnFlag::joined) &&
            entry.value_kind != ValueKind::same_server_view && std::ranges::find(taken, &entry) == taken.end()) {
            taken.push_back(&entry);
            return &entry;
        }
    }
    return nullptr;
}

// Which entries of a list the stream gives values for, in the stream's order.
struct NamedColumns {
    std::vector<int> entries;  // for each Q (q) line, the list entry it fills, or -1 when its values are dropped
};

std::vector<std::string> assemble(const ColumnList& list, const NamedColumns& named,
                                  const std::vector<std::string>& read, bool select) {
    std::vector<std::string> values;
    for (std::size_t index = 0; index < list.size(); ++index) {
        const tv_column_rec& entry = list[index];
        if (select ? !entry.flags.has(ColumnFlag::widget) : entry.flags.has(ColumnFlag::expression)) continue;
        std::string value;
        for (std::size_t line = 0; line < named.entries.size() && line < read.size(); ++line) {
            if (named.entries[line] == static_cast<int>(index)) value = read[line];
        }
        values.push_back(std::move(value));
    }
    return values;
}

const auto every_view = [](const tm_table_view_rec&) { return true; };

// Until a mode's command builds them, a table view's lists name no table.
bool lists_unbuilt(const tm_table_view_rec& record) { return record.table.empty(); }

// Reads a table view block. A dry run only checks the bytes, and that `target`, the record that the block is for where
// there is one, can take them; applying puts them into the record and its members.
int read_block(LineReader& in, tm_table_view_rec& record, bool apply, const tm_table_view_rec* target = nullptr) {
    tm_context_rec* const transaction = record.transaction;
    screen_rec* const screen = apply && transaction ? tm_screen_of(*transaction) : nullptr;
    if (apply && (!screen || !record.object)) return -1;
    if (apply) current_screen = screen;
    if (!in.expect('O')) return -1;
    const std::optional<std::int32_t> current = in.integer();
    const std::optional<std::int32_t> parenting = in.integer();
    if (!current || !parenting || !sane_occurrence(*current) || !sane_occurrence(*parenting) || !in.end_line()) {
        return -1;
    }
    if (apply) {
        record.current_occurrence = *current;
        record.parenting_occurrence = *parenting;
        transaction->current = &record;
        record.images.deleted_count = 0;
    }
    std::vector<const tv_column_rec*> taken;
    while (in.peek() == 'K' || in.peek() == 'I') {
        ColumnList& list = *in.byte() == 'K' ? record.key_list : record.insert_list;
        const std::optional<std::string> value = in.name();
        const std::optional<std::string> value_text = in.text();
        if (!value || !value_text || !in.end_line()) return -1;
        if (tv_column_rec* const entry = apply ? joined_entry(list, *value, taken) : nullptr) {
            entry->value_text = *value_text;
        }
    }
    std::vector<bi_range_rec> ranges;
    while (in.peek() == 'S') {
        in.byte();
        const std::optional<std::int32_t> first = in.integer();
        const std::optional<std::int32_t> last = in.integer();
        if (!first || !last || *first < 1 || *last < *first || *last > max_occurrence || !in.end_line()) return -1;
        ranges.push_back({*first, *last});
    }
    const auto read_named = [&](char tag, const ColumnList& list, NamedColumns& named) {
        while (in.peek() == tag) {
            in.byte();
            const std::optional<std::string> name = in.name();
            if (!name || !in.end_line()) return false;
            int found = -1;
            if (apply && tm_field_number(*name) != 0) {
                for (std::size_t index = 0; index < list.size(); ++index) {
                    if (list[index].value == *name) found = static_cast<int>(index);
                }
            }
            named.entries.push_back(found);
        }
        return true;
    };
    NamedColumns keys;
    NamedColumns selects;
    if (!read_named('Q', record.key_list, keys) || !read_named('q', record.select_list, selects)) return -1;

    BeforeImages images;
    // A table view whose transaction has not yet built its columns, as one only started, has no place for the values
    // of the images, nor for those of the members that equal them: all would be lost, the members emptied.
    if (in.peek() == 'D' && target && lists_unbuilt(*target)) return -1;
    while (in.peek() == 'D') {
        in.byte();
        const std::optional<std::int32_t> status = in.integer();
        const std::optional<std::int32_t> occurrence = in.integer();
        if (!status || !occurrence || *status < BI_UNDETERMINED || *status > BI_KEY_NULLED || *occurrence < 1 ||
            *occurrence > max_occurrence || !in.end_line()) {
            return -1;
        }
        std::vector<std::string> key_values;
        std::vector<std::string> select_values;
        while (in.peek() == 'k') {
            in.byte();
            const std::optional<std::string> value = in.text();
            if (!value || !in.end_line()) return -1;
            key_values.push_back(*value);
        }
        while (in.peek() == 'n') {
            in.byte();
            const std::optional<std::string> value = in.text();
            if (!value || !in.end_line()) return -1;
            select_values.push_back(*value);
        }
        if (key_values.size() > keys.entries.size() || select_values.size() > selects.entries.size()) return -1;
        // Files written before rows were marked so have no such line.
        std::string key_given_by_database;
        if (in.peek() == 'g') {
            in.byte();
            const std::optional<std::string> column = in.text();
            if (!column || column->empty() || !in.end_line()) return -1;
            key_given_by_database = *column;
        }
        bi_image_rec image;
        image.status = *status;
        image.occurrence = *occurrence;
        image.key_values = assemble(record.key_list, keys, key_values, false);
        image.select_values = assemble(record.select_list, selects, select_values, true);
        image.key_given_by_database = std::move(key_given_by_database);
        if (*status == BI_DELETED) {
            if (images.deleted(*occurrence)) return -1;
            ++images.deleted_count;
        }
        if (!images.add(std::move(image))) return -1;
    }
    if (apply) {
        const int deleted = images.deleted_count;
        record.images = std::move(images);
        record.images.deleted_count = deleted;
        record.images.ranges = std::move(ranges);
        bi_ranges_merge(record.images.ranges);
    }

    // The members, each with its array cleared; a name of no member of this table view reads its data and drops it.
    std::vector<field_rec*> members;
    std::vector<field_rec*> named_fields;
    while (in.peek() == 'N') {
        in.byte();
        const std::optional<std::string> name = in.name();
        if (!name || !in.end_line()) return -1;
        const int number = apply ? tm_field_number(*name) : 0;
        field_rec* const field = number != 0 ? screen->field(number) : nullptr;
        named_fields.push_back(field);
        const bool own = field && std::find(record.object->members.begin(), record.object->members.end(), field) !=
                                      record.object->members.end();
        if (own) sm_1clear_array(field->number());
        members.push_back(own ? field : nullptr);
    }
    int occurrence = 1;
    while (in.peek() && in.peek() != 'E') {
        if (occurrence > max_occurrence) return -1;
        if (in.peek() == 'u') {
            in.byte();
            const std::optional<std::int32_t> count = in.integer();
            if (!count || *count < 1 || *count > max_occurrence - occurrence + 1 || !in.end_line()) return -1;
            for (field_rec* const field : named_fields) {
                if (!field) continue;
                const std::optional<reference_rec> reference = ref_resolve(field->number());
                const int limit = reference ? ref_max_occurrences(*reference) : 0;
                for (int at = occurrence; at < occurrence + *count && at <= limit; ++at) {
                    sm_o_bitop(field->number(), at, BIT_SET, N_VALIDED);
                }
            }
            occurrence += *count;
            continue;
        }
        if (members.empty()) return -1;
        for (field_rec* const member : members) {
            const std::optional<char> tag = in.byte();
            if (tag == 'd') {
                const std::optional<std::optional<std::string>> value = in.nullable_text();
                if (!value) return -1;
                if (member && *value) {
                    std::optional<reference_rec> reference =
                        is_wrapped(*member) ? ref_resolve(member->number()) : member_reference(*member, occurrence);
                    if (reference) {
                        reference->whole = is_wrapped(*member);
                        fld_put_ref(*reference, **value);
                    }
                }
            } else if (tag == 'i') {
                if (member) {
                    if (std::optional<reference_rec> reference = member_reference(*member, occurrence)) {
                        const std::optional<std::string> old = bi_value_lookup(*member, occurrence, record.name);
                        if (old) fld_put_ref(*reference, *old);
                    }
                }
            } else if (tag != 'w') {
                return -1;
            }
            if (!in.end_line()) return -1;
        }
        ++occurrence;
    }
    if (!in.expect('E') || !in.end_line()) return -1;
    return 0;
}

using Wanted = std::function<bool(const tm_table_view_rec&)>;

// How a dry run of a transaction's table views takes the records they are for.
enum class Targets : bool {
    as_they_come,  // a screen's import makes each transaction's mode before its table views are read
    as_they_stand,
};

int read_transaction(LineReader& in, const Wanted& wanted, bool apply, Targets targets = Targets::as_they_come) {
    tm_context_rec* const transaction = tm_current();
    if (apply && !transaction) return -1;
    screen_rec* const saved_screen = current_screen;
    const ScreenHandle saved_handle = saved_screen ? saved_screen->handle : no_screen_handle;
    tm_table_view_rec* const saved_record = transaction ? transaction->current : nullptr;
    const bool tracking = tm_set_tracking(false);
    int result = 0;
    while (result == 0 && in.peek() == 'T') {
        in.byte();
        const std::optional<std::string> name = in.name();
        if (!name || !in.end_line()) {
            result = -1;
            break;
        }
        if (!apply) {
            tm_table_view_rec scratch;
            const bool checked = transaction && targets == Targets::as_they_stand;
            result = read_block(in, scratch, false, checked ? find_tv(*name) : nullptr);
            continue;
        }
        tm_table_view_rec* const record = find_tv(*name);
        if (!record || !wanted(*record)) {
            result = -1;
            break;
        }
        result = read_block(in, *record, true);
    }
    if (result == 0 && (!in.expect('t') || !in.end_line())) result = -1;
    tm_set_tracking(tracking);
    if (find_screen(saved_handle)) current_screen = saved_screen;
    if (transaction && tm_current() == transaction) transaction->current = saved_record;
    return result;
}

std::optional<std::string> slurp(const TmRead& read) {
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const int got = read(buffer, static_cast<int>(sizeof buffer));
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(std::min(got, static_cast<int>(sizeof buffer))));
        if (bytes.size() > (std::size_t{1} << 30)) return std::nullopt;
    }
    return bytes;
}

// A transaction export read first without effect, so that damaged bytes change nothing.
int import_transaction(std::string_view bytes, const Wanted& wanted) {
    LineReader check(bytes);
    if (read_transaction(check, wanted, false, Targets::as_they_stand) != 0 || check.peek()) return -1;
    LineReader in(bytes);
    return read_transaction(in, wanted, true);
}

int read_screen(LineReader& in, bool apply, const std::string& own) {
    tm_context_rec* const saved = tm_current();
    int result = 0;
    int groups = 0;
    while (result == 0 && in.peek() == 'Z') {
        in.byte();
        const std::optional<std::int32_t> mode = in.integer();
        const std::optional<std::string> name = in.name();
        if (!mode || !name || !in.end_line()) return -1;
        ++groups;
        if (apply) {
            const auto& transactions = tm_transactions();
            if (std::any_of(transactions.begin(), transactions.end(),
                            [&](const auto& transaction) { return transaction.get() == saved; })) {
                tm_set_current(saved);
            }
            const std::string command = name->empty() ? "change " + own : "start " + *name;
            if ((result = sm_tm_command(command.c_str())) != 0) break;
            const char* restore = "";
            switch (*mode) {
                case TM_INITIAL_MODE: restore = "close"; break;
                case TM_NEW_MODE: restore = "copy"; break;
                case TM_VIEW_MODE: restore = "copy_for_view"; break;
                case TM_UPDATE_MODE: restore = "copy_for_update"; break;
                default: break;
            }
            if (*restore && (result = sm_tm_command(restore)) != 0) break;
        }
        result = read_transaction(in, every_view, apply);
    }
    if (result != 0) return result;
    if (!in.expect('z')) return -1;
    const std::optional<std::string> name = in.name();
    if (!name || !in.end_line()) return -1;
    if (apply && groups > 0) result = sm_tm_command(("change " + (name->empty() ? own : *name)).c_str());
    return result;
}

std::string own_name() { return current_screen ? tm_default_transaction_name(*current_screen) : std::string(); }

}  // namespace

int tm_export_data(const TmWrite& write, bool all) {
    tm_context_rec* const transaction = tm_current();
    if (!transaction || !write) return -1;
    LineWriter out(write);
    return write_transaction(out, *transaction, all, every_view);
}

int tm_import_data(const TmRead& read) {
    if (!read) return -1;
    const std::optional<std::string> bytes = slurp(read);
    return bytes ? import_transaction(*bytes, every_view) : -1;
}

int tm_export_screen_data(const TmWrite& write, bool all) {
    if (!write || tm_transactions().empty() || !current_screen) return -1;
    screen_rec& screen = *current_screen;
    for (const std::unique_ptr<field_rec>& field : screen.fields) mark_exported(*field, false);
    tm_context_rec* const saved = tm_current();
    const std::string own = tm_default_transaction_name(screen);
    LineWriter out(write);
    int result = 0;
    std::vector<tm_context_rec*> transactions;
    for (const std::unique_ptr<tm_context_rec>& transaction : tm_transactions()) {
        if (transaction->screen == screen.handle) transactions.push_back(transaction.get());
    }
    for (tm_context_rec* const transaction : transactions) {
        tm_set_current(transaction);
        out.tag('Z');
        out.integer(transaction->mode);
        out.text(transaction->name == own ? std::string() : transaction->name);
        out.end_line();
        if ((result = write_transaction(out, *transaction, all, every_view)) != 0) break;
    }
    tm_set_current(saved);
    out.tag('z');
    out.text(saved && saved->screen == screen.handle && saved->name != own ? saved->name : std::string());
    out.end_line();
    return result != 0 || !out.ok() ? -1 : 0;
}

int tm_import_screen_data(const TmRead& read) {
    if (!read || !current_screen) return -1;
    const std::optional<std::string> bytes = slurp(read);
    if (!bytes) return -1;
    const std::string own = own_name();
    LineReader check(*bytes);
    if (read_screen(check, false, own) != 0 || check.peek()) return -1;
    LineReader in(*bytes);
    return read_screen(in, true, own);
}

}  // namespace kov

using namespace kov;

namespace {

TmWrite writer_of(void* stream, sm_tm_write_function write) {
    if (!write) return {};
    return [stream, write](std::string_view bytes) {
        return write(stream, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
    };
}

TmRead reader_of(void* stream, sm_tm_read_function read) {
    if (!read) return {};
    return [stream, read](char* buffer, int count) { return read(stream, buffer, count); };
}

// Transfers over "export.dat"; writing replaces it. -1 when it cannot be opened; else the transfer's result, or -1
// when the file cannot be closed cleanly.
int close_after(File file, int result) {
    const bool closed = rt_fclose(std::move(file)) == 0;
    return result != 0 ? result : (closed ? 0 : -1);
}

int write_file(const std::function<int(const TmWrite&)>& transfer) {
    std::remove(export_file);
    File file = rt_fopen(export_file, OpenMode::write);
    if (!file) return -1;
    std::FILE* const stream = file.get();
    return close_after(std::move(file), transfer([stream](std::string_view bytes) {
                           return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
                       }));
}

int read_file(const std::function<int(const TmRead&)>& transfer) {
    File file = rt_fopen(export_file, OpenMode::read);
    if (!file) return -1;
    std::FILE* const stream = file.get();
    return close_after(std::move(file), transfer([stream](char* buffer, int count) {
                           return static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(count), stream));
                       }));
}

int export_some(const std::function<bool(const tm_table_view_rec&)>& wanted, bool single, const char* name) {
    tm_context_rec* const transaction = tm_current();
    if (!transaction || !name) return -1;
    if (single && !find_tv(name)) return -1;
    return write_file([&](const TmWrite& write) {
        LineWriter out(write);
        return write_transaction(out, *transaction, false, wanted);
    });
}

int import_some(const std::function<bool(const tm_table_view_rec&)>& wanted, const char* name) {
    if (!tm_current() || !name) return -1;
    return read_file([&](const TmRead& read) {
        const std::optional<std::string> bytes = slurp(read);
        return bytes ? import_transaction(*bytes, wanted) : -1;
    });
}

bool in_server_view(const tm_table_view_rec& record, std::string_view name) {
    return record.server_view && record.server_view->name == name;
}

}  // namespace

int sm_tm_export_data(void* stream, sm_tm_write_function write, int all) try {
    return tm_export_data(writer_of(stream, write), all != 0);
}
KOV_BOUNDARY(-1)
int sm_tm_import_data(void* stream, sm_tm_read_function read) try { return tm_import_data(reader_of(stream, read)); }
KOV_BOUNDARY(-1)
int sm_tm_export_screen_data(void* stream, sm_tm_write_function write, int all) try {
    return tm_export_screen_data(writer_of(stream, write), all != 0);
}
KOV_BOUNDARY(-1)
int sm_tm_import_screen_data(void* stream, sm_tm_read_function read) try {
    return tm_import_screen_data(reader_of(stream, read));
}
KOV_BOUNDARY(-1)

int sm_tm_export_data_fp() try {
    if (!tm_current()) return -1;
    return write_file([](const TmWrite& write) { return tm_export_data(write, false); });
}
KOV_BOUNDARY(-1)
int sm_tm_import_data_fp() try {
    return read_file([](const TmRead& read) { return tm_import_data(read); });
}
KOV_BOUNDARY(-1)
int sm_tm_export_screen_data_fp() try {
    if (tm_transactions().empty()) return -1;
    return write_file([](const TmWrite& write) { return tm_export_screen_data(write, true); });
}
KOV_BOUNDARY(-1)
int sm_tm_import_screen_data_fp() try {
    return read_file([](const TmRead& read) { return tm_import_screen_data(read); });
}
KOV_BOUNDARY(-1)

int sm_tm_export_sv_data_fp(const char* server_view) try {
    const std::string name = server_view ? server_view : "";
    return export_some([&](const tm_table_view_rec& record) { return in_server_view(record, name); }, false,
                       server_view);
}
KOV_BOUNDARY(-1)
int sm_tm_import_sv_data_fp(const char* server_view) try {
    const std::string name = server_view ? server_view : "";
    return import_some([&](const tm_table_view_rec& record) { return in_server_view(record, name); }, server_view);
}
KOV_BOUNDARY(-1)
int sm_tm_export_tv_data_fp(const char* table_view) try {
    const std::string name = table_view ? table_view : "";
    return export_some([&](const tm_table_view_rec& record) { return record.name == name; }, true, table_view);
}
KOV_BOUNDARY(-1)
int sm_tm_import_tv_data_fp(const char* table_view) try {
    const std::string name = table_view ? table_view : "";
    return import_some([&](const tm_table_view_rec& record) { return record.name == name; }, table_view);
}
KOV_BOUNDARY(-1)

int sm_tm_ap_exported(int field_object) try {
    const object_rec* const object = obj_from_id(field_object);
    const field_rec* const field =
        object && object->kind == ObjectKind::field ? static_cast<const field_rec*>(object) : nullptr;
    const exported_attr* const attribute = field ? attr_find<exported_attr>(*field) : nullptr;
    return attribute && attribute->exported ? 1 : 0;
}
KOV_BOUNDARY(-1)
