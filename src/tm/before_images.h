// Before images: per occurrence of an updatable table view, the key and select values as they were fetched, so that
// SAVE can tell inserted, updated and deleted rows apart and find the old row by its old key.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <kov/tm.h>

namespace kov {

struct field_rec;
struct reference_rec;
struct tm_context_rec;
struct tm_table_view_rec;
struct tv_column_rec;

// A member of a row to which the database gave a new value itself, in a transaction that has not ended (a foreign key
// gave the row its parent row's new key): the text it showed before, and the one it was given.
struct bi_renamed_rec {
    std::string widget;
    std::string before;
    std::string after;
};

// A value that a table view's rows take through a link from the row above them (a joined column), which the database
// gave that row anew in a transaction that has not ended: the column, the row's member that supplies it, and its texts
// before and after.
struct bi_joined_rename_rec {
    std::string column;
    std::string source;
    std::string before;
    std::string after;
};

struct bi_image_rec {
    std::int32_t status = BI_UNDETERMINED;   // recorded once computed, until a change of the occurrence
    std::int32_t occurrence = 0;             // for a BI_DELETED image: its deletion number
    std::vector<std::string> key_values;     // one per key-list entry not flagged as an expression
    std::vector<std::string> select_values;  // one per select-list entry that names a widget
    // Only in an image kept for a rollback (bi_uncommitted_rec): the members that the database renamed in the row
    // since, which show their texts before again when the rollback gives the image back.
    std::vector<bi_renamed_rec> renamed;
    // A key column of the row's own that the database gave a value when the save inserted the row (its INSERT does
    // not write the column: a serial, a default), which the form does not know; empty where there is none. The image
    // stays with the row, fetched from then on, until the rows are fetched again: its key values are not the row's.
    std::string key_given_by_database;
};

struct bi_dropped_row_rec;

// An image that saves on another connection than that of the statement after which the form dropped a row keep of the
// row, for their own transaction's rollback: it went with the row, whose transaction keeps it (compared, never
// followed), and the cursor whose commit it waits for.
struct bi_kept_elsewhere_rec {
    const void* connection = nullptr;
    std::string cursor;
    bi_image_rec image;
};

// The rows of a table view below a row that the form dropped with it: its record (compared, and found again before it
// is used) and the rows.
struct bi_dropped_view_rec {
    const tm_table_view_rec* record = nullptr;
    std::vector<bi_dropped_row_rec> rows;
};

// The same row of another table view of a server view, which left the form with the row of the first: its record
// (compared, and found again before it is used), its image and whether it came from the database, and what saves on
// other connections keep of it, as for the row (bi_dropped_row_rec::kept_elsewhere).
struct bi_dropped_beside_rec {
    const tm_table_view_rec* record = nullptr;
    std::optional<bi_image_rec> image;
    bool fetched = false;
    std::vector<bi_kept_elsewhere_rec> kept_elsewhere;
};

// A row below a deleted row that the database deleted with it, or below a renamed row that it gave its columns'
// defaults, and that the form dropped, in a transaction that has not ended: where it stood, what the members of its
// server view showed, in their order, its image and whether it came from the database, and the rows below it that went
// with it.
struct bi_dropped_row_rec {
    std::int32_t occurrence = 0;
    std::vector<std::string> texts;
    std::optional<bi_image_rec> image;
    bool fetched = false;
    std::vector<bi_dropped_view_rec> below;
    // The row left below a renamed row, which gave it its columns' defaults, not below a deleted one.
    bool below_renamed = false;
    // The row of each other updatable table view of its server view.
    std::vector<bi_dropped_beside_rec> beside;
    // What saves on other connections keep of the row: their transaction's end settles it while the row is off the
    // form (a rollback makes it the row's image), and where the row comes back it goes back to their kept images.
    std::vector<bi_kept_elsewhere_rec> kept_elsewhere;
};

// Occurrences that hold rows from the database; changes inside them are updates, outside them inserts.
struct bi_range_rec {
    std::int32_t first = 0;
    std::int32_t last = 0;
    bool operator==(const bi_range_rec&) const = default;
};

// The images of one table view in creation order, found by occurrence (or deletion number) without a walk.
class BeforeImages {
public:
    using Serial = std::uint64_t;

    BeforeImages() = default;
    // A copy holds copies of the images, in the same order.
    BeforeImages(const BeforeImages& other);
    BeforeImages& operator=(const BeforeImages& other);
    BeforeImages(BeforeImages&&) noexcept = default;
    BeforeImages& operator=(BeforeImages&&) noexcept = default;

    bi_image_rec* live(int occurrence);
    bi_image_rec* deleted(int number);
    // Null for a live image whose occurrence already has one.
    bi_image_rec* add(bi_image_rec image);
    void remove(const bi_image_rec& image);
    void clear();

