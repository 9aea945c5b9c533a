// Export and import of transaction data: the stream's bytes, damaged streams, and pending changes that survive a
// round trip through a closed screen.
#include "tm/export.h"

#include <fstream>
#include <iterator>

#include <kov/fields.h>

#include "tm/before_images.h"
#include "tm/tm_test.h"

namespace kov::test {
namespace {

std::string file_bytes(const char* name) {
    std::ifstream file(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void write_bytes(const char* name, std::string_view bytes) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file << bytes;
}

class ExportTest : public TmTest {
protected:
    ExportTest() {
        open_screen(orders_screen);
        EXPECT_EQ(sm_tm_command("start t"), 0);
        EXPECT_EQ(sm_tm_command("new"), 0);
        sm_n_putfield("cust_no", "17");
        sm_n_putfield("cust_name", "Ann");
    }
};

// A new customer: its key and select columns, its members and the data of its one occurrence.
constexpr std::string_view new_customer =
    "T04cust\nO0100\nQ07cust_no\nq07cust_no\nq09cust_name\nN07cust_no\nN09cust_name\nd0217\nd03Ann\nE\nt\n";

TEST_F(ExportTest, ATableViewIsWrittenAsTaggedLines) {
    EXPECT_EQ(sm_tm_export_tv_data_fp("cust"), 0);
    EXPECT_EQ(file_bytes("export.dat"), new_customer);

    // Numbers carry their count of digits and their sign in front.
    find_tv("cust")->current_occurrence = 4096;
    find_tv("cust")->parenting_occurrence = -255;
    EXPECT_EQ(sm_tm_export_tv_data_fp("cust"), 0);
    EXPECT_THAT(file_bytes("export.dat"), testing::StartsWith("T04cust\nO310009ff\n"));

    EXPECT_EQ(sm_tm_export_tv_data_fp("nowhere"), -1);
    // From KPL a stream would be a text run as an address.
    EXPECT_EQ(run("call note(sm_tm_export_data(\"s\", \"f\", 0))"), "-1");
}

TEST_F(ExportTest, ImportPutsTheDataBackAndRefusesDamagedStreamsWholly) {
    write_bytes("export.dat", new_customer);
    sm_n_putfield("cust_no", "");
    sm_n_putfield("cust_name", "");
    EXPECT_EQ(sm_tm_import_tv_data_fp("cust"), 0);
    EXPECT_STREQ(sm_n_fptr("cust_no"), "17");
    EXPECT_STREQ(sm_n_fptr("cust_name"), "Ann");

    const std::string good(new_customer);
    const auto replaced = [&](std::string_view from, std::string_view to) {
        std::string bytes = good;
        bytes.replace(bytes.find(from), from.size(), to);
        return bytes;
    };
    const std::vector<std::pair<std::string, std::string>> damaged{
        {"short", good.substr(0, good.size() - 6)},
        {"bad hex", replaced("O0100", "O0g00")},
        {"beyond 32 bits", replaced("O0100", "O7ffffffff00")},
        {"name with a blank", replaced("T04cust", "T04cu t")},
        {"name of 32 characters", replaced("N07cust_no", "N220" + std::string(32, 'x'))},
        {"status out of range", replaced("N07cust_no", "D0901\nN07cust_no")},
        {"length beyond the data", replaced("d03Ann", "d09Ann")},
        {"range backwards", replaced("Q07", "S0502\nQ07")},
        {"unknown tag", replaced("d0217", "x0217")},
        {"another table view", replaced("T04cust", "T06orders")},
        {"a key given by the database, no column named", replaced("N07cust_no", "D8101\ng00\nN07cust_no")},
    };
    for (const auto& [what, bytes] : damaged) {
        sm_n_putfield("cust_no", "5");
        write_bytes("export.dat", bytes);
        EXPECT_EQ(sm_tm_import_tv_data_fp("cust"), -1) << what;
        EXPECT_STREQ(sm_n_fptr("cust_no"), "5") << what;
    }
    std::remove("export.dat");
    EXPECT_EQ(sm_tm_import_tv_data_fp("cust"), -1);
}

// A customer whose key the database gave: her image, and her members' values that equal it.
constexpr std::string_view given =
    "T04cust\nO0100\nQ07cust_no\nq07cust_no\nq09cust_name\nD8101\nk0217\nn0217\nn03Ann\ng07cust_no\n"
    "N07cust_no\nN09cust_name\ni\ni\nE\nt\n";

// A row whose key the database gave, the form not knowing it, carries the column in a line of its image: read back,
// the row is still refused a change by the key shown. Files written without such lines read as before.
TEST_F(ExportTest, ARowWhoseKeyTheDatabaseGaveIsMarkedSoInItsImage) {
    write_bytes("export.dat", given);
    EXPECT_EQ(sm_tm_import_tv_data_fp("cust"), 0);
    EXPECT_EQ(bi_key_given_by_database(*find_tv("cust"), 1), "cust_no");
    EXPECT_EQ(sm_tm_export_tv_data_fp("cust"), 0);
    EXPECT_EQ(file_bytes("export.dat"), given);

    write_bytes("export.dat", new_customer);
    EXPECT_EQ(sm_tm_import_tv_data_fp("cust"), 0);
    EXPECT_EQ(bi_key_given_by_database(*find_tv("cust"), 1), std::nullopt);
}

// A table view whose transaction has not built it yet, as one only started, has no place for the values of the images
// nor for the members' values that equal them: the import is refused whole, the form left as it was. Once a mode's
// command has built it, the same file is read. Before, the import emptied the members, put nothing back and answered 0.
TEST_F(ExportTest, ImagesAreRefusedByATableViewNotYetBuilt) {
    write_bytes("export.dat", given);
    ASSERT_EQ(sm_tm_command("finish"), 0);
    ASSERT_EQ(sm_tm_command("start t"), 0);
    sm_n_putfield("cust_no", "5");
    sm_n_putfield("cust_name", "Bo");
    for (const bool single : {true, false}) {
        EXPECT_EQ(single ? sm_tm_import_tv_data_fp("cust") : sm_tm_import_data_fp(), -1);
        EXPECT_EQ(std::string(sm_n_fptr("cust_no")) + " " + sm_n_fptr("cust_name"), "5 Bo");
    }

    ASSERT_EQ(sm_tm_command("new"), 0);
    EXPECT_EQ(sm_tm_import_tv_data_fp("cust"), 0);
    EXPECT_EQ(std::string(sm_n_fptr("cust_no")) + " " + sm_n_fptr("cust_name"), "17 Ann");
}

// A key column that the file does not name has an empty value in the images read back, and a select value stands
// where its column is.
TEST_F(ExportTest, AKeyColumnTheFileDoesNotNameIsEmptyInTheImages) {
    write_bytes("export.dat",
                "T04cust\nO0100\nq09cust_name\nD8101\nn03Ann\nN07cust_no\nN09cust_name\nd0217\nd03Bob\nE\nt\n");
    ASSERT_EQ(sm_tm_import_tv_data_fp("cust"), 0);
    const bi_image_rec* const image = find_tv("cust")->images.live(1);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->key_values, std::vector<std::string>{""});
    EXPECT_EQ(image->select_values, (std::vector<std::string>{"", "Ann"}));
    EXPECT_STREQ(sm_n_fptr("cust_name"), "Bob");
}

// Fetched rows in the stream: rows only viewed, or fetched and not touched since, are counted into one line; a changed
// row gives its changed member's text and the other members as their images hold them.
TEST_F(TmTest, FetchedRowsAreCountedUnlessChangedAndUnchangedMembersStandForTheirImages) {
    start_on_kdb_customers({"Ann", "Bea", "Carl"});
    open_window(customer_screen(6, {.updated = true}));
    constexpr std::string_view head = "T04cust\nO0100\nS0103\nQ02id\nq02id\nq04name\n";
    ASSERT_EQ(sm_tm_command("view"), 0) << last_message();
    ASSERT_EQ(sm_tm_export_tv_data_fp("cust"), 0);
    // Viewed rows have no key columns to hold.
    EXPECT_EQ(file_bytes("export.dat"), "T04cust\nO0100\nq02id\nq04name\nN02id\nN04name\nu03\nE\nt\n");

    ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
    ASSERT_EQ(sm_tm_export_tv_data_fp("cust"), 0);
    EXPECT_EQ(file_bytes("export.dat"), std::string(head) + "N02id\nN04name\nu03\nE\nt\n");

    sm_i_putfield("name", 2, "Bob");
    ASSERT_EQ(sm_tm_export_tv_data_fp("cust"), 0);
    EXPECT_EQ(file_bytes("export.dat"),
              std::string(head) + "D8102\nk012\nn012\nn03Bea\nN02id\nN04name\nu01\ni\nd03Bob\nu01\nE\nt\n");
    // Read back over emptied fields, the unchanged member comes back from its image.
    sm_i_putfield("id", 2, "");
    sm_i_putfield("name", 2, "");
    ASSERT_EQ(sm_tm_import_tv_data_fp("cust"), 0);
    EXPECT_EQ(std::string(sm_i_fptr("id", 2)) + " " + sm_i_fptr("name", 2), "2 Bob");
}

}  // namespace
}  // namespace kov::test
