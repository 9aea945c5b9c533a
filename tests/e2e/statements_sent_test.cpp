// What the order desk sends its database for a save, counted: a statement that the desk runs for nothing, such as a
// query on the right of a condition that its left side has already decided, fails these tests. The desk runs with the
// run-time's trace of its database statements on, into a file of the test's folder.
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "order_desk.h"
#include "runtime/text.h"

namespace kov::test {
namespace {

constexpr const char* trace_file = "statements.log";
constexpr std::string_view statement_start = "DB start";

// The words of a statement, in lower case.
std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::istringstream stream(to_lower(text));
    for (std::string word; stream >> word;) words.push_back(std::move(word));
    return words;
}

// Whether a traced statement reads or writes rows: one written out, or the run of a declared cursor.
bool reads_or_writes(std::string_view text) {
    const std::vector<std::string> words = words_of(text);
    std::size_t first = 0;
    // "with connection desk select ...", "with cursor c execute ..."
    while (first + 2 < words.size() && words[first] == "with" &&
           (words[first + 1] == "connection" || words[first + 1] == "engine")) {
        first += 3;
    }
    if (first + 1 < words.size() && words[first] == "with" && words[first + 1] == "cursor")
        return first + 3 < words.size() && words[first + 3] == "execute";
    static constexpr std::string_view verbs[] = {"select", "insert", "update", "delete"};
    return first < words.size() && std::ranges::find(verbs, words[first]) != std::end(verbs);
}

class StatementsSent : public OrderDesk, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "Sqlite") use_odbc("sqlite");
        if (GetParam() == "Postgres") use_odbc("postgres");
        ScratchDirectory::write("trace.kpl", "call sm_trace('dbi trace tracefile=" + std::string(trace_file) + "')\n");
    }

    // Starts the desk as start does, its trace on from its start.
    void start_traced(bool every_customer = true) {
        SetEnvironmentVariableA("SMINITKPL", "trace.kpl");
        launch();
        SetEnvironmentVariableA("SMINITKPL", nullptr);
        started(every_customer);
        ASSERT_FALSE(statements().empty()) << "the desk traced no statement into " << trace_file;
    }

    // The statements that the desk has sent so far that read or write rows, in their order: those written out, and
    // the runs of declared cursors. What only the database manager does, such as a cursor's declaration or a variable
    // named for a result, and ending a transaction, is not counted.
    static std::vector<std::string> statements() {
        std::vector<std::string> sent;
        std::ifstream trace(trace_file);
        for (std::string line; std::getline(trace, line);) {
            // After the time of day.
            const std::size_t start = line.find(statement_start);
            if (start == std::string::npos || start != line.find(' ') + 1) continue;
            std::string text(trim(std::string_view(line).substr(start + statement_start.size())));
            if (reads_or_writes(text)) sent.push_back(std::move(text));
        }
        return sent;
    }

    // Opens a new customer's form with F2, types `name` into it and saves it with Ctrl T, once `before` holds how many
    // statements the desk had sent: the form, or null with a failure where it did not come or did not show the name.
    HWND new_customer_saved(std::string_view name, std::size_t& before) const {
        const HWND form = opened_by(VK_F2, "New Customer");
        if (!form) return none_because(::testing::AssertionFailure() << "no New Customer form");
        type_on_keyboard(name);
        if (!focus_shows(name)) return none_because(::testing::AssertionFailure() << "the name does not show");
        before = statements().size();
        press_on_keyboard('T', {VK_CONTROL});
        return form;
    }

    // Success where the desk, once idle again, has sent `expected` statements since it had sent `before`; a failure
    // lists those it sent.
    ::testing::AssertionResult sent_since(std::size_t before, std::size_t expected) const {
        if (auto idle = went_idle(program(), "after the save"); !idle) return idle;
        const std::vector<std::string> sent = statements();
        if (sent.size() == before + expected) return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure() << sent.size() - before << " statements, not " << expected << ":";
        for (std::size_t index = before; index < sent.size(); ++index) failure << "\n  " << sent[index];
        return failure;
    }
};