    // Occurrences from `from` on moved by `delta`, as rows were inserted (> 0) or deleted (< 0) before them. Live
    // images of deleted occurrences must have been removed or marked BI_DELETED first.
    void shift(int from, int delta);

    // Creation order, for walks that survive removals: the image after the one with `serial` (0: the first), and the
    // image before it (0: the last). Null at the end.
    const bi_image_rec* after(Serial serial, Serial* found) const;
    const bi_image_rec* before(Serial serial, Serial* found) const;

    bool empty() const { return images_.empty(); }
    std::size_t size() const { return images_.size(); }
    auto begin() {
        settle();
        return images_.begin();
    }
    auto end() {
        settle();
        return images_.end();
    }

    std::vector<bi_range_rec> ranges;  // sorted and merged after every change
    std::int32_t deleted_count = 0;    // the last deletion number handed out

private:
    struct LiveEntry {
        std::int32_t occurrence;
        Serial serial;
        bi_image_rec* image;
    };
    std::vector<LiveEntry>::iterator live_at(int occurrence);
    // Moving rows renumbers the index alone, in one pass over it; an image learns its new occurrence when it is
    // found by occurrence, or all of them do before they are walked.
    void settle() const;

    std::map<Serial, bi_image_rec> images_;  // records keep their addresses
    std::vector<LiveEntry> live_;            // by occurrence, so that moving rows is a pass over those after them
    std::unordered_map<std::int32_t, Serial> deleted_;
    Serial next_serial_ = 1;
    mutable bool unsettled_ = false;  // some live image's occurrence lags behind the index
};

// What saves of one table view through one save cursor on one connection wrote while their rows wait for that
// connection's commit: the images those rows had before the first of the saves, so that a rollback gives back exactly
// these rows, whatever was saved and ended on other connections meanwhile. They move with the form's rows until the
// transaction ends.
struct bi_uncommitted_rec {
    const void* connection = nullptr;  // whose transaction holds the rows; compared, never followed
    // Where each cursor has a connection of its own, a commit may fail after some of them committed: whether these
    // rows were committed is that cursor's answer.
    std::string cursor;
    // A live image for each row the saves inserted (status BI_INSERTED) or otherwise wrote (BI_UPDATED), and a
    // BI_DELETED image, numbered here, for each row they deleted or that the form deleted since they wrote it.
    BeforeImages images;
    // For each deletion number that the record's images give a row deleted since the saves wrote it, the number that
    // these images give the same row (0: a row that the saves inserted, which the database holds no more after a
    // rollback).
    std::unordered_map<std::int32_t, std::int32_t> deletion_numbers;
    // Child table views whose parent row the saves deleted, which name none since: that row's number here.
    std::unordered_map<const tm_table_view_rec*, std::int32_t> parents_deleted;
    // Rows of this table view that the database deleted with their parent row, which the saves deleted: a rollback
    // shows them again where the table view names that row again.
    std::vector<bi_dropped_row_rec> dropped;
    // Values that the rows take from the row above, which the database renamed since: a rollback gives them back, the
    // last first.
    std::vector<bi_joined_rename_rec> joined_renamed;
};

// A row that a save wrote: its record (compared, and found again before it is used), its occurrence (negative: a
// deleted row's number) and the statement, an EXEC_ kind.
struct tm_saved_row_rec {
    const tm_table_view_rec* record = nullptr;
    std::int32_t occurrence = 0;
    std::int32_t kind = 0;
    // The cursor through which application code wrote the row itself; empty for the save cursor.
    std::string cursor;
};

// While it lives, a text put into the member's occurrence leaves the occurrence's marks (modified, validated) as they
// were: the database gave it, not the user.
class KeptMarks {
public:
    explicit KeptMarks(const reference_rec& member);
    KeptMarks(const KeptMarks&) = delete;
    KeptMarks& operator=(const KeptMarks&) = delete;
    ~KeptMarks();

private:
    const reference_rec& member_;
    bool modified_;
    bool valid_;
};

// Adds one occurrence to sorted, merged ranges, keeping them so.
void bi_range_add(std::vector<bi_range_rec>& ranges, int occurrence);
// Sorts ranges by first occurrence and merges those that overlap or touch.
void bi_ranges_merge(std::vector<bi_range_rec>& ranges);
bool bi_in_ranges(const std::vector<bi_range_rec>& ranges, int occurrence);

// The status of an occurrence of a record (a negative occurrence names a deleted row), computing it when needed.
int bi_status(tm_table_view_rec& record, int occurrence);
// Whether a save writes a row of that status by its UPDATE, by an INSERT, or deletes it: a changed key is saved as the
// row's UPDATE where keys are updated, else as a DELETE and an INSERT. A row whose key was emptied is only deleted.
bool bi_saved_by_update(int status);
bool bi_saved_by_insert(int status);
bool bi_saved_by_delete(int status);
// Takes the image of an occurrence on its first change. 0 or a failure code.
int save_bi(tm_table_view_rec& record, int occurrence);
// The first key column whose text at the occurrence differs from its image and that `written` (the columns a
// statement writes) does not write; null when there is none.
const tv_column_rec* bi_changed_key_left_out(tm_table_view_rec& record, int occurrence,
                                             const std::vector<tv_column_rec>& written);
// The text that a member of the record had at an occurrence (a negative one names a deleted row) when its row was
// fetched; nothing where the occurrence has no image, or the image holds no value of the member.
std::optional<std::string> bi_old_text(tm_table_view_rec& record, int occurrence, std::string_view widget);
// The occurrence changed: its status is computed again when next asked.
void bi_mark_changed(tm_table_view_rec& record, int occurrence);
// The database gave a member of the occurrence's row a new value itself (a key that its foreign key renumbered): the
// image holds that value from now on, as if the row had been fetched with it. Nothing where the occurrence has none.
void bi_take_value(tm_table_view_rec& record, int occurrence, std::string_view widget, const std::string& text);
// The save inserted the occurrence's row, and the database gave its key column `column` a value that the form does not
// know: the row's image says so from now on (bi_image_rec::key_given_by_database).
void bi_note_key_given_by_database(tm_table_view_rec& record, int occurrence, std::string_view column);
// The key column whose value the database gave the row at the occurrence (a negative one names a deleted row), unknown
// to the form; nothing where the form knows the row's key.
std::optional<std::string> bi_key_given_by_database(tm_table_view_rec& record, int occurrence);
// Where each live image's row stands now, by the image's serial, which follows the row as rows before it come and go.
std::unordered_map<BeforeImages::Serial, int> bi_occurrences_of(tm_table_view_rec& record);

// Rows inserted before `at` (INSL) or deleted from `at` on (DELL): live images, their statuses and the copied ranges
// move with the rows. Deleted rows that came from the database become BI_DELETED images with the next deletion
// numbers, and each range keeps exactly its surviving occurrences, renumbered.
void bi_rows_inserted(tm_table_view_rec& record, int at, int count);
// The deletion number that each deleted row received, in order from `at`; 0 for a row that held none of the
// database's rows.
std::vector<std::int32_t> bi_rows_deleted(tm_table_view_rec& record, int at, int count);
// After a sort of the first `count` rows: the row that stood at occurrence o now stands at new_of[o].
void bi_rows_reordered(tm_table_view_rec& record, const std::vector<int>& new_of, int count);

// A save on `connection` is about to make the record's images again: the rows it writes and deletes, which saves of
// one table view on other connections kept for their rollbacks, are given back by none of those rollbacks any more.
void bi_take_over_saved_rows(tm_table_view_rec& record, const void* connection);
// A save of one table view through `cursor` is about to make the record's images again while what it wrote waits for a
// commit on `connection`: the images of the rows it wrote are kept until that transaction ends, beside those kept for
// the transactions of other connections and for other cursors. A row that `rows` gives another cursor (application code
// wrote it itself) is kept for that one. A row written on one connection is no longer given back by another's rollback;
// one that this connection wrote before keeps its older image, for the cursor that wrote it then.
void bi_keep_uncommitted(tm_table_view_rec& record, const void* connection, std::string_view cursor,
                         std::span<const tm_saved_row_rec> rows = {});
// The database gave a member of the record's fetched row at `occurrence` a new value itself, in the transaction of
// `connection`, whose commit saves through `cursor` wait for: until the transaction ends, the row's image as it
// stands is kept beside those of the rows that the saves wrote (unless the connection keeps an older one), and a
// rollback gives it back, the member showing `renamed.before` again where it still shows `renamed.after`. Call it
// before the image takes the new value. A row that holds none of the database's rows is left out, and so is one that
// the saves inserted, which a rollback makes the form's own again.
void bi_keep_renamed(tm_table_view_rec& record, int occurrence, const void* connection, std::string_view cursor,
                     bi_renamed_rec renamed);
// The database gave the row above the record's rows a new value for a joined column, whose foreign key follows it, in
// the transaction of `connection` (null where nothing waits for a commit), whose commit `cursor` waits for: the rows
// take `renamed.after` from now on, so that a row inserted below it names it so, and until the transaction ends a
// rollback gives them `renamed.before` back.
void bi_rename_joined(tm_table_view_rec& record, const void* connection, std::string_view cursor,
                      bi_joined_rename_rec renamed);
// A row of the record that leaves the form, kept for the rollback of the transaction of `connection`: its image names
// the row above it by the values that it had before the database gave that row new ones in that transaction
// (bi_rename_joined), as the rollback gives them back to the record's rows on the form.
void bi_joined_as_before(tm_table_view_rec& record, const void* connection, bi_image_rec& image);
// The database deleted the rows of the record with their parent row, or gave them their columns' defaults where it
// renamed that row, in the transaction of `connection`, whose commit the statement's `cursor` waits for, and the form
// drops them: until the transaction ends they are kept, and a rollback shows them again, as they were, where the record
// names the parent row again (its image given back: a deleted row's, or a renamed one's still above the record).
void bi_keep_dropped(tm_table_view_rec& record, const void* connection, std::string_view cursor,
                     std::vector<bi_dropped_row_rec> rows);
// The row at `occurrence` leaves the form after a statement on `connection` (the database deleted it with its parent
// row), kept for that transaction's rollback: the images that saves on other connections keep of it leave their kept
// images, to go with the row.
std::vector<bi_kept_elsewhere_rec> bi_take_kept_elsewhere(tm_table_view_rec& record, int occurrence,
                                                          const void* connection);
// A dropped row came back at `occurrence`: what saves on other connections kept of it goes back to their kept images.
void bi_keep_again(tm_table_view_rec& record, int occurrence, std::vector<bi_kept_elsewhere_rec> kept);
// The record's rows hang under another row above than the one they were selected under (the row at its parenting
// occurrence): the joined values by which its rows name the row above, as its images take them, name that row from now
// on, by its before image where it has one, else as the form shows it.
void bi_follow_row_above(tm_table_view_rec& record);
// A walk gave the child its parent row anew: a rollback that gives the parent's kept images back gives the child no
// parent of theirs.
void bi_parent_found(const tm_table_view_rec& child);
// The transaction of `connection` ended, in every transaction's records: a commit drops what was kept for it, a
// rollback gives it back, so that the next save writes those rows again. A child table view whose parent row comes
// back as deleted names it again.
void bi_transaction_ended(const void* connection, bool committed);
// The same, where whether the end committed what saves of a transaction wrote through a save cursor is `committed` of
// that transaction and the cursor's name.
void bi_transaction_ended(const void* connection,
                          const std::function<bool(const tm_context_rec&, std::string_view cursor)>& committed);
// A save was refused after some of its rows were committed: those rows are in the database as the save wrote them,
// and count as saved, in whichever transaction's records still hold them. A deleted row's image goes, and a child
// table view that named it names none; a row inserted or updated counts as fetched with what it holds now, its version
// counted on; a row whose changed key was saved as a DELETE and an INSERT, of which only the DELETE was committed,
// counts as new, whatever key it shows, its old one too. The rows are the save's on `connection`: a rollback of
// another connection gives them back no more. Answers the names of the table views that hold rows counted as new so:
// rows that the database no longer holds, and that are lost if the form is discarded.
std::vector<std::string> bi_count_as_saved(const std::vector<tm_saved_row_rec>& rows, const void* connection);
// After a save: version columns take the values the saved rows now have in the database.
int bi_refresh_versions(tm_table_view_rec& record);

// Used by the commands: TM_COPY's images, VIEW and CLEAR, copy extent, deleted count, named walks over the images.
int bi_copy_all();
int bi_enter_view();
int bi_rebuild_view();
int bi_copy_extent(tm_table_view_rec& record);
int bi_deleted_count();
void bi_clear(tm_table_view_rec& record);
// The same at the end of a save: the images of rows that count as fetched and whose key the database gave stay, made
// again of what the form shows.
void bi_clear_after_save(tm_table_view_rec& record);
// A walk over the current record's live images; its name, or nothing without a current record.
std::optional<std::string> bi_delta_open();
// The next live occurrence; 0 at the end, -1 for an unknown walk.
int bi_delta_next(std::string_view name);
void bi_delta_close(std::string_view name);

// The value a field had when its row was fetched, in the named table view (empty: the one the rules choose).
// The whole text. Nothing when the field belongs to the table view but has no image, so that the caller takes its
// current text; an empty text when the field is outside it or there is no record. When the field feeds joined columns
// through references that name their occurrences, `subscript` tells them apart (0: the one that names none).
std::optional<std::string> bi_value_lookup(field_rec& field, int occurrence, std::string_view table_view,
                                           int subscript = 0);
// The same for a field given by name (an object reference; a subscript in it is the one above).
std::optional<std::string> bi_value_lookup(std::string_view field, int occurrence, std::string_view table_view);

}  // namespace kov
