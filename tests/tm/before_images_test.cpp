// Before images: ranges of fetched rows, statuses, the old values, and the walks that saving takes.
#include "tm/before_images.h"

#include <random>

#include <kov/properties.h>

#include "objects/ids.h"
#include "runtime/scope_guard.h"
#include "tm/tm_test.h"

namespace kov::test {
namespace {

constexpr std::string_view rows_screen = R"(
[[field]]
name = "no"
line = 0
column = 0
length = 6
max_occurrences = 100
keystroke_filter = "PV_DIGITS_ONLY"
column_name = "item_no"
use_in_select = true
use_in_insert = true
[[field]]
name = "qty"
line = 0
column = 10
length = 6
max_occurrences = 100
column_name = "qty"
use_in_select = true
use_in_insert = true
use_in_update = true
[[field]]
name = "memo"
line = 0
column = 20
length = 40
max_occurrences = 100
word_wrap = true
column_name = "memo"
use_in_select = true
use_in_update = true
[[field]]
name = "ver"
line = 0
column = 70
length = 4
max_occurrences = 100
c_type = "PV_INT"
column_name = "ver"
use_in_select = true
version_column = true
[[table_view]]
name = "items"
members = ["no", "qty", "memo", "ver"]
table = "items"
primary_key = ["item_no"]
updatable = true
)";

class BeforeImagesTest : public TmTest {
protected:
    BeforeImagesTest() {
        open_screen(rows_screen);
        start("t items");
        sm_tm_curinfo_store(TM_TV_NAME_CREATE, "items", 0);
        record = tv_current_record();
        EXPECT_EQ(sm_bi_initialize(), 0) << sm_tm_pinquire(TM_MSG_TEXT);
    }

    // Rows 1 to n arrive from the database.
    void fetch(int rows) {
        for (int row = 1; row <= rows; ++row) {
            sm_i_putfield("no", row, std::to_string(row * 10).c_str());
            sm_i_putfield("qty", row, std::to_string(row).c_str());
            sm_i_putfield("ver", row, "7");
        }
        sm_tm_iset(TM_OCC, 1);
        sm_tm_iset(TM_OCC_COUNT, rows);
        EXPECT_EQ(sm_bi_copy(), 0);
    }

    // What change tracking does on each edit.
    void edit(const char* field, int row, const std::string& text) {
        save_bi(*record, row);
        sm_i_putfield(field, row, text.c_str());
        bi_mark_changed(*record, row);
    }

    int status(int row) {
        sm_tm_iset(TM_OCC, row);
        return sm_bi_compare();
    }

