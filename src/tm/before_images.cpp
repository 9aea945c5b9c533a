// Before images: taken on an occurrence's first change, compared to tell inserts, updates and key changes apart, and
// read back by old value.
#include "tm/before_images.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <list>
#include <ranges>
#include <set>
#include <span>
#include <unordered_set>
#include <utility>

#include <kov/fields.h>
#include <kov/tm.h>

#include "fields/amounts.h"
#include "fields/bit_operations.h"
#include "fields/field_info.h"
#include "fields/put.h"
#include "fields/reference.h"
#include "fields/text_edits.h"
#include "objects/field.h"
#include "objects/groups.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/format.h"
#include "runtime/memory.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "tm/errors.h"
#include "tm/notifications.h"
#include "tm/properties.h"
#include "tm/rows_below.h"
#include "tm/state.h"
#include "tm/table_view.h"
#include "tm/tree.h"

namespace kov {

// --- The image list ---

BeforeImages::BeforeImages(const BeforeImages& other) { *this = other; }

BeforeImages& BeforeImages::operator=(const BeforeImages& other) {
    if (this == &other) return *this;
    clear();
    other.settle();
    for (const auto& [serial, image] : other.images_) add(image);
    ranges = other.ranges;
    deleted_count = other.deleted_count;
    return *this;
}

std::vector<BeforeImages::LiveEntry>::iterator BeforeImages::live_at(int occurrence) {
    return std::lower_bound(live_.begin(), live_.end(), occurrence,
                            [](const LiveEntry& entry, int wanted) { return entry.occurrence < wanted; });
}

void BeforeImages::settle() const {
    if (!unsettled_) return;
    for (const LiveEntry& entry : live_) entry.image->occurrence = entry.occurrence;
    unsettled_ = false;
}

bi_image_rec* BeforeImages::live(int occurrence) {
    const auto found = live_at(occurrence);
    if (found == live_.end() || found->occurrence != occurrence) return nullptr;
    found->image->occurrence = occurrence;
    return found->image;
}

bi_image_rec* BeforeImages::deleted(int number) {
    const auto found = deleted_.find(number);
    return found != deleted_.end() ? &images_.at(found->second) : nullptr;
}

bi_image_rec* BeforeImages::add(bi_image_rec image) {
    if (image.status != BI_DELETED && live(image.occurrence)) return nullptr;
    const Serial serial = next_serial_++;
    bi_image_rec& added = images_.emplace(serial, std::move(image)).first->second;
    if (added.status == BI_DELETED) {
        deleted_[added.occurrence] = serial;
    } else {
        live_.insert(live_at(added.occurrence), {added.occurrence, serial, &added});
    }
    return &added;
}

void BeforeImages::remove(const bi_image_rec& image) {
    if (image.status == BI_DELETED) {
        const auto found = deleted_.find(image.occurrence);
        if (found == deleted_.end() || &images_.at(found->second) != &image) return;
        images_.erase(found->second);
        deleted_.erase(found);
        return;
    }
    const auto found = live_at(image.occurrence);
    if (found == live_.end() || found->image != &image) return;
    images_.erase(found->serial);
    live_.erase(found);
}

void BeforeImages::clear() {
    images_.clear();
    live_.clear();
    deleted_.clear();
    unsettled_ = false;
}

void BeforeImages::shift(int from, int delta) {
    // The order by occurrence stays: the rows that moved past each other were deleted first.
    for (auto entry = live_at(from); entry != live_.end(); ++entry) entry->occurrence += delta;
    unsettled_ = true;
}

const bi_image_rec* BeforeImages::after(Serial serial, Serial* found) const {
    settle();
    const auto next = images_.upper_bound(serial);
    if (next == images_.end()) return nullptr;
    *found = next->first;
    return &next->second;
}

const bi_image_rec* BeforeImages::before(Serial serial, Serial* found) const {
    settle();
    auto next = serial == 0 ? images_.end() : images_.lower_bound(serial);
    if (next == images_.begin()) return nullptr;
    --next;
    *found = next->first;
    return &next->second;
}

KeptMarks::KeptMarks(const reference_rec& member)
    : member_(member),
      modified_(fld_bitop_ref(member, BIT_TST, N_MDT) == 1),
      valid_(fld_bitop_ref(member, BIT_TST, N_VALIDED) == 1) {}

KeptMarks::~KeptMarks() {
    fld_bitop_ref(member_, modified_ ? BIT_SET : BIT_CLR, N_MDT);
    fld_bitop_ref(member_, valid_ ? BIT_SET : BIT_CLR, N_VALIDED);
}

// --- Ranges ---

void bi_ranges_merge(std::vector<bi_range_rec>& ranges) {
    std::sort(ranges.begin(), ranges.end(),
              [](const bi_range_rec& a, const bi_range_rec& b) { return a.first < b.first; });
    std::vector<bi_range_rec> merged;
    for (const bi_range_rec& range : ranges) {
        if (!merged.empty() && range.first <= merged.back().last + 1) {
            merged.back().last = std::max(merged.back().last, range.last);
        } else {
            merged.push_back(range);
        }
    }
    ranges = std::move(merged);
}

void bi_range_add(std::vector<bi_range_rec>& ranges, int occurrence) {
    ranges.push_back({occurrence, occurrence});
    bi_ranges_merge(ranges);
}

bool bi_in_ranges(const std::vector<bi_range_rec>& ranges, int occurrence) {
    const auto found = std::upper_bound(ranges.begin(), ranges.end(), occurrence,
                                        [](int wanted, const bi_range_rec& range) { return wanted < range.first; });
    return found != ranges.begin() && occurrence <= std::prev(found)->last;
}

namespace {

struct DeltaWalk {
    std::string name;
    const tm_table_view_rec* record;
    BeforeImages::Serial position;
};
std::list<DeltaWalk> delta_walks;
std::uint8_t delta_counter = 0;
bool save_backward = false;
bool old_context_rule = false;

std::optional<reference_rec> field_on_screen(std::string_view widget) {
    if (!current_screen || widget.empty()) return std::nullopt;
    if (widget.starts_with("#")) return ref_resolve_on_screen(*current_screen, tm_field_number(widget));
    return ref_resolve_on_screen(*current_screen, widget);
}

// The current text of a member at an occurrence; a word-wrapped array is one text, at most its onscreen length times
// its occurrences.
std::optional<std::string> current_text(std::optional<reference_rec> reference, int occurrence) {
    if (!reference || !reference->field) return std::nullopt;
    if (reference->is_word_wrapped()) {
        std::string text = ref_get_whole_text(*reference);
        const std::size_t limit = static_cast<std::size_t>(reference->field->length) *
                                  static_cast<std::size_t>(std::max(ref_max_occurrences(*reference), 1));
        if (text.size() > limit) text.resize(limit);
        return text;
    }
    if (!ref_seek_occurrence(*reference, occurrence)) return std::nullopt;
    return ref_get_text(*reference);
}

std::optional<std::string> current_text(std::string_view widget, int occurrence) {
    return current_text(field_on_screen(widget), occurrence);
}

bool is_null_text(std::string_view widget, std::string_view text) {
    if (text.empty() || trim(text).empty()) return true;
    const std::optional<reference_rec> reference = field_on_screen(widget);
    if (!reference) return false;
    if (const std::optional<std::string> null_text = val_null_text(*reference); null_text && text == *null_text) {
        return true;
    }
    if (reference->element() && reference->element()->bits.char_edit() == CharEdit::digits) {
        return std::none_of(text.begin(), text.end(),
                            [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    }
    return false;
}

bool takes_key_value(const tv_column_rec& entry) { return !entry.flags.has(ColumnFlag::expression); }
bool takes_select_value(const tv_column_rec& entry) { return entry.flags.has(ColumnFlag::widget); }

int compute_status(tm_table_view_rec& record, const bi_image_rec& image) {
    std::size_t value = 0;
    bool changed = false;
    for (const tv_column_rec& entry : record.select_list) {
        if (!takes_select_value(entry)) continue;
        const std::string& old = value < image.select_values.size() ? image.select_values[value] : std::string();
        ++value;
        if (current_text(entry.widget, image.occurrence).value_or("") != old) changed = true;
    }
    if (!changed) return BI_UNCHANGED;
    if (!bi_in_ranges(record.images.ranges, image.occurrence)) return BI_INSERTED;
    value = 0;
    bool own_key = false;
    for (const tv_column_rec& entry : record.key_list) {
        if (!takes_key_value(entry)) continue;
        const std::string& old = value < image.key_values.size() ? image.key_values[value] : std::string();
        ++value;
        if (entry.flags.has(ColumnFlag::joined)) continue;
        const std::string now = current_text(entry.widget, image.occurrence).value_or("");
        if (now != old) return is_null_text(entry.widget, now) ? BI_KEY_NULLED : BI_KEY_CHANGED;
        own_key = own_key || entry.flags.has(ColumnFlag::widget);
    }
    // A row fetched with an empty key of its own (another program stored it so) and now emptied, by a clear or by
    // hand, is deleted as a row whose key was emptied is: an UPDATE would leave a blank row in the table.
    const auto emptied = [&](const tv_column_rec& entry) {
        return !takes_select_value(entry) ||
               is_null_text(entry.widget, current_text(entry.widget, image.occurrence).value_or(""));
    };
    if (own_key && std::ranges::all_of(record.select_list, emptied)) return BI_KEY_NULLED;
    return BI_UPDATED;
}

tm_table_view_rec* current_record() {
    tm_context_rec* const transaction = tm_current();
    return transaction ? transaction->current : nullptr;
}

// As tv_mode_save sets a mode: a mode saved while a select runs is the one restored after it, so it changes too.
void set_select_mode(tm_table_view_rec& record, SelectMode mode) {
    record.select_mode = mode;
    if (record.saved_select_mode != SelectMode::saved_none) record.saved_select_mode = mode;
}

// Rows that the form deleted after the kept saves wrote them, and that another save deletes now (on another
// connection, or with a commit): that save owns them from here on, and a rollback of the kept saves leaves them alone.
void release_deleted_since(bi_uncommitted_rec& kept) {
    for (const auto& [number, kept_number] : kept.deletion_numbers) {
        if (kept_number == 0) continue;
        if (const bi_image_rec* const image = kept.images.deleted(kept_number)) kept.images.remove(*image);
        std::erase_if(kept.parents_deleted, [&](const auto& entry) { return entry.second == kept_number; });
    }
    kept.deletion_numbers.clear();
}

// The record's deleted rows go with its images, and the images made again number from 1: a child that named one names
// none. Where a save of one table view keeps images for a rollback, it has noted the child's parent there first.
void forget_deleted_parents(tm_table_view_rec& record) {
    for (tm_table_view_rec* const child : tv_child_records(record)) {
        if (child->parenting_occurrence < 0) child->parenting_occurrence = 0;
    }
    for (bi_uncommitted_rec& kept : record.uncommitted) release_deleted_since(kept);
}

int take_image(tm_table_view_rec& record, int occurrence, bi_image_rec& image);

// The rows whose key the database gave, by occurrence: the column it gave.
using KeysGiven = std::vector<std::pair<int, std::string>>;

KeysGiven keys_given_by_database(BeforeImages& images) {
    KeysGiven given;
    for (auto& [serial, image] : images) {
        if (image.status != BI_DELETED && !image.key_given_by_database.empty())
            given.emplace_back(image.occurrence, image.key_given_by_database);
    }
    return given;
}

// Such a row counts as fetched from now on with what the form shows of it, and its image still says that the form
// does not know its key.
void keep_as_fetched(tm_table_view_rec& record, int occurrence, std::string column) {
    bi_image_rec image;
    if (take_image(record, occurrence, image) != 0) return;
    image.key_given_by_database = std::move(column);
    record.images.add(std::move(image));
}

// Starts a selection: the lists are built again and the images and ranges go, unless the ranges are to stay; with them
// stay the images of rows whose key the database gave.
int start_selection(tm_table_view_rec& record, bool keep_ranges, bool after_save) {
    if (after_save && !record.flags.empty()) {
        if (const int error = bi_refresh_versions(record)) return error;
    }
    const KeysGiven given = keep_ranges ? keys_given_by_database(record.images) : KeysGiven();
    std::vector<bi_range_rec> ranges = std::move(record.images.ranges);
    std::shared_ptr<sql_info_rec> sql_info = std::move(record.sql_info);
    tv_free_lists(record);
    record.sql_info = std::move(sql_info);
    set_select_mode(record, SelectMode::update);
    const std::string name = record.name;
    if (const int error = rd_nonselect_info(name, record, record.link)) return error;
    forget_deleted_parents(record);
    record.images.clear();
    record.images.deleted_count = 0;
    record.images.ranges = keep_ranges ? std::move(ranges) : std::vector<bi_range_rec>();
    // A new selection replaces the rows that saves left uncommitted.
    if (!keep_ranges) record.uncommitted.clear();
    for (const auto& [occurrence, column] : given) keep_as_fetched(record, occurrence, column);
    return 0;
}

// The value of a version column, amount formatting stripped and read as the type class wants.
std::string version_after(const std::string& old, const tv_column_rec& entry, bool increment, std::string_view widget) {
    const std::optional<reference_rec> reference = field_on_screen(widget);
    const std::string plain = reference ? val_strip_amount_ref(*reference, old) : old;
    if (entry.type_class == TypeClass::real) {
        const double value = std::strtod(plain.c_str(), nullptr) + (increment ? 1.0 : 0.0);
        // Every digit a double holds exactly: six would stop a version from growing once it passed a million.
        return format_text("%.15g", value);
    }
    // The same width on every build, so a version near the 32-bit limit counts on instead of wrapping.
    const std::int64_t value = std::strtoll(plain.c_str(), nullptr, 10) + (increment ? 1 : 0);
    return format_text("%d", value);
}

int write_version(const std::string& widget, int occurrence, const std::string& text) {
    std::optional<reference_rec> reference = field_on_screen(widget);
    if (!reference || !ref_seek_occurrence(*reference, occurrence)) return DM_TM_ERR_VC_FIELD;
    return fld_put_ref(*reference, text) == 0 ? 0 : DM_TM_ERR_VC_FIELD;
}

// Restores the current transaction and screen when a lookup switched them.
class LookupContext {
public:
    explicit LookupContext(tm_table_view_rec* record) : transaction_(tm_current()) {
        if (!record || !record->transaction) return;
        tm_set_current(record->transaction);
        if (screen_rec* const screen = tm_screen_of(*record->transaction)) screen_.emplace(*screen);
    }
    LookupContext(const LookupContext&) = delete;
    LookupContext& operator=(const LookupContext&) = delete;
    ~LookupContext() {
        screen_.reset();
        tm_set_current(transaction_);
    }

private:
    tm_context_rec* transaction_;
    std::optional<CurrentScreenScope> screen_;
};

tm_table_view_rec* record_of_member(const field_rec& field) {
    return field.table_view ? tv_record_of_object(*field.table_view) : nullptr;
}

tm_table_view_rec* chosen_record(const field_rec& field, std::string_view table_view) {
    if (!table_view.empty()) {
        const screen_rec* const screen = field.owner;
        const table_view_rec* const view = screen ? tv_object_find(table_view, *screen) : nullptr;
        return view ? tv_record_of_object(*view) : nullptr;
    }
    tm_table_view_rec* const current = current_record();
    if (tm_command.selecting) {
        if (current && field.table_view == current->object) return nullptr;
        return current ? current->parent : nullptr;
    }
    if (old_context_rule || tm_command.in_progress) return current;
    return record_of_member(field);
}

// One field may feed several columns, each through a reference that names an occurrence of its own. An entry whose
// occurrence is the one asked for wins; failing that, the first entry of the field.
std::optional<std::string> image_value(tm_table_view_rec& record, const field_rec& field, int occurrence,
                                       int subscript) {
    const bi_image_rec* const image =
        occurrence < 0 ? record.images.deleted(-occurrence) : record.images.live(occurrence);
    const std::string widget = tm_member_name(field);
    for (const bool exact : {true, false}) {
        const auto names = [&](const tv_column_rec& entry) {
            return entry.widget == widget && (!exact || entry.reference_occurrence == subscript);
        };
        if (image) {
            std::size_t value = 0;
            for (const tv_column_rec& entry : record.key_list) {
                if (!takes_key_value(entry)) continue;
                if (entry.flags.has(ColumnFlag::widget) && names(entry) && value < image->key_values.size()) {
                    return image->key_values[value];
                }
                ++value;
            }
            value = 0;
            for (const tv_column_rec& entry : record.select_list) {
                if (!takes_select_value(entry)) continue;
                if (names(entry) && value < image->select_values.size()) return image->select_values[value];
                ++value;
            }
        }
        for (const ColumnList* list : {&record.key_list, &record.insert_list}) {
            for (const tv_column_rec& entry : *list) {
                if (entry.flags.has_all({ColumnFlag::joined, ColumnFlag::widget}) && names(entry) &&
                    entry.value_kind != ValueKind::same_server_view) {
                    return entry.value_text;
                }
            }
        }
    }
    return std::nullopt;
}

bool belongs_to(const tm_table_view_rec& record, const field_rec& field) {
    if (field.table_view && field.table_view == record.object) return true;
    const std::string widget = tm_member_name(field);
    for (const tv_column_rec& entry : record.key_list) {
        if (entry.flags.has(ColumnFlag::joined) && entry.value_kind == ValueKind::same_server_view &&
            entry.widget == widget) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> lookup_in(tm_table_view_rec* record, field_rec& field, int occurrence, int subscript = 0) {
    if (!record) return std::string();
    const LookupContext context(old_context_rule ? nullptr : record);
    if (!old_context_rule && record->object && field.owner != record->object->owner) return std::string();
    if (std::optional<std::string> found = image_value(*record, field, occurrence, subscript)) return found;
    if (belongs_to(*record, field)) return std::nullopt;
    return std::string();
}

// A field asked for by name, and the occurrence that the name gives it (0 when it names none).
struct LookupField {
    field_rec* field = nullptr;
    int subscript = 0;
};

int subscript_of(const reference_rec& reference) { return reference.whole ? 0 : reference.occurrence; }

LookupField field_for_lookup(std::string_view name) {
    if (old_context_rule) {
        const std::optional<reference_rec> reference =
            current_screen ? ref_resolve_on_screen(*current_screen, name) : std::nullopt;
        return reference ? LookupField{reference->field, subscript_of(*reference)} : LookupField{};
    }
    const std::optional<reference_rec> reference = ref_resolve(name);
    return reference && reference->is_field() ? LookupField{reference->field, subscript_of(*reference)} : LookupField{};
}

// A getter's answer: the image value, else the current text for a live occurrence.
const char* getter_answer(LookupField asked, int occurrence, std::string_view table_view) {
    field_rec* const field = asked.field;
    if (!field) return nullptr;
    std::optional<std::string> value = bi_value_lookup(*field, occurrence, table_view, asked.subscript);
    if (!value && occurrence >= 1) {
        std::optional<reference_rec> reference = ref_from_field(*field);
        if (reference && ref_seek_occurrence(*reference, occurrence)) value = ref_get_text(*reference);
    }
    return value ? lent_text(*value) : nullptr;
}

field_rec* field_by_number(int field_number) { return current_screen ? current_screen->field(field_number) : nullptr; }

}  // namespace

// --- Statuses and images ---

bool bi_saved_by_update(int status) {
    return status == BI_UPDATED || (status == BI_KEY_CHANGED && tm_settings.primary_key_update);
}

bool bi_saved_by_insert(int status) {
    return status == BI_INSERTED || (status == BI_KEY_CHANGED && !tm_settings.primary_key_update);
}

bool bi_saved_by_delete(int status) {
    return status == BI_DELETED || status == BI_KEY_NULLED ||
           (status == BI_KEY_CHANGED && !tm_settings.primary_key_update);
}

int bi_status(tm_table_view_rec& record, int occurrence) {
    bi_image_rec* const image = occurrence < 0 ? record.images.deleted(-occurrence) : record.images.live(occurrence);
    if (!image) return BI_UNCHANGED;
    if (image->status == BI_UNDETERMINED) image->status = compute_status(record, *image);
    return image->status;
}

const tv_column_rec* bi_changed_key_left_out(tm_table_view_rec& record, int occurrence, const ColumnList& written) {
    const bi_image_rec* const image = record.images.live(occurrence);
    if (!image) return nullptr;
    std::size_t value = 0;
    for (const tv_column_rec& entry : record.key_list) {
        if (!takes_key_value(entry)) continue;
        const std::string& old = value < image->key_values.size() ? image->key_values[value] : std::string();
        ++value;
        if (entry.flags.has(ColumnFlag::joined)) continue;
        if (current_text(entry.widget, occurrence).value_or("") == old) continue;
        const tv_column_rec* const update = tv_column_find(ColumnMatch::column, entry.column, written);
        if (!update || update->flags.has(ColumnFlag::left_out)) return &entry;
    }
    return nullptr;
}

std::optional<std::string> bi_old_text(tm_table_view_rec& record, int occurrence, std::string_view widget) {
    const bi_image_rec* const image =
        occurrence < 0 ? record.images.deleted(-occurrence) : record.images.live(occurrence);
    if (!image) return std::nullopt;
    const auto find_in = [&](const ColumnList& list, const std::vector<std::string>& values,
                             bool (*takes)(const tv_column_rec&)) -> std::optional<std::string> {
        std::size_t value = 0;
        for (const tv_column_rec& entry : list) {
            if (!takes(entry)) continue;
            if (entry.widget == widget && !entry.flags.has(ColumnFlag::joined) && value < values.size()) {
                return values[value];
            }
            ++value;
        }
        return std::nullopt;
    };
    if (std::optional<std::string> key = find_in(record.key_list, image->key_values, takes_key_value)) return key;
    return find_in(record.select_list, image->select_values, takes_select_value);
}

void bi_mark_changed(tm_table_view_rec& record, int occurrence) {
    if (bi_image_rec* const image = record.images.live(occurrence)) image->status = BI_UNDETERMINED;
}

void bi_take_value(tm_table_view_rec& record, int occurrence, std::string_view widget, const std::string& text) {
    bi_image_rec* const image = record.images.live(occurrence);
    if (!image) return;
    const auto take = [&](const ColumnList& list, const auto& holds_value, std::vector<std::string>& values) {
        std::size_t value = 0;
        for (const tv_column_rec& entry : list) {
            if (!holds_value(entry)) continue;
            if (entry.flags.has(ColumnFlag::widget) && entry.widget == widget && value < values.size())
                values[value] = text;
            ++value;
        }
    };
    take(record.key_list, takes_key_value, image->key_values);
    take(record.select_list, takes_select_value, image->select_values);
    image->status = BI_UNDETERMINED;
}

void bi_note_key_given_by_database(tm_table_view_rec& record, int occurrence, std::string_view column) {
    if (bi_image_rec* const image = record.images.live(occurrence)) image->key_given_by_database = column;
}

std::optional<std::string> bi_key_given_by_database(tm_table_view_rec& record, int occurrence) {
    const bi_image_rec* const image =
        occurrence < 0 ? record.images.deleted(-occurrence) : record.images.live(occurrence);
    if (!image || image->key_given_by_database.empty()) return std::nullopt;
    return image->key_given_by_database;
}

std::unordered_map<BeforeImages::Serial, int> bi_occurrences_of(tm_table_view_rec& record) {
    std::unordered_map<BeforeImages::Serial, int> occurrences;
    for (auto& [serial, image] : record.images) {
        if (image.status != BI_DELETED) occurrences.emplace(serial, image.occurrence);
    }
    return occurrences;
}

namespace {

// The image of an occurrence as the form holds it now. 0 or a failure code, which leaves the image incomplete.
int take_image(tm_table_view_rec& record, int occurrence, bi_image_rec& image) {
    image.occurrence = occurrence;
    const auto value_of = [&](const tv_column_rec& entry) -> std::optional<std::string> {
        if (entry.flags.has(ColumnFlag::joined) && entry.value_kind != ValueKind::same_server_view) {
            return entry.value_text;
        }
        std::optional<reference_rec> reference = field_on_screen(entry.widget);
        if (!reference || !reference->field) return std::string();
        if (!reference->is_word_wrapped() && occurrence > ref_max_occurrences(*reference)) {
            sm_tm_command_msgset("mkitso: save_bi", DM_TM_ERR_BAD_MEMBER, TM_EMSG,
                                 format_text("%s %d of field %s %s %s, which has only %d occurrence(s).",
                                             "Cannot reference occurrence", occurrence, entry.widget,
                                             "in updatable tableview", record.name, ref_max_occurrences(*reference))
                                     .c_str());
            return std::nullopt;
        }
        tm_table_view_rec* const context = entry.flags.has(ColumnFlag::joined) ? entry.related : &record;
        // A joined reference that names its occurrence is read there, whatever the row.
        const int at = entry.reference_occurrence > 0 ? entry.reference_occurrence : occurrence;
        if (context != &record && context) {
            if (std::optional<std::string> old = lookup_in(context, *reference->field, at); old && !old->empty()) {
                return old;
            }
        }
        return current_text(std::move(reference), at).value_or("");
    };
    for (const tv_column_rec& entry : record.key_list) {
        if (!takes_key_value(entry)) continue;
        std::optional<std::string> value = value_of(entry);
        if (!value) return DM_TM_ERR_BAD_MEMBER;
        image.key_values.push_back(std::move(*value));
    }
    for (const tv_column_rec& entry : record.select_list) {
        if (!takes_select_value(entry)) continue;
        std::optional<std::string> value = value_of(entry);
        if (!value) return DM_TM_ERR_BAD_MEMBER;
        image.select_values.push_back(std::move(*value));
    }
    return 0;
}

void remove_from_ranges(std::vector<bi_range_rec>& ranges, int occurrence);
void forget_deleted(tm_table_view_rec& record, int number);

void rows_inserted(BeforeImages& images, int at, int count) {
    images.shift(at, count);
    std::vector<bi_range_rec> moved;
    for (bi_range_rec range : images.ranges) {
        if (range.first >= at) {
            range.first += count;
            range.last += count;
            moved.push_back(range);
        } else if (range.last >= at) {
            // The new rows split the range: they are no fetched rows.
            moved.push_back({range.first, at - 1});
            moved.push_back({at + count, range.last + count});
        } else {
            moved.push_back(range);
        }
    }
    images.ranges = std::move(moved);
}

// `unimaged` gives the image of a fetched row that has none. The deletion number of each row, 0 for one forgotten.
template <typename Unimaged>
std::vector<std::int32_t> rows_deleted(BeforeImages& images, int at, int count, Unimaged unimaged) {
    const int last = at + count - 1;
    std::vector<std::int32_t> numbers;
    numbers.reserve(static_cast<std::size_t>(count));
    for (int occurrence = at; occurrence <= last; ++occurrence) {
        bi_image_rec* const image = images.live(occurrence);
        if (!bi_in_ranges(images.ranges, occurrence)) {
            if (image) images.remove(*image);
            numbers.push_back(0);
            continue;
        }
        bi_image_rec deleted = image ? *image : unimaged(occurrence);
        if (image) images.remove(*image);
        deleted.status = BI_DELETED;
        deleted.occurrence = ++images.deleted_count;
        numbers.push_back(deleted.occurrence);
        images.add(std::move(deleted));
    }
    images.shift(last + 1, -count);
    // Each range keeps exactly its survivors, renumbered.
    std::vector<bi_range_rec> kept;
    for (const bi_range_rec& range : images.ranges) {
        const int below = std::min(range.last, at - 1);
        const int above_first = std::max(range.first, last + 1);
        const bool has_below = range.first <= below;
        const bool has_above = above_first <= range.last;
        if (has_below && has_above) {
            kept.push_back({range.first, range.last - count});
        } else if (has_below) {
            kept.push_back({range.first, below});
        } else if (has_above) {
            kept.push_back({above_first - count, range.last - count});
        }
    }
    images.ranges = std::move(kept);
    bi_ranges_merge(images.ranges);
    return numbers;
}

void rows_reordered(BeforeImages& images, const std::vector<int>& new_of, int count) {
    std::vector<bi_image_rec> moved;
    std::vector<const bi_image_rec*> taken;
    for (auto& [serial, image] : images) {
        (void)serial;
        if (image.status != BI_DELETED && image.occurrence >= 1 && image.occurrence <= count) taken.push_back(&image);
    }
    for (const bi_image_rec* const image : taken) moved.push_back(*image);
    for (const bi_image_rec* const image : taken) images.remove(*image);
    for (bi_image_rec& image : moved) {
        image.occurrence = new_of[static_cast<std::size_t>(image.occurrence)];
        images.add(std::move(image));
    }
    const std::vector<bi_range_rec> whole{{1, count}};
    if (images.ranges == whole) return;
    std::vector<bi_range_rec> ranges;
    for (int old = 1; old <= count; ++old) {
        if (bi_in_ranges(images.ranges, old)) bi_range_add(ranges, new_of[static_cast<std::size_t>(old)]);
    }
    for (const bi_range_rec& range : images.ranges) {
        if (range.last > count) ranges.push_back({std::max(range.first, count + 1), range.last});
    }
    bi_ranges_merge(ranges);
    images.ranges = std::move(ranges);
}

// Notes in `kept` that the `children` whose rows hang on the form's row at `parenting` (a deleted one by its negative
// number) hang on its kept row numbered `kept_number`: a rollback that gives that row back gives them back to it.
void note_rows_below_kept_row(bi_uncommitted_rec& kept, const std::vector<tm_table_view_rec*>& children, int parenting,
                              int kept_number) {
    for (const tm_table_view_rec* const child : children) {
        if (child->parenting_occurrence == parenting) kept.parents_deleted[child] = kept_number;
    }
}

// Rows deleted from the form at `at`, which the record's images numbered `numbers`: a row that the kept saves inserted
// goes, one they wrote otherwise keeps its image as a deleted row, numbered in the kept images. A row whose emptied key
// they deleted holds no row of the form's any more, and has no number of the record's: a rollback gives it back as a
// deleted row of the form, to be deleted again, and the `children` that hung on it hang on it again then.
void kept_rows_deleted(bi_uncommitted_rec& kept, int at, const std::vector<std::int32_t>& numbers,
                       const std::vector<tm_table_view_rec*>& children) {
    const int count = static_cast<int>(numbers.size());
    for (int row = 0; row < count; ++row) {
        bi_image_rec* const image = kept.images.live(at + row);
        if (!image) continue;
        bi_image_rec deleted = *image;
        kept.images.remove(*image);
        const std::int32_t number = numbers[static_cast<std::size_t>(row)];
        if (deleted.status == BI_INSERTED) {
            if (number != 0) kept.deletion_numbers[number] = 0;
            continue;
        }
        deleted.status = BI_DELETED;
        deleted.occurrence = ++kept.images.deleted_count;
        if (number != 0) {
            kept.deletion_numbers[number] = deleted.occurrence;
        } else {
            note_rows_below_kept_row(kept, children, at + row, deleted.occurrence);
        }
        kept.images.add(std::move(deleted));
    }
    kept.images.shift(at + count, -count);
}

// After a rollback, members of the row at `occurrence` that show what the database gave them in the transaction show
// what they showed before it again, the last renaming undone first; one that was changed since keeps the change. The
// noting of changes is off meanwhile: the row compares with its image given back.
void show_as_before_renamed(tm_table_view_rec& record, int occurrence, const std::vector<bi_renamed_rec>& renamed) {
    const LookupContext context(&record);
    const bool tracking = tm_set_tracking(false);
    const ScopeExit restore([tracking] { tm_set_tracking(tracking); });
    for (const bi_renamed_rec& member : std::views::reverse(renamed)) {
        std::optional<reference_rec> reference = field_on_screen(member.widget);
        if (!reference || !ref_seek_occurrence(*reference, occurrence) || ref_get_text(*reference) != member.after)
            continue;
        const KeptMarks marks(*reference);
        fld_put_ref(*reference, member.before);
    }
}

// The joined entries of the record for the column that the row above supplies from `source`.
std::vector<tv_column_rec*> joined_entries(tm_table_view_rec& record, std::string_view column,
                                           std::string_view source) {
    std::vector<tv_column_rec*> entries;
    for (ColumnList* const list : {&record.key_list, &record.insert_list}) {
        for (tv_column_rec& entry : *list) {
            if (entry.flags.has_all({ColumnFlag::joined, ColumnFlag::widget}) &&
                entry.value_kind == ValueKind::other_source && entry.reference_occurrence == 0 &&
                entry.widget == source && equals_caseless(entry.column, column)) {
                entries.push_back(&entry);
            }
        }
    }
    return entries;
}

// The record's images that name the row above by the renamed value of one of `entries` name it by `to` instead: the
// rows below hold it as the database gave it to them (or, after a rollback, gave back).
void rename_in_image(const tm_table_view_rec& record, std::span<tv_column_rec* const> entries, const std::string& from,
                     const std::string& to, bi_image_rec& image) {
    std::size_t value = 0;
    for (const tv_column_rec& entry : record.key_list) {
        if (!takes_key_value(entry)) continue;
        if (std::ranges::find(entries, &entry) != entries.end() && value < image.key_values.size() &&
            image.key_values[value] == from) {
            image.key_values[value] = to;
            if (image.status != BI_DELETED) image.status = BI_UNDETERMINED;
        }
        ++value;
    }
}

void rename_in_images(tm_table_view_rec& record, std::span<tv_column_rec* const> entries, const std::string& from,
                      const std::string& to) {
    for (auto& [serial, image] : record.images) {
        (void)serial;
        rename_in_image(record, entries, from, to, image);
    }
}

// After a rollback the rows that the kept saves wrote are as the kept images say, and the form's rows compare with
// them again: a row they deleted is a deleted row of the form once more, numbered after those it holds, and a row they
// inserted and the form deleted since is gone. The record's other images stay, rows saved elsewhere among them. Rows
// that the database renamed show what they showed before.
void give_back(tm_table_view_rec& record, bi_uncommitted_rec& kept) {
    BeforeImages& images = record.images;
    std::unordered_set<std::int32_t> deleted_since;  // kept numbers of rows that the form deleted since
    for (const auto& [number, kept_number] : kept.deletion_numbers) {
        if (kept_number == 0) {
            forget_deleted(record, number);
            continue;
        }
        deleted_since.insert(kept_number);
        bi_image_rec* const deleted = images.deleted(number);
        const bi_image_rec* const old = kept.images.deleted(kept_number);
        if (!deleted || !old) continue;
        deleted->key_values = old->key_values;
        deleted->select_values = old->select_values;
    }
    std::unordered_map<std::int32_t, std::int32_t> numbered;  // a kept number: the record's for the same row
    std::vector<const bi_image_rec*> renamed;
    for (auto& [serial, image] : kept.images) {
        (void)serial;
        bi_image_rec restored = image;
        restored.renamed.clear();
        if (image.status == BI_DELETED) {
            if (deleted_since.contains(image.occurrence)) continue;
            restored.occurrence = ++images.deleted_count;
            numbered[image.occurrence] = restored.occurrence;
        } else {
            restored.status = BI_UNDETERMINED;
            if (const bi_image_rec* const newer = images.live(image.occurrence)) images.remove(*newer);
            // A row that the saves deleted for its emptied key left the ranges; the database holds it again.
            if (image.status == BI_INSERTED) {
                remove_from_ranges(images.ranges, image.occurrence);
            } else {
                bi_range_add(images.ranges, image.occurrence);
            }
            if (!image.renamed.empty()) renamed.push_back(&image);
        }
        images.add(std::move(restored));
    }
    for (const bi_image_rec* const image : renamed) show_as_before_renamed(record, image->occurrence, image->renamed);
    for (const bi_joined_rename_rec& joined : std::views::reverse(kept.joined_renamed)) {
        const std::vector<tv_column_rec*> entries = joined_entries(record, joined.column, joined.source);
        for (tv_column_rec* const entry : entries) {
            if (entry->value_text == joined.after) entry->value_text = joined.before;
        }
        rename_in_images(record, entries, joined.after, joined.before);
    }
    if (tm_command.saving) tm_command.given_back.push_back(&record);
    for (tm_table_view_rec* const child : tv_child_records(record)) {
        int& parenting = child->parenting_occurrence;
        const auto parent = kept.parents_deleted.find(child);
        if (parenting != 0 || parent == kept.parents_deleted.end()) continue;
        if (const auto found = numbered.find(parent->second); found != numbered.end()) parenting = -found->second;
    }
}

// What a record keeps for the rollback of `connection`'s transaction, whose commit `cursor` waits for: made where
// nothing is kept yet.
std::vector<bi_uncommitted_rec>::iterator kept_for(std::vector<bi_uncommitted_rec>& sets, const void* connection,
                                                   std::string_view cursor) {
    const auto kept = std::find_if(sets.begin(), sets.end(), [&](const auto& set) {
        return set.connection == connection && set.cursor == cursor;
    });
    if (kept != sets.end()) return kept;
    return sets.insert(sets.end(), bi_uncommitted_rec{connection, std::string(cursor), {}, {}, {}, {}});
}

}  // namespace

int save_bi(tm_table_view_rec& record, int occurrence) {
    if (record.images.live(occurrence)) return 0;
    bi_image_rec image;
    if (const int error = take_image(record, occurrence, image)) return error;
    record.images.add(std::move(image));
    return 0;
}

void bi_rows_inserted(tm_table_view_rec& record, int at, int count) {
    if (count <= 0) return;
    for (bi_uncommitted_rec& kept : record.uncommitted) rows_inserted(kept.images, at, count);
    rows_inserted(record.images, at, count);
}

std::vector<std::int32_t> bi_rows_deleted(tm_table_view_rec& record, int at, int count) {
    if (count <= 0) return {};
    // An image that cannot be had leaves the deleted row without values, as it was.
    const auto as_it_stands = [&](int occurrence) {
        bi_image_rec image;
        if (take_image(record, occurrence, image) != 0) return bi_image_rec{};
        return image;
    };
    std::vector<std::int32_t> numbers = rows_deleted(record.images, at, count, as_it_stands);
    if (record.uncommitted.empty()) return numbers;
    const std::vector<tm_table_view_rec*> children = tv_child_records(record);
    for (bi_uncommitted_rec& kept : record.uncommitted) kept_rows_deleted(kept, at, numbers, children);
    return numbers;
}

void bi_rows_reordered(tm_table_view_rec& record, const std::vector<int>& new_of, int count) {
    for (bi_uncommitted_rec& kept : record.uncommitted) rows_reordered(kept.images, new_of, count);
    rows_reordered(record.images, new_of, count);
}

void bi_take_over_saved_rows(tm_table_view_rec& record, const void* connection) {
    for (bi_uncommitted_rec& other : record.uncommitted) {
        if (other.connection == connection) continue;
        release_deleted_since(other);
        for (auto& [serial, image] : record.images) {
            (void)serial;
            if (image.status == BI_DELETED || bi_status(record, image.occurrence) == BI_UNCHANGED) continue;
            if (const bi_image_rec* const held = other.images.live(image.occurrence)) other.images.remove(*held);
        }
    }
}

void bi_keep_uncommitted(tm_table_view_rec& record, const void* connection, std::string_view cursor,
                         std::span<const tm_saved_row_rec> rows) {
    const auto writer = [&](const bi_image_rec& image) -> std::string_view {
        // A deleted row is known by its number, as the save numbers it.
        const std::int32_t occurrence = image.status == BI_DELETED ? -image.occurrence : image.occurrence;
        for (const tm_saved_row_rec& row : rows) {
            if (row.record == &record && row.occurrence == occurrence && !row.cursor.empty()) return row.cursor;
        }
        return cursor;
    };
    // The save deletes every deleted row of the form, and writes every row that compares as changed: a row is given
    // back by a rollback of the last connection that wrote it. Where this one wrote it before, through whichever
    // cursor, its older image stays where it is.
    bi_take_over_saved_rows(record, connection);
    std::vector<bi_uncommitted_rec>& sets = record.uncommitted;
    const auto find_set = [&](std::string_view of) {
        return std::find_if(sets.begin(), sets.end(),
                            [&](const auto& kept) { return kept.connection == connection && kept.cursor == of; });
    };
    const auto add_set = [&](std::string_view of) { kept_for(sets, connection, of); };
    add_set(cursor);
    for (const tm_saved_row_rec& row : rows) {
        if (row.record == &record && !row.cursor.empty()) add_set(row.cursor);
    }
    // No set is added from here on.
    const auto set_of = [&](std::string_view of) -> bi_uncommitted_rec& { return *find_set(of); };
    std::vector<bi_uncommitted_rec*> own;  // the connection's, for every cursor
    for (bi_uncommitted_rec& kept : sets) {
        if (kept.connection == connection) own.push_back(&kept);
    }
    const auto held = [&](const auto& holds) {
        return std::ranges::any_of(own, [&](auto* kept) { return holds(*kept); });
    };
    const std::vector<tm_table_view_rec*> children = tv_child_records(record);
    for (bi_uncommitted_rec* const kept : own) {
        for (const auto& [number, kept_number] : kept->deletion_numbers) {
            if (kept_number != 0) note_rows_below_kept_row(*kept, children, -number, kept_number);
        }
    }
    for (auto& [serial, image] : record.images) {
        (void)serial;
        bi_uncommitted_rec& kept = set_of(writer(image));
        if (image.status == BI_DELETED) {
            const auto maps_row = [&](const bi_uncommitted_rec& other) {
                return other.deletion_numbers.contains(image.occurrence);
            };
            if (held(maps_row)) continue;
            bi_image_rec deleted = image;
            deleted.occurrence = ++kept.images.deleted_count;
            note_rows_below_kept_row(kept, children, -image.occurrence, deleted.occurrence);
            kept.images.add(std::move(deleted));
            continue;
        }
        const int status = bi_status(record, image.occurrence);
        const auto holds_row = [&](bi_uncommitted_rec& other) {
            return other.images.live(image.occurrence) != nullptr;
        };
        if (status == BI_UNCHANGED || held(holds_row)) continue;
        bi_image_rec written = image;
        written.status = status == BI_INSERTED ? BI_INSERTED : BI_UPDATED;
        kept.images.add(std::move(written));
    }
    for (bi_uncommitted_rec* const kept : own) kept->deletion_numbers.clear();
}

void bi_keep_renamed(tm_table_view_rec& record, int occurrence, const void* connection, std::string_view cursor,
                     bi_renamed_rec renamed) {
    const bi_image_rec* const image = record.images.live(occurrence);
    if (!image || !bi_in_ranges(record.images.ranges, occurrence)) return;
    std::vector<bi_uncommitted_rec>& sets = record.uncommitted;
    // An older image that the connection keeps for the row, through whichever cursor, is what a rollback gives back.
    const auto holds = [&](bi_uncommitted_rec& kept) {
        return kept.connection == connection && kept.images.live(occurrence) != nullptr;
    };
    auto kept = std::find_if(sets.begin(), sets.end(), holds);
    // A row that the saves inserted is the form's own again after a rollback: it goes on naming what the form's row
    // above it names.
    if (kept != sets.end() && kept->images.live(occurrence)->status == BI_INSERTED) return;
    if (kept == sets.end()) {
        kept = kept_for(sets, connection, cursor);
        bi_image_rec held = *image;
        held.status = BI_UPDATED;
        kept->images.add(std::move(held));
    }
    kept->images.live(occurrence)->renamed.push_back(std::move(renamed));
}

void bi_rename_joined(tm_table_view_rec& record, const void* connection, std::string_view cursor,
                      bi_joined_rename_rec renamed) {
    const std::vector<tv_column_rec*> entries = joined_entries(record, renamed.column, renamed.source);
    if (entries.empty()) return;
    for (tv_column_rec* const entry : entries) entry->value_text = renamed.after;
    rename_in_images(record, entries, renamed.before, renamed.after);
    if (connection) kept_for(record.uncommitted, connection, cursor)->joined_renamed.push_back(std::move(renamed));
}

void bi_joined_as_before(tm_table_view_rec& record, const void* connection, bi_image_rec& image) {
    for (const bi_uncommitted_rec& kept : std::views::reverse(record.uncommitted)) {
        if (kept.connection != connection) continue;
        for (const bi_joined_rename_rec& joined : std::views::reverse(kept.joined_renamed)) {
            const std::vector<tv_column_rec*> entries = joined_entries(record, joined.column, joined.source);
            rename_in_image(record, entries, joined.after, joined.before, image);
        }
    }
}

void bi_keep_dropped(tm_table_view_rec& record, const void* connection, std::string_view cursor,
                     std::vector<bi_dropped_row_rec> rows) {
    if (rows.empty()) return;
    std::ranges::move(rows, std::back_inserter(kept_for(record.uncommitted, connection, cursor)->dropped));
}

std::vector<bi_kept_elsewhere_rec> bi_take_kept_elsewhere(tm_table_view_rec& record, int occurrence,
                                                          const void* connection) {
    std::vector<bi_kept_elsewhere_rec> taken;
    for (bi_uncommitted_rec& kept : record.uncommitted) {
        bi_image_rec* const image = kept.connection != connection ? kept.images.live(occurrence) : nullptr;
        if (!image) continue;
        taken.push_back({kept.connection, kept.cursor, *image});
        kept.images.remove(*image);
    }
    return taken;
}

void bi_keep_again(tm_table_view_rec& record, int occurrence, std::vector<bi_kept_elsewhere_rec> kept) {
    for (bi_kept_elsewhere_rec& image : kept) {
        image.image.occurrence = occurrence;
        kept_for(record.uncommitted, image.connection, image.cursor)->images.add(std::move(image.image));
    }
}

void bi_follow_row_above(tm_table_view_rec& record) {
    tm_table_view_rec* const parent = record.parent;
    const int above = record.parenting_occurrence;
    if (!parent || above < 1) return;
    const auto names_row_above = [&](const tv_column_rec& entry) {
        return entry.flags.has_all({ColumnFlag::joined, ColumnFlag::widget}) &&
               entry.value_kind == ValueKind::other_source && entry.reference_occurrence == 0 &&
               entry.related == parent;
    };
    const auto follow = [&](tv_column_rec& entry) {
        entry.value_text =
            bi_old_text(*parent, above, entry.value).value_or(current_text(entry.value, above).value_or(""));
    };
    for (tv_column_rec& entry : record.key_list) {
        if (names_row_above(entry)) follow(entry);
    }
    // The copies of joined keys in the insert list carry no value of their own.
    for (tv_column_rec& entry : record.insert_list) {
        if (names_row_above(entry) && !tv_column_find(ColumnMatch::column, entry.column, record.key_list))
            follow(entry);
    }
}

void bi_parent_found(const tm_table_view_rec& child) {
    if (!child.parent) return;
    for (bi_uncommitted_rec& kept : child.parent->uncommitted) kept.parents_deleted.erase(&child);
}

namespace {

using CommittedBy = std::function<bool(std::string_view cursor)>;

// What the saves of `connection` kept of a row that is off the form, once their transaction ended: a commit leaves the
// row as it is; a rollback gives it the image that they kept, as give_back gives rows on the form theirs, so that a
// row that they inserted is one to insert again.
void settle_kept(std::vector<bi_kept_elsewhere_rec>& kept_elsewhere, std::optional<bi_image_rec>& image, bool& fetched,
                 const void* connection, const CommittedBy& committed) {
    std::erase_if(kept_elsewhere, [&](bi_kept_elsewhere_rec& kept) {
        if (kept.connection != connection) return false;
        if (!committed(kept.cursor)) {
            fetched = fetched && kept.image.status != BI_INSERTED;
            image = std::move(kept.image);
            image->renamed.clear();
        }
        return true;
    });
}

// The transaction of `connection` ended while rows that its saves wrote are off the form, kept for another
// transaction's rollback: each row, the same row of the table views beside it, and the rows below it.
void settle_kept_elsewhere(std::vector<bi_dropped_row_rec>& rows, const void* connection,
                           const CommittedBy& committed) {
    for (bi_dropped_row_rec& row : rows) {
        settle_kept(row.kept_elsewhere, row.image, row.fetched, connection, committed);
        for (bi_dropped_beside_rec& beside : row.beside)
            settle_kept(beside.kept_elsewhere, beside.image, beside.fetched, connection, committed);
        for (bi_dropped_view_rec& below : row.below) settle_kept_elsewhere(below.rows, connection, committed);
    }
}

// The live rows whose images a rollback gives back, by table view and occurrence: the rows dropped below a renamed row
// come back where their table view is still below one of them.
class RowsGivenBack {
public:
    void add(const tm_table_view_rec& record, bi_uncommitted_rec& kept) {
        for (auto& [serial, image] : kept.images) {
            (void)serial;
            if (image.status != BI_DELETED) rows_.emplace(&record, image.occurrence);
        }
    }
    // Of the rows dropped from the record, those that it names the row above again: a deleted row, where the record
    // names it again; a renamed row, where the record is still below it.
    std::vector<bi_dropped_row_rec> rows_below(const tm_table_view_rec& record,
                                               std::vector<bi_dropped_row_rec>& rows) const {
        const int parenting = record.parenting_occurrence;
        const bool renamed_above = parenting > 0 && record.parent && rows_.contains({record.parent, parenting});
        std::vector<bi_dropped_row_rec> named;
        for (bi_dropped_row_rec& row : rows) {
            if (row.below_renamed ? renamed_above : parenting < 0) named.push_back(std::move(row));
        }
        return named;
    }

private:
    std::set<std::pair<const tm_table_view_rec*, int>> rows_;
};

}  // namespace

void bi_transaction_ended(const void* connection, bool committed) {
    bi_transaction_ended(connection, [committed](const tm_context_rec&, std::string_view) { return committed; });
}

void bi_transaction_ended(const void* connection,
                          const std::function<bool(const tm_context_rec&, std::string_view cursor)>& committed) {
    // Rows dropped below a deleted row come back once every parent's images did, below the parents given back.
    std::vector<std::pair<tm_table_view_rec*, std::vector<bi_dropped_row_rec>>> dropped;
    RowsGivenBack given_back;
    for (const std::unique_ptr<tm_context_rec>& transaction : tm_transactions()) {
        const auto committed_by = [&](std::string_view cursor) { return committed(*transaction, cursor); };
        for (const std::unique_ptr<tm_table_view_rec>& record : transaction->table_views) {
            for (bi_uncommitted_rec& kept : record->uncommitted)
                settle_kept_elsewhere(kept.dropped, connection, committed_by);
        }
    }
    for (const std::unique_ptr<tm_context_rec>& transaction : tm_transactions()) {
        for (const std::unique_ptr<tm_table_view_rec>& record : transaction->table_views) {
            std::vector<bi_uncommitted_rec>& sets = record->uncommitted;
            for (auto found = sets.begin(); found != sets.end();) {
                if (found->connection != connection) {
                    ++found;
                    continue;
                }
                bi_uncommitted_rec kept = std::move(*found);
                found = sets.erase(found);
                if (committed(*transaction, kept.cursor)) continue;
                given_back.add(*record, kept);
                give_back(*record, kept);
                if (!kept.dropped.empty()) dropped.emplace_back(record.get(), std::move(kept.dropped));
            }
        }
    }
    for (auto& [record, rows] : dropped) tv_show_dropped_rows_again(*record, given_back.rows_below(*record, rows));
}

namespace {

// The version column of a saved row takes the value its save gave it in the database.
int refresh_version(tm_table_view_rec& record, const bi_image_rec& image) {
    const int status = bi_status(record, image.occurrence);
    const bool updated = bi_saved_by_update(status);
    const bool inserted = bi_saved_by_insert(status);
    const ColumnList& list = updated ? record.update_list : record.insert_list;
    if (!updated && !inserted) return 0;
    for (const tv_column_rec& entry : list) {
        if (!entry.flags.has(ColumnFlag::version)) continue;
        std::string text;
        if (updated) {
            field_rec* const field = field_on_screen(entry.widget) ? field_on_screen(entry.widget)->field : nullptr;
            std::optional<std::string> old =
                field ? bi_value_lookup(*field, image.occurrence, record.name) : std::nullopt;
            if (!old) old = current_text(entry.widget, image.occurrence);
            text = version_after(old.value_or(""), entry, true, entry.widget);
        } else {
            std::string initial;
            if (const int error = tm_version_value(VersionValue::initial, entry.widget, initial)) return error;
            text = version_after(initial, entry, false, entry.widget);
        }
        if (const int error = write_version(entry.widget, image.occurrence, text)) return error;
    }
    return 0;
}

void remove_from_ranges(std::vector<bi_range_rec>& ranges, int occurrence) {
    std::vector<bi_range_rec> kept;
    for (const bi_range_rec& range : ranges) {
        if (occurrence < range.first || occurrence > range.last) {
            kept.push_back(range);
            continue;
        }
        if (range.first < occurrence) kept.push_back({range.first, occurrence - 1});
        if (occurrence < range.last) kept.push_back({occurrence + 1, range.last});
    }
    ranges = std::move(kept);
}

// A deleted row whose DELETE was committed is gone: a child that hung on it names none, since a save deletes from the
// last number down and the numbers above those left are handed out again. A rollback elsewhere no longer gives it back.
void forget_deleted(tm_table_view_rec& record, int number) {
    BeforeImages& images = record.images;
    if (const bi_image_rec* const image = images.deleted(number)) images.remove(*image);
    for (bi_uncommitted_rec& kept : record.uncommitted) {
        const auto found = kept.deletion_numbers.find(number);
        if (found == kept.deletion_numbers.end()) continue;
        if (const bi_image_rec* const held = kept.images.deleted(found->second)) kept.images.remove(*held);
        kept.deletion_numbers.erase(found);
    }
    while (images.deleted_count > 0 && !images.deleted(images.deleted_count)) --images.deleted_count;
    for (tm_table_view_rec* const child : tv_child_records(record)) {
        if (child->parenting_occurrence == -number) child->parenting_occurrence = 0;
    }
}

// The image of a row whose changed key was saved as a DELETE and an INSERT, of which only the DELETE was committed:
// the database no longer holds the row under its old key, nor yet under the new one, so the row is new, as a row
// that the form holds and the database does not. Its image holds what an empty row holds: nothing of its own, and the
// values by which it names the row above. Else the key typed back would equal the image, and the row, unchanged on
// the form, would never be written again.
void count_as_new(tm_table_view_rec& record, bi_image_rec& image) {
    const auto empty_own = [](const ColumnList& list, std::vector<std::string>& values, auto takes) {
        std::size_t value = 0;
        for (const tv_column_rec& entry : list) {
            if (!takes(entry)) continue;
            if (value < values.size() && !entry.flags.has(ColumnFlag::joined)) values[value].clear();
            ++value;
        }
    };
    empty_own(record.key_list, image.key_values, takes_key_value);
    empty_own(record.select_list, image.select_values, takes_select_value);
    remove_from_ranges(record.images.ranges, image.occurrence);
    image.status = BI_UNDETERMINED;
}

// One row of a record that a refused save wrote and had committed: `whole` when its INSERT or UPDATE was, else only
// the DELETE that made way for its new key. Whether it counts as new.
bool count_as_saved(tm_table_view_rec& record, int occurrence, bool whole, const void* connection) {
    if (occurrence < 0) {
        forget_deleted(record, -occurrence);
        return false;
    }
    for (bi_uncommitted_rec& other : record.uncommitted) {
        const bi_image_rec* const held = other.connection != connection ? other.images.live(occurrence) : nullptr;
        if (held) other.images.remove(*held);
    }
    bi_image_rec* const image = record.images.live(occurrence);
    if (!image) return false;
    if (whole) {
        // A version that cannot be written leaves the field as it was: the next save of the row is then refused.
        refresh_version(record, *image);
        std::string key_given = image->key_given_by_database;
        record.images.remove(*image);
        bi_range_add(record.images.ranges, occurrence);
        if (!key_given.empty()) keep_as_fetched(record, occurrence, std::move(key_given));
    } else if (bi_status(record, occurrence) == BI_KEY_NULLED) {
        // As after a whole save: the row is gone, and what is typed at its place is a new one.
        record.images.remove(*image);
        remove_from_ranges(record.images.ranges, occurrence);
    } else {
        count_as_new(record, *image);
        return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> bi_count_as_saved(const std::vector<tm_saved_row_rec>& rows, const void* connection) {
    std::vector<std::string> left_as_new;
    for (const std::unique_ptr<tm_context_rec>& transaction : tm_transactions()) {
        for (const std::unique_ptr<tm_table_view_rec>& record : transaction->table_views) {
            // The row's statements, by occurrence: whether its INSERT or UPDATE was among them.
            std::map<int, bool> written;
            for (const tm_saved_row_rec& row : rows) {
                if (row.record != record.get()) continue;
                written[row.occurrence] |= row.kind == EXEC_INSERT || row.kind == EXEC_UPDATE;
            }
            if (written.empty()) continue;
            const LookupContext context(record.get());
            bool new_rows = false;
            for (const auto& [occurrence, whole] : written)
                new_rows |= count_as_saved(*record, occurrence, whole, connection);
            if (new_rows) left_as_new.push_back(record->name);
        }
    }
    return left_as_new;
}

int bi_refresh_versions(tm_table_view_rec& record) {
    for (auto& [serial, image] : record.images) {
        if (image.status == BI_DELETED) continue;
        if (const int error = refresh_version(record, image)) return error;
    }
    return 0;
}

void bi_clear(tm_table_view_rec& record) {
    record.images.clear();
    record.images.deleted_count = 0;
}

void bi_clear_after_save(tm_table_view_rec& record) {
    KeysGiven given = keys_given_by_database(record.images);
    std::erase_if(given, [&](const auto& row) { return !bi_in_ranges(record.images.ranges, row.first); });
    bi_clear(record);
    for (auto& [occurrence, column] : given) keep_as_fetched(record, occurrence, std::move(column));
}

int bi_copy_extent(tm_table_view_rec& record) {
    int most = 0;
    for (const tv_column_rec& entry : record.insert_list) {
        if (!entry.flags.has(ColumnFlag::widget) || entry.flags.has(ColumnFlag::joined)) continue;
        const std::optional<reference_rec> reference = field_on_screen(entry.widget);
        if (!reference) continue;
        const int count = ref_num_occurrences(*reference);
        if (reference->is_word_wrapped() && count > 0) return 1;
        most = std::max(most, count);
    }
    return most;
}

int bi_copy_all() {
    tm_table_view_rec* const record = current_record();
    if (!record) return -1;
    if (const int error = start_selection(*record, false, false)) return error;
    if (!record->updatable) return 0;
    int count = 0;
    for (const tv_column_rec& entry : record->select_list) {
        if (!entry.flags.has(ColumnFlag::widget)) continue;
        const std::optional<reference_rec> reference = field_on_screen(entry.widget);
        if (!reference) continue;
        const int held = ref_num_occurrences(*reference);
        if (reference->is_word_wrapped() && held > 0) {
            count = std::max(count, 1);
            break;
        }
        count = std::max(count, held);
    }
    const auto key_count = std::count_if(record->key_list.begin(), record->key_list.end(), takes_key_value);
    const auto select_count = std::count_if(record->select_list.begin(), record->select_list.end(), takes_select_value);
    for (int occurrence = 1; occurrence <= count; ++occurrence) {
        bi_image_rec image;
        image.status = BI_INSERTED;
        image.occurrence = occurrence;
        image.key_values.assign(static_cast<std::size_t>(key_count), std::string());
        image.select_values.assign(static_cast<std::size_t>(select_count), std::string());
        record->images.add(std::move(image));
    }
    return 0;
}

int bi_enter_view() {
    tm_table_view_rec* const record = current_record();
    if (!record) return -1;
    if (record->select_mode == SelectMode::update) set_select_mode(*record, SelectMode::view);
    bi_clear(*record);
    record->images.ranges.clear();
    record->uncommitted.clear();
    return 0;
}

int bi_rebuild_view() {
    tm_table_view_rec* const record = current_record();
    if (!record) return -1;
    std::shared_ptr<sql_info_rec> sql_info = std::move(record->sql_info);
    tv_free_lists(*record);
    record->uncommitted.clear();
    record->sql_info = std::move(sql_info);
    set_select_mode(*record, SelectMode::view_only);
    return rd_nonselect_info(std::string(record->name), *record, record->link);
}

int bi_deleted_count() {
    const tm_table_view_rec* const record = current_record();
    return record ? record->images.deleted_count : -1;
}

std::optional<std::string> bi_delta_open() {
    const tm_table_view_rec* const record = current_record();
    if (!record) return std::nullopt;
    DeltaWalk walk{format_text("Delta%4.4d", delta_counter++), record, 0};
    std::string name = walk.name;
    delta_walks.push_front(std::move(walk));
    return name;
}

int bi_delta_next(std::string_view name) {
    const auto walk = std::find_if(delta_walks.begin(), delta_walks.end(),
                                   [&](const DeltaWalk& entry) { return entry.name == name; });
    if (walk == delta_walks.end()) return -1;
    tm_table_view_rec* const record = current_record();
    if (!record || record != walk->record) return 0;
    for (;;) {
        BeforeImages::Serial found = 0;
        const bi_image_rec* const image = save_backward ? record->images.before(walk->position, &found)
                                                        : record->images.after(walk->position, &found);
        if (!image) return 0;
        walk->position = found;
        if (image->status != BI_DELETED) return image->occurrence;
    }
}

void bi_delta_close(std::string_view name) {
    delta_walks.remove_if([&](const DeltaWalk& entry) { return entry.name == name; });
}

std::optional<std::string> bi_value_lookup(field_rec& field, int occurrence, std::string_view table_view,
                                           int subscript) {
    return lookup_in(chosen_record(field, table_view), field, occurrence, subscript);
}

std::optional<std::string> bi_value_lookup(std::string_view name, int occurrence, std::string_view table_view) {
    const LookupField asked = field_for_lookup(name);
    if (!asked.field) return std::string();
    return bi_value_lookup(*asked.field, occurrence, table_view, asked.subscript);
}

// The database manager's binding: "@bi(field)[n]" is the image value of a live occurrence, else its current text;
// "[-n]" the value of deleted row n. While the manager asks about rows below a row, a member of the record that the
// question names is read from that record's images.
std::optional<std::string> tm_binding_image(const reference_rec& reference, std::string_view name, int occurrence) {
    (void)name;
    if (!reference.field || !tm_current()) return std::nullopt;
    const tm_table_view_rec* const own = tm_command.images_of_members;
    const bool of_own = own && own->object && reference.field->table_view == own->object;
    std::optional<std::string> value =
        bi_value_lookup(*reference.field, occurrence, of_own ? std::string_view(own->name) : std::string_view(),
                        subscript_of(reference));
    if (!value && occurrence >= 1) {
        std::optional<reference_rec> current = ref_from_field(*reference.field);
        if (current && ref_seek_occurrence(*current, occurrence)) value = ref_get_text(*current);
    }
    return value;
}

}  // namespace kov

using namespace kov;

int sm_bi_initialize() try {
    tm_table_view_rec* const record = current_record();
    if (!record) return -1;
    return start_selection(*record, false, tm_command.saving);
}
KOV_BOUNDARY(-1)

int sm_bi_reinitialize() try {
    tm_table_view_rec* const record = current_record();
    if (!record) return -1;
    bi_ranges_merge(record->images.ranges);
    for (auto& [serial, image] : record->images) {
        if (image.status == BI_INSERTED) bi_range_add(record->images.ranges, image.occurrence);
        // The save deleted the row of an emptied key: its place holds no row of the database, and a row typed there
        // is a new one. Where a rollback may still give the row back, the images kept for it hold it.
        if (image.status != BI_DELETED && bi_status(*record, image.occurrence) == BI_KEY_NULLED) {
            remove_from_ranges(record->images.ranges, image.occurrence);
        }
    }
    return start_selection(*record, true, tm_command.saving);
}
KOV_BOUNDARY(-1)

int sm_bi_copy() try {
    tm_table_view_rec* const record = current_record();
    if (!record) return -1;
    if (!record->updatable) return 0;
    const int first = record->occurrence;
    const int last = record->occurrence_count == -1 ? bi_copy_extent(*record) : first + record->occurrence_count - 1;
    if (last < first) return 0;
    // Fetched rows replace what the form held there, also for the images kept for a rollback. A fetch empties the
    // occurrences after the rows it brings: those that hold no data now hold no row either, so that a save takes
    // none of them for a row the user emptied, and a row typed there is a new one.
    const int held = std::max(last, bi_copy_extent(*record));
    const auto replaced = [&](int occurrence) {
        return (occurrence >= first && occurrence <= last) || occurrence > held;
    };
    const auto drop_fetched = [&](BeforeImages& images) {
        std::vector<const bi_image_rec*> dropped;
        for (auto& [serial, image] : images) {
            if (image.status != BI_DELETED && replaced(image.occurrence)) dropped.push_back(&image);
        }
        for (const bi_image_rec* const image : dropped) images.remove(*image);
    };
    drop_fetched(record->images);
    for (bi_uncommitted_rec& kept : record->uncommitted) drop_fetched(kept.images);
    std::vector<bi_range_rec>& ranges = record->images.ranges;
    std::erase_if(ranges, [&](const bi_range_rec& range) { return range.first > held; });
    for (bi_range_rec& range : ranges) range.last = std::min(range.last, held);
    ranges.insert(ranges.begin(), {first, last});
    bi_ranges_merge(ranges);
    return 0;
}
KOV_BOUNDARY(-1)

int sm_bi_compare() try {
    if (dm_tm_listing_sql()) return sm_tm_inquire(TM_OCC_TYPE);
    tm_table_view_rec* const record = current_record();
    if (!record) return -1;
    return bi_status(*record, record->occurrence);
}
KOV_BOUNDARY(-1)

const char* sm_bi_getval(const char* reference) try {
    std::string_view text = trim(text_view(reference));
    if (!text.starts_with("@bi(") && !text.starts_with("@BI(")) return nullptr;
    text.remove_prefix(4);
    const std::size_t close = text.find(')');
    if (close == std::string_view::npos) return nullptr;
    const std::string_view field = trim(text.substr(0, close));
    text.remove_prefix(close + 1);
    if (!text.starts_with("[")) return nullptr;
    text.remove_prefix(1);
    const std::size_t end = text.find(']');
    if (end == std::string_view::npos || !trim(text.substr(end + 1)).empty()) return nullptr;
    std::string_view digits = text.substr(0, end);
    const bool negative = digits.starts_with("-");
    if (negative || digits.starts_with("+")) digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(),
                                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        return nullptr;
    }
    const int occurrence =
        static_cast<int>(std::strtol(std::string(digits).c_str(), nullptr, 10)) * (negative ? -1 : 1);
    return getter_answer(field_for_lookup(field), occurrence, {});
}
KOV_BOUNDARY({})

const char* sm_i_get_bi_data(const char* field, int occurrence) try {
    return getter_answer(field_for_lookup(text_view(field)), occurrence, {});
}
KOV_BOUNDARY({})

const char* sm_o_get_bi_data(int field_number, int occurrence) try {
    return getter_answer({field_by_number(field_number), 0}, occurrence, {});
}
KOV_BOUNDARY({})

const char* sm_i_get_tv_bi_data(const char* field, int occurrence, const char* table_view) try {
    if (text_view(table_view).empty()) return nullptr;
    return getter_answer(field_for_lookup(text_view(field)), occurrence, text_view(table_view));
}
KOV_BOUNDARY({})

const char* sm_o_get_tv_bi_data(int field_number, int occurrence, const char* table_view) try {
    if (text_view(table_view).empty()) return nullptr;
    return getter_answer({field_by_number(field_number), 0}, occurrence, text_view(table_view));
}
KOV_BOUNDARY({})

int sm_tm_old_bi_context(int rule) try {
    const int previous = old_context_rule ? 1 : 0;
    if (rule == 0 || rule == 1) old_context_rule = rule == 1;
    return previous;
}
KOV_BOUNDARY(-1)

int sm_tm_set_save_backward(int backward) try {
    const int previous = save_backward ? 1 : 0;
    save_backward = backward != 0;
    return previous;
}
KOV_BOUNDARY(-1)