TEST_P(StatementsSent, ANewCustomersSaveAsksOnlyWhatItNeeds) {
    ASSERT_NO_FATAL_FAILURE(start_traced());
    std::size_t before = 0;
    const HWND form = new_customer_saved("Harbour Light Bakery", before);
    ASSERT_TRUE(form);
    ASSERT_TRUE(closes(form));
    ASSERT_TRUE(shows(customers(), "Orders of Harbour Light Bakery"));
    // Its name looked for (2), its number taken (6), the row inserted, the list and the customer's orders read again
    // (2), neither counted, as neither read comes back full; on the desk's own file the insert also asks whether the
    // key is given twice.
    EXPECT_TRUE(sent_since(before, GetParam() == "Kdb" ? 12 : 11));
}

TEST_P(StatementsSent, AnOrdersSaveAsksOnlyWhatItNeeds) {
    ASSERT_NO_FATAL_FAILURE(start_traced());
    const HWND form = open_order_40();
    ASSERT_TRUE(form);
    ASSERT_TRUE(retyped("PO-4621"));
    const std::size_t before = statements().size();
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(closes(form));
    // The customer held and checked (3), its two lines' products checked once each (2), the credit limit, the order
    // held and checked (3), its lines and row read again (2), the row updated, the list read again (2); nothing asks
    // whether the account is on hold, which only a new order needs, and the lines that it kept are not looked up as
    // they were typed.
    EXPECT_TRUE(sent_since(before, 13));
}

// A search reads the list, and the orders of the customer that it selects: where every name listed fits its key,
// nothing more. A read that brings fewer rows than one read may brings them all, and is not counted.
TEST_P(StatementsSent, ASearchAsksOnlyWhatItNeeds) {
    ASSERT_NO_FATAL_FAILURE(start_traced());
    const std::size_t before = statements().size();
    ASSERT_TRUE(search("portland", "2 found"));
    EXPECT_TRUE(sent_since(before, 2));
}

// A name that the desk's own look finds taken is refused before the save takes a number: its name looked for, exactly
// and in capitals (2), and nothing else, least of all the number's six statements. Before, the number came first.
TEST_P(StatementsSent, ANewCustomerOfATakenNameAsksNothingOfANumber) {
    ASSERT_NO_FATAL_FAILURE(start_traced());
    std::size_t before = 0;
    const HWND form = new_customer_saved("alder & finch architects", before);
    ASSERT_TRUE(form);
    ASSERT_TRUE(message_box_says(
        "The customer was not saved: another customer has this name, written Alder & Finch Architects.", "&OK"));
    EXPECT_TRUE(sent_since(before, 2));
    ASSERT_TRUE(abandoned(form, "Abandon this customer?"));
}

// On a server the key on the names in capitals refuses a name that the desk's own look does not find: here another
// program kept ACME SUPPLY without a search key, as another desk saving at the same moment would have it as the desk
// looks. The desk then asks who holds the name, and not whether another desk took the customer's number meanwhile.
class StatementsSentToAServer : public StatementsSent {};