    tm_table_view_rec* record = nullptr;
};

TEST_F(BeforeImagesTest, RangesMerge) {
    std::vector<bi_range_rec> ranges{{3, 5}, {1, 10}};
    bi_ranges_merge(ranges);
    EXPECT_EQ(ranges, (std::vector<bi_range_rec>{{1, 10}}));
    ranges = {{1, 5}, {7, 10}};
    bi_range_add(ranges, 6);
    EXPECT_EQ(ranges, (std::vector<bi_range_rec>{{1, 10}}));
    bi_range_add(ranges, 12);
    EXPECT_EQ(ranges, (std::vector<bi_range_rec>{{1, 10}, {12, 12}}));
    EXPECT_TRUE(bi_in_ranges(ranges, 12));
    EXPECT_FALSE(bi_in_ranges(ranges, 11));
}

TEST_F(BeforeImagesTest, StatusesTellChangesApart) {
    fetch(3);
    EXPECT_EQ(record->images.ranges, (std::vector<bi_range_rec>{{1, 3}}));
    EXPECT_EQ(status(1), BI_UNCHANGED);

    edit("qty", 1, "99");
    EXPECT_EQ(status(1), BI_UPDATED);
    edit("no", 2, "77");
    EXPECT_EQ(status(2), BI_KEY_CHANGED);
    edit("no", 3, "-");
    EXPECT_EQ(status(3), BI_KEY_NULLED);
    // Outside the fetched rows every change is an insert, whatever its key.
    edit("no", 5, "50");
    EXPECT_EQ(status(5), BI_INSERTED);
    // Changed back, the row is unchanged again.
    edit("qty", 1, "1");
    EXPECT_EQ(status(1), BI_UNCHANGED);

    EXPECT_STREQ(sm_i_get_bi_data("no", 2), "20");
    EXPECT_STREQ(sm_bi_getval("  @bi(no)[2]  "), "20");
    EXPECT_EQ(sm_bi_getval("@bi(no)"), nullptr);
    EXPECT_EQ(sm_bi_getval("@bi(no)[2] x"), nullptr);
    // A row without an image answers its current text.
    EXPECT_STREQ(sm_i_get_tv_bi_data("qty", 4, "items"), "");
    EXPECT_STREQ(sm_o_get_tv_bi_data(field_named("no").number(), 1, "items"), "10");
    EXPECT_EQ(sm_i_get_tv_bi_data("qty", 1, ""), nullptr);
}

TEST_F(BeforeImagesTest, DeletedRowsKeepTheirValuesAndTheRangesTheirSurvivors) {
    fetch(5);
    edit("qty", 5, "55");
    // Rows 4 to 7 go; 6 and 7 were never fetched.
    bi_rows_deleted(*record, 4, 4);
    EXPECT_EQ(record->images.ranges, (std::vector<bi_range_rec>{{1, 3}}));
    EXPECT_EQ(record->images.deleted_count, 2);
    sm_tm_iset(TM_OCC, -2);
    EXPECT_EQ(sm_bi_compare(), BI_DELETED);
    EXPECT_STREQ(sm_i_get_bi_data("qty", -2), "5");
    EXPECT_STREQ(sm_i_get_bi_data("no", -1), "40");

    // The same through the member widgets' properties.
    const int qty = obj_id_of(field_named("qty"));
    EXPECT_EQ(sm_prop_get_int(qty, PR_NUM_DEL_IMAGES), 2);
    EXPECT_STREQ(sm_prop_get_m_str(qty, PR_DI_STRING, 2), "5");
    EXPECT_EQ(obj_from_id(sm_prop_get_int(qty, PR_TV)), tv_object_find("items"));
    EXPECT_EQ(obj_from_id(sm_prop_get_int(qty, PR_SV)), tv_object_find("items"));
    edit("qty", 2, "22");
    EXPECT_STREQ(sm_prop_get_x_str(qty, 2, PR_BI_STRING), "2");

    // Rows inserted before 2 push the fetched rows down and split their range.
    bi_rows_inserted(*record, 2, 2);
    EXPECT_EQ(record->images.ranges, (std::vector<bi_range_rec>{{1, 1}, {4, 5}}));

    // Saving walks the live rows only, in the order their images were made or backwards: row 4 was row 2.
    edit("qty", 1, "11");
    edit("qty", 4, "44");
    const auto walk = [] {
        const std::optional<std::string> name = bi_delta_open();
        std::vector<int> rows;
        for (int row; (row = bi_delta_next(*name)) > 0;) rows.push_back(row);
        bi_delta_close(*name);
        EXPECT_EQ(bi_delta_next(*name), -1);
        return rows;
    };
    EXPECT_EQ(walk(), (std::vector<int>{4, 1}));
    sm_tm_set_save_backward(1);
    EXPECT_EQ(walk(), (std::vector<int>{1, 4}));
    sm_tm_set_save_backward(0);
}

TEST_F(BeforeImagesTest, RowsInsertedByASaveCountAsFetchedAfterwards) {
    fetch(2);
    edit("no", 3, "30");
    edit("qty", 3, "3");
    EXPECT_EQ(status(3), BI_INSERTED);
    EXPECT_EQ(sm_bi_reinitialize(), 0);
    EXPECT_EQ(record->images.ranges, (std::vector<bi_range_rec>{{1, 3}}));
    edit("qty", 3, "4");
    EXPECT_EQ(status(3), BI_UPDATED);
}

// Where each cursor has a connection of its own, saves through two save cursors of one connection wrote the same rows
// before its transaction ended, the second after the form changed them again. Its rollback gives the rows back as they
// were before the first save: one to insert, one changed from what was fetched, one deleted, numbered once.
TEST_F(BeforeImagesTest, RowsSavedAgainThroughAnotherCursorComeBackAsBeforeTheFirstSave) {
    fetch(3);
    edit("qty", 1, "5");
    bi_rows_deleted(*record, 2, 1);
    edit("no", 3, "30");
    edit("qty", 3, "3");
    const int connection = 0;
    bi_keep_uncommitted(*record, &connection, "first");
    ASSERT_EQ(sm_bi_reinitialize(), 0);
    edit("qty", 1, "6");
    edit("qty", 3, "4");
    bi_keep_uncommitted(*record, &connection, "second");
    ASSERT_EQ(sm_bi_reinitialize(), 0);

    bi_transaction_ended(&connection, false);
    EXPECT_EQ(status(1), BI_UPDATED);
    EXPECT_STREQ(sm_i_get_bi_data("qty", 1), "1");
    EXPECT_EQ(status(3), BI_INSERTED);
    EXPECT_EQ(record->images.deleted_count, 1);
    sm_tm_iset(TM_OCC, -1);
    EXPECT_EQ(sm_bi_compare(), BI_DELETED);
    EXPECT_STREQ(sm_i_get_bi_data("no", -1), "20");
}

TEST_F(BeforeImagesTest, WrappedTextIsKeptWhole) {
    fetch(1);
    const std::string text(300, 'w');
    sm_n_ww_write("memo", text.c_str(), 0);
    sm_tm_iset(TM_OCC, 1);
    sm_tm_iset(TM_OCC_COUNT, 1);
    sm_bi_copy();
    edit("qty", 1, "2");
    ASSERT_NE(sm_i_get_bi_data("memo", 1), nullptr);
    EXPECT_EQ(std::string(sm_i_get_bi_data("memo", 1)), text);
}

TEST_F(BeforeImagesTest, AfterASaveEverySavedRowTakesTheVersionTheDatabaseNowHas) {
    fetch(3);
    edit("qty", 1, "10");  // an UPDATE: the version grows
    edit("no", 2, "21");   // a DELETE and an INSERT: the row starts again at 1
    edit("no", 4, "40");   // an INSERT
    const ScopedValue saving(tm_command.saving, true);
    ASSERT_EQ(sm_bi_reinitialize(), 0) << sm_tm_pinquire(TM_MSG_TEXT);
    EXPECT_STREQ(sm_i_get_bi_data("ver", 1), "8");
    const auto version = [](int row) {
        char text[16];
        sm_i_getfield(text, "ver", row);
        return std::string(text);
    };
    EXPECT_EQ(version(1), "8");
    EXPECT_EQ(version(2), "1");
    EXPECT_EQ(version(3), "7");
    EXPECT_EQ(version(4), "1");

    // With primary-key updates a changed key is an UPDATE.
    tm_settings.primary_key_update = true;
    edit("no", 3, "31");
    ASSERT_EQ(sm_bi_reinitialize(), 0);
    EXPECT_EQ(version(3), "8");
    tm_settings.primary_key_update = false;
}

TEST_F(BeforeImagesTest, AVersionOfTheRealTypeKeepsEveryDigit) {
    end_transaction();
    std::string screen(rows_screen);
    screen.replace(screen.find("PV_INT"), 6, "PV_DOUBLE");
    screen.replace(screen.find("length = 4\n"), 10, "length = 12");
    open_screen(screen);
    start("t items");
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "items", 0);
    record = tv_current_record();
    ASSERT_EQ(sm_bi_initialize(), 0) << sm_tm_pinquire(TM_MSG_TEXT);
    fetch(1);
    sm_i_putfield("ver", 1, "1234567");
    edit("qty", 1, "10");
    const ScopedValue saving(tm_command.saving, true);
    ASSERT_EQ(sm_bi_reinitialize(), 0) << sm_tm_pinquire(TM_MSG_TEXT);
    char text[32];
    sm_i_getfield(text, "ver", 1);
    EXPECT_STREQ(text, "1234568");
}

// The ranges against a plain list of which rows came from the database, under random inserts and deletes.
TEST_F(BeforeImagesTest, RangesFollowRandomEditsLikeASimpleModel) {
    std::mt19937 random(20261229);
    std::vector<bool> fetched(40, false);
    record->images.ranges.clear();
    for (int step = 0; step < 400; ++step) {
        const int kind = static_cast<int>(random() % 3);
        const int at = 1 + static_cast<int>(random() % 30);
        const int count = 1 + static_cast<int>(random() % 4);
        if (kind == 0) {
            for (int row = at; row < at + count; ++row) bi_range_add(record->images.ranges, row);
            for (int row = at; row < at + count; ++row) {
                if (row >= static_cast<int>(fetched.size())) fetched.resize(static_cast<std::size_t>(row) + 1);
                fetched[static_cast<std::size_t>(row)] = true;
            }
        } else if (kind == 1) {
            bi_rows_inserted(*record, at, count);
            if (at < std::ssize(fetched)) fetched.insert(fetched.begin() + at, static_cast<std::size_t>(count), false);
        } else {
            bi_rows_deleted(*record, at, count);
            const auto first = fetched.begin() + std::min<std::ptrdiff_t>(at, std::ssize(fetched));
            fetched.erase(first, first + std::min<std::ptrdiff_t>(count, fetched.end() - first));
        }
        for (int row = 1; row < static_cast<int>(fetched.size()); ++row) {
            ASSERT_EQ(bi_in_ranges(record->images.ranges, row), fetched[static_cast<std::size_t>(row)])
                << "step " << step << " row " << row;
        }
        for (std::size_t index = 1; index < record->images.ranges.size(); ++index) {
            ASSERT_GT(record->images.ranges[index].first, record->images.ranges[index - 1].last + 1) << step;
        }
    }
}