TEST_P(StatementsSentToAServer, ANewCustomerThatTheKeyRefusesForItsNameAsksNothingOfItsNumber) {
    ASSERT_NO_FATAL_FAILURE(start_traced());
    ASSERT_EQ(ask_database(reports_once_committed("kept", R"(
    sql insert into customers (customer_no, name, credit_limit) values (100, 'ACME SUPPLY', 1000)
)")),
              "kept\r\n");
    std::size_t before = 0;
    const HWND form = new_customer_saved("Acme Supply", before);
    ASSERT_TRUE(form);
    ASSERT_TRUE(
        message_box_says("The customer was not saved: another customer has this name, written ACME SUPPLY.", "&OK"));
    // Its name looked for (2), its number taken (6), the row refused, the holder of the name found.
    EXPECT_TRUE(sent_since(before, 10));
    ASSERT_TRUE(abandoned(form, "Abandon this customer?"));
}

// Where customers of names alike from before keep the server from having that key, another desk may save the name
// between the desk's look and its row: the name is looked for again inside the save, once the number that it takes
// holds other new customers back. Its name looked for (2), its number taken (6), its name looked for again (2), the
// row inserted, the list read again (2).
TEST_P(StatementsSentToAServer, ANewCustomerBesideNamesAlikeHasItsNameLookedForAgainInsideTheSave) {
    ASSERT_NO_FATAL_FAILURE(names_alike_from_before());
    ASSERT_NO_FATAL_FAILURE(start_traced(false));
    std::size_t before = 0;
    const HWND form = new_customer_saved("Harbour Light Bakery", before);
    ASSERT_TRUE(form);
    ASSERT_TRUE(closes(form));
    EXPECT_TRUE(sent_since(before, 13));
}

// A new customer's note goes with their row: with a note, the save beside names alike sends what it sends without one,
// and not the update of the note that only a customer who is changed needs. Before, that update went too, before the
// row it was to change was there.
TEST_P(StatementsSentToAServer, ANewCustomersNoteBesideNamesAlikeGoesWithTheirRowAlone) {
    ASSERT_NO_FATAL_FAILURE(names_alike_from_before());
    ASSERT_NO_FATAL_FAILURE(start_traced(false));
    const HWND form = opened_by(VK_F2, "New Customer");
    ASSERT_TRUE(form);
    type_on_keyboard("Harbour Light Bakery");
    ASSERT_TRUE(focus_shows("Harbour Light Bakery"));
    press_on_keyboard(VK_TAB, {VK_CONTROL});
    press_on_keyboard(VK_TAB, {VK_CONTROL});
    ASSERT_TRUE(status_says("Enter starts a line, Tab indents"));
    type_on_keyboard("Deliveries before noon");
    ASSERT_TRUE(focus_shows("Deliveries before noon"));
    const std::size_t before = statements().size();
    press_on_keyboard('T', {VK_CONTROL});
    ASSERT_TRUE(closes(form));
    EXPECT_TRUE(sent_since(before, 13));
}

// Another program renames a customer while the desk runs, and gives another the contact of someone else: the search
// that lists them by the keys of what they were reads them, gives each the keys of what they are now (2), reads them
// again, and reads the orders of the customer that it selects. The new contact costs what the new name does.
TEST_P(StatementsSentToAServer, ASearchThatListsACustomerRenamedMeanwhileGivesThemKeys) {
    ASSERT_NO_FATAL_FAILURE(start_traced());
    ASSERT_EQ(ask_database(reports_once_committed("kept", R"(
    sql update customers set name = 'Zenith Architects' where customer_no = 1
    sql update customers set contact = 'Wren Castillo' where customer_no = 8
)")),
              "kept\r\n");
    const std::size_t before = statements().size();
    ASSERT_TRUE(search("portland", "2 found"));
    EXPECT_TRUE(sent_since(before, 5));
}

// As the desk starts, its pass over the customers whose keys may not fit reads each once: another program wrote 60
// customers of accented names and 150 more, none with keys, and the pass reads them in three queries of a hundred, each
// answered by one fetch, writing their keys a hundred at a time. A query whose test of the number stood apart from the
// rest of its condition would read every customer of an accented name again each time, and need a second fetch.
TEST_P(StatementsSentToAServer, TheStartPassReadsEachCustomerWhoseKeysMayNotFitOnce) {
    ASSERT_NO_FATAL_FAILURE(kept_by_another_program(R"(
    vars number, name
    for number = 20 while number < 250 step 1
    {
        name = "Shop " ## number
        if number < 80
            name = "Caf" ## int_to_ascii(233) ## " " ## number
        if number < 80 || number >= 100
            sql insert into customers (customer_no, name, contact, city, credit_limit, on_hold) values (:number, \
                :+name, 'Ann Lee', 'Eugene', 1000, 0)
    }
)"));
    ASSERT_NO_FATAL_FAILURE(start_traced(false));
    std::size_t queries = 0;
    std::size_t fetches = 0;
    std::ifstream trace(trace_file);
    for (std::string line; std::getline(trace, line);) {
        if (line.find(statement_start) == std::string::npos) continue;
        queries += line.ends_with("with cursor keyed execute using after") ? 1 : 0;
        fetches += line.ends_with("with cursor keyed continue") ? 1 : 0;
    }
    EXPECT_EQ(queries, 3u);
    EXPECT_EQ(fetches, 0u);
    EXPECT_EQ(ask_database(reports_the_value("kept", "select count(*) from customers where name_key is null")),
              "0\r\n");
}

// An earlier desk kept the letters' accents in the keys: Ábaco Books as ÁBACO BOOKS, in all three, the search key with
// the blanks that stand for the empty contact and city, as the desk writes it. As the desk starts, its pass gives them
// the plain letters on every store, before the list is read. On the desk's own file the pass takes keys that are the
// texts in capitals as fitting only where no key holds a letter that the desk's keys leave out; without that look
// ÁBACO BOOKS, the name in capitals, would pass as fitting, and keep its accent until a list had read Ábaco Books.
TEST_P(StatementsSent, TheStartPassGivesKeysKeptWithAccentsThePlainLetters) {
    ASSERT_NO_FATAL_FAILURE(
        kept_by_another_program("\n    sql insert into customers (customer_no, name, credit_limit, on_hold, "
                                "search_key, city_key, name_key) \\\n"
                                "        values (17, '\xc1"
                                "baco Books', 1000, 0, '\xc1"
                                "BACO BOOKS  ', '!', '\xc1"
                                "BACO BOOKS')\n"));
    ASSERT_NO_FATAL_FAILURE(start_traced(false));
    const std::vector<std::string> sent = statements();
    const auto keyed = std::ranges::find_if(sent, [](const std::string& statement) {
        return statement.starts_with("update customers set search_key = 'ABACO BOOKS");
    });
    // The list's read, through the cursor that the transaction manager names.
    const auto listed = std::ranges::find_if(
        sent, [](const std::string& statement) { return statement.starts_with("with cursor dm_common"); });
    ASSERT_NE(keyed, sent.end()) << "Abaco Books were never given the plain letters";
    EXPECT_LT(keyed, listed) << "Abaco Books were given the plain letters only once the list had read them";
}

// File > Customer List with the sales in front gives customers keys only where another program may have changed them
// while the desk ran: on a server its pass asks once for the customers whose keys may not fit; on the desk's own file,
// which no other program writes while the desk holds it, and whose keys the start pass has made, it reads no customer
// for them. Before, it read every customer there, and with a screen other than the Customers in front made each one's
// letters character by character.
TEST_P(StatementsSent, TheCustomerListReadsCustomersForTheirKeysOnlyOnAServer) {
    ASSERT_NO_FATAL_FAILURE(start_traced());
    ASSERT_TRUE(sales_by_f6());
    const std::size_t before = statements().size();
    choose_on_keyboard('F', 'L');
    ASSERT_TRUE(status_says("Page 1 of 1"));
    const std::vector<std::string> sent = statements();
    const auto passes =
        std::count_if(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end(),
                      [](const std::string& statement) { return statement.starts_with("with cursor keyed execute"); });
    EXPECT_EQ(passes, GetParam() == "Kdb" ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(OnEveryStore, StatementsSent, ::testing::Values("Kdb", "Sqlite", "Postgres"),
                         [](const auto& store) { return store.param; });
INSTANTIATE_TEST_SUITE_P(OnEachServer, StatementsSentToAServer, ::testing::Values("Sqlite", "Postgres"),
                         [](const auto& store) { return store.param; });

}  // namespace
}  // namespace kov::test