// Images under random edits, row insertions and deletions, against a plain model: each live image answers at its
// row, each deleted one at its deletion number, and a walk (also one that rows move under) meets the live rows in the
// order their images were made.
TEST_F(BeforeImagesTest, ImagesFollowRandomRowMovesLikeASimpleModel) {
    struct Image {
        std::string key;
        int occurrence = 0;  // live at this row; 0 once deleted or dropped
        int deleted = 0;     // its deletion number
    };
    std::mt19937 random(20261230);
    std::vector<Image> made;              // in the order the images were made
    std::vector<bool> fetched(61, true);  // by row; row 0 unused
    record->images.ranges = {{1, 60}};
    std::vector<std::size_t> deleted_order;  // by deletion number - 1
    const auto move_rows = [&](int at, int count) {
        if (count > 0) {
            bi_rows_inserted(*record, at, count);
            for (Image& image : made) {
                if (image.occurrence >= at) image.occurrence += count;
            }
            if (at < std::ssize(fetched)) fetched.insert(fetched.begin() + at, static_cast<std::size_t>(count), false);
            return;
        }
        const int rows = -count;
        bi_rows_deleted(*record, at, rows);
        for (int row = at; row < at + rows; ++row) {
            const bool was_fetched = row < std::ssize(fetched) && fetched[static_cast<std::size_t>(row)];
            const auto found =
                std::find_if(made.begin(), made.end(), [&](const Image& image) { return image.occurrence == row; });
            if (found != made.end()) {
                found->occurrence = 0;
                if (was_fetched) {
                    // Its copy goes to the end of the creation order as a deleted image.
                    Image copy = *found;
                    found->key.clear();
                    copy.deleted = static_cast<int>(deleted_order.size()) + 1;
                    made.push_back(copy);
                    deleted_order.push_back(made.size() - 1);
                }
            } else if (was_fetched) {
                // A fetched row deleted unchanged keeps the values it holds; this model gives none, so it is
                // skipped by the checks below.
                Image copy;
                copy.deleted = static_cast<int>(deleted_order.size()) + 1;
                copy.key = "?";
                made.push_back(copy);
                deleted_order.push_back(made.size() - 1);
            }
        }
        for (Image& image : made) {
            if (image.occurrence >= at + rows) image.occurrence -= rows;
        }
        const auto first = fetched.begin() + std::min<std::ptrdiff_t>(at, std::ssize(fetched));
        fetched.erase(first, first + std::min<std::ptrdiff_t>(rows, fetched.end() - first));
    };
    const auto expected_walk = [&] {
        std::vector<int> rows;
        for (const Image& image : made) {
            if (image.occurrence > 0) rows.push_back(image.occurrence);
        }
        return rows;
    };
    int tag = 1000;
    for (int step = 0; step < 600; ++step) {
        const int live_rows = static_cast<int>(fetched.size()) - 1;
        const int kind = static_cast<int>(random() % 4);
        const int at = 1 + static_cast<int>(random() % 50);
        const int count = 1 + static_cast<int>(random() % 3);
        if (kind <= 1) {
            const auto found =
                std::find_if(made.begin(), made.end(), [&](const Image& image) { return image.occurrence == at; });
            const std::string key = std::to_string(++tag);
            sm_i_putfield("no", at, key.c_str());
            ASSERT_EQ(save_bi(*record, at), 0) << step;
            if (found == made.end()) made.push_back({key, at, 0});
        } else if (kind == 2 && live_rows < 80) {
            move_rows(at, count);
        } else {
            move_rows(at, -count);
        }
        // Every fourth step a walk has rows moved under it half way.
        if (step % 4 == 3) {
            const std::vector<int> before = expected_walk();
            const std::optional<std::string> name = bi_delta_open();
            std::vector<int> seen;
            const std::size_t half = before.size() / 2;
            for (std::size_t index = 0; index < half; ++index) seen.push_back(bi_delta_next(*name));
            ASSERT_EQ(seen, std::vector<int>(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(half)));
            // The walk stands at the half-th live image in creation order; it goes on with those made after it.
            std::size_t position = 0;
            for (std::size_t live = 0; position < made.size(); ++position) {
                if (made[position].occurrence > 0 && live++ == half) break;
            }
            const int moved_at = 1 + static_cast<int>(random() % 50);
            move_rows(moved_at, step % 8 == 3 ? 2 : -1);
            std::vector<int> rest;
            for (std::size_t index = position; index < made.size(); ++index) {
                if (made[index].occurrence > 0) rest.push_back(made[index].occurrence);
            }
            std::vector<int> walked;
            for (int row; (row = bi_delta_next(*name)) > 0;) walked.push_back(row);
            bi_delta_close(*name);
            ASSERT_EQ(walked, rest) << "step " << step;
        }
        for (const Image& image : made) {
            if (image.occurrence > 0) {
                const bi_image_rec* const found = record->images.live(image.occurrence);
                ASSERT_NE(found, nullptr) << "step " << step << " row " << image.occurrence;
                ASSERT_EQ(found->key_values.at(0), image.key) << "step " << step << " row " << image.occurrence;
            } else if (image.deleted && image.key != "?") {
                ASSERT_STREQ(sm_i_get_bi_data("no", -image.deleted), image.key.c_str()) << "step " << step;
            }
        }
        ASSERT_EQ(record->images.deleted_count, static_cast<int>(deleted_order.size())) << step;
        // Every image, walked in creation order, holds the row it answers at.
        for (auto& [serial, image] : record->images) {
            (void)serial;
            if (image.status == BI_DELETED) continue;
            ASSERT_EQ(record->images.live(image.occurrence), &image) << "step " << step;
        }
    }
}

}  // namespace
}  // namespace kov::test
