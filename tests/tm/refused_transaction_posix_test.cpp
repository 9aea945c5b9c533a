// Saves under autocommit on a data source that refuses to begin a transaction: SQLite's and PostgreSQL's drivers are
// made to refuse switching autocommit off. Their drivers are also made to refuse the manager's questions for the rows
// below a deleted row, or a customer's update.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <kov/properties.h>

#include "dm/odbc/api.h"
#include "kpl/functions/registry.h"
#include "runtime/scope_guard.h"
#include "tm/state.h"
#include "tm/tm_test.h"

namespace kov::test {

// Where not empty, the name that every data source gives its DBMS (one_active_statement_posix_test.cpp wraps the call).
extern std::string disguised_dbms_name;

// Where not 0, the most markers of a statement that a data source prepares (few_bound_values_posix_test.cpp sets it).
std::size_t most_markers_prepared = 0;

namespace {

bool refuses_transactions = false;

// The manager's questions for the orders below a deleted customer fail: never, from the start, or once her DELETE is
// prepared.
enum class FailingQuestions { never, always, after_her_delete };
FailingQuestions failing_questions = FailingQuestions::never;
bool her_delete_prepared = false;
bool refuses_updates = false;

}  // namespace
}  // namespace kov::test

// The link passes this call through here.
extern "C" SQLRETURN __real_SQLSetConnectAttr(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER);
extern "C" SQLRETURN __wrap_SQLSetConnectAttr(SQLHDBC handle, SQLINTEGER attribute, SQLPOINTER value,
                                              SQLINTEGER length) {
    const bool ends_autocommit =
        attribute == SQL_ATTR_AUTOCOMMIT && reinterpret_cast<SQLULEN>(value) == SQL_AUTOCOMMIT_OFF;
    if (ends_autocommit && kov::test::refuses_transactions) return SQL_ERROR;
    return __real_SQLSetConnectAttr(handle, attribute, value, length);
}

extern "C" SQLRETURN __real_SQLPrepare(SQLHSTMT, SQLCHAR*, SQLINTEGER);
extern "C" SQLRETURN __wrap_SQLPrepare(SQLHSTMT handle, SQLCHAR* text, SQLINTEGER length) {
    using kov::test::FailingQuestions;
    const std::string_view statement(
        reinterpret_cast<const char*>(text),
        length == SQL_NTS ? std::strlen(reinterpret_cast<const char*>(text)) : static_cast<std::size_t>(length));
    if (statement.starts_with("delete from customers")) kov::test::her_delete_prepared = true;
    const std::size_t most = kov::test::most_markers_prepared;
    if (most != 0 && static_cast<std::size_t>(std::ranges::count(statement, '?')) > most) return SQL_ERROR;
    if (kov::test::refuses_updates && statement.starts_with("update customers")) return SQL_ERROR;
    const bool question =
        statement.starts_with("select 1 from orders") || statement.starts_with("select count(*) from orders");
    const FailingQuestions failing = kov::test::failing_questions;
    if (question && (failing == FailingQuestions::always ||
                     (failing == FailingQuestions::after_her_delete && kov::test::her_delete_prepared))) {
        return SQL_ERROR;
    }
    return __real_SQLPrepare(handle, text, length);
}

namespace kov::test {
namespace {

// Customers Ann and Bea, Ann with her orders 10 and 11 of the products P1 and P2, which the database deletes with her
// by their foreign key, on the customers and orders form, under autocommit.
class RefusedTransactions : public TmTest, public testing::WithParamInterface<std::string> {
protected:
    // `from_the_start`: the source refuses from its connection on, and commits each statement as it runs.
    explicit RefusedTransactions(bool from_the_start = false) {
        refuses_transactions = from_the_start;
        connect_to_empty(GetParam());
        dbms({"sql create table customers (cust_no int primary key, name char(20))",
              "sql create table orders (order_no int primary key, cust_no int references customers (cust_no) "
              "on delete cascade, product char(8))",
              "sql create table products (product char(8), price int)", "sql insert into products values ('P1', 3)",
              "sql insert into products values ('P2', 7)", "sql insert into customers values (1, 'Ann')",
              "sql insert into customers values (2, 'Bea')", "sql insert into orders values (10, 1, 'P1')",
              "sql insert into orders values (11, 1, 'P2')", "commit", "autocommit on"});
        tm_hooks_install(true);
        open_screen("");
        open_window(orders_screen);
    }
    ~RefusedTransactions() override {
        refuses_transactions = false;
        failing_questions = FailingQuestions::never;
        her_delete_prepared = false;
        refuses_updates = false;
    }

    // The customers in the table, and their orders, as "numbers names|order customer" joined by commas.
    std::string tables() {
        run("global seen_no[9], seen_name[9](20), seen_order[9], seen_cust[9]");
        return rows_of("sql select cust_no, name from customers order by cust_no", {"seen_no", "seen_name"}) + "|" +
               rows_of("sql select order_no, cust_no from orders order by order_no", {"seen_order", "seen_cust"});
    }
};

// Where the save cannot begin its transaction, it is refused for that, the database's words shown, and writes nothing:
// also where her orders are left to the database, for which the transaction begins before her row's DELETE is heard
// of. Before, that save was refused as though her orders stayed below her.
TEST_P(RefusedTransactions, ASaveWhoseTransactionCannotBeginIsRefusedForThat) {
    const struct {
        const char* what;
        std::function<void()> changing;
    } cases[] = {
        {"renamed", [] { sm_i_putfield("cust_name", 1, "Anna"); }},
        {"deleted, her orders left to the database", [] { ASSERT_EQ(sm_i_doccur("cust_no", 1, 1), 1); }},
    };
    std::vector<std::string> first_refusal;
    for (const auto& [what, changing] : cases) {
        SCOPED_TRACE(what);
        sm_i_putfield("cust_no", 1, "1");
        ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
        ASSERT_EQ(values_of("cust_no") + "|" + values_of("order_no"), "1|10,11") << last_message();
        ASSERT_NO_FATAL_FAILURE(changing());
        refuses_transactions = true;
        messages.clear();
        EXPECT_EQ(sm_tm_command("save"), -1);
        refuses_transactions = false;
        EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 0);
        if (first_refusal.empty()) {
            first_refusal = messages;
            EXPECT_THAT(first_refusal, testing::ElementsAre(testing::HasSubstr("%N%Nbegin%N%N"),
                                                            testing::HasSubstr(sm_msg_get(DM_TM_HOOK_MODEL_ERROR))));
        } else {
            EXPECT_EQ(messages, first_refusal);
        }
        EXPECT_EQ(tables(), "1 Ann,2 Bea|10 1,11 1");
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }
}

// Ann deleted with her orders on the form, which a key is said to delete with her (SQLite's describes it and, told
// nothing, does not enforce it), while the question for them after her DELETE fails, the application's exit handler,
// called for each statement, answering 0, or its errors continued: the save is refused and rolled back, as where
// neither is set. Before, the handler ran for the question's statements too, and its 0 stood for their failure, as
// CONTINUE's did: the question read no rows, and the save was kept, on SQLite with her orders left naming her.
TEST_P(RefusedTransactions, AQuestionThatFailsIsNotTakenForAnAnswerUnderAnExitHandlerOrContinue) {
    install_functions(HookKind::control, {hook_row(
                                             "quiet_exit", +[](const char*) { return 0; })});
    const struct {
        const char* setting;
        const char* undoing;
    } cases[] = {{"onexit call quiet_exit", "onexit"}, {"error_continue", "onerror"}};
    for (const auto& [setting, undoing] : cases) {
        SCOPED_TRACE(setting);
        dbms({setting});
        const ScopeExit undo([this, undoing] { dbms({undoing}); });
        sm_i_putfield("cust_no", 1, "1");
        ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
        ASSERT_EQ(values_of("cust_no") + "|" + values_of("order_no"), "1|10,11") << last_message();
        ASSERT_EQ(sm_i_doccur("cust_no", 1, 1), 1);
        failing_questions = FailingQuestions::after_her_delete;
        her_delete_prepared = false;
        EXPECT_EQ(sm_tm_command("save"), -1);
        failing_questions = FailingQuestions::never;
        EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 0);
        EXPECT_EQ(tables(), "1 Ann,2 Bea|10 1,11 1");
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }
}

INSTANTIATE_TEST_SUITE_P(On, RefusedTransactions, testing::Values("Sqlite", "Postgres"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// The same source refusing from its connection on, so that each statement commits as it runs; the form shows both
// customers, and the orders of the first.
class SourcesCommittingEachStatement : public RefusedTransactions {
protected:
    SourcesCommittingEachStatement() : RefusedTransactions(true) {
        std::string screen(orders_screen);
        for (const std::string_view field : {"name = \"cust_no\"\n", "name = \"cust_name\"\n"})
            screen.insert(screen.find(field) + field.size(), "max_occurrences = 2\n");
        const std::string_view key = "primary_key = [\"cust_no\"]\n";
        screen.insert(screen.find(key) + key.size(), "sort_widgets = [\"cust_no asc\"]\n");
        open_window(screen, "both_customers");
    }

    // Both customers selected, with Ann's orders on show, and the one at `customer` deleted on the form.
    void delete_customer(int customer) {
        ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
        ASSERT_EQ(values_of("cust_no") + "|" + values_of("order_no"), "1,2|10,11");
        ASSERT_EQ(sm_i_doccur("cust_no", customer, 1), 1);
        messages.clear();
    }

    // The save refused before the customer's DELETE, for orders of hers below her: the tables stay as they were, Bea's
    // order 12 among the orders.
    void expect_save_refused_for_her_orders() {
        EXPECT_EQ(sm_tm_command("save"), -1);
        EXPECT_THAT(messages, testing::ElementsAre(format_text(sm_msg_get(DM_TM_ROWS_BELOW), "cust", "orders")));
        EXPECT_EQ(tables(), "1 Ann,2 Bea|10 1,11 1,12 2");
    }
};

// Bea deleted while the form shows Ann's orders: deleted where the table holds no order of hers, and refused, writing
// nothing, where it holds one, which no question after her DELETE could take back, where SQLite describes the key of
// theirs that deletes them with her but does not enforce it. Before, the key that it describes here refused her either
// way, saying that orders of hers were there.
TEST_P(SourcesCommittingEachStatement, ACustomerDeletedBesideTheOtherCustomersOrdersIsRefusedOnlyForOrdersOfHerOwn) {
    std::vector<bool> her_orders{false};
    if (GetParam() == "Sqlite") her_orders.push_back(true);
    for (const bool her_order : her_orders) {
        SCOPED_TRACE(her_order ? "an order of hers" : "no order of hers");
        if (her_order) dbms({"sql insert into orders values (12, 2, 'P1')"});
        ASSERT_NO_FATAL_FAILURE(delete_customer(2));
        if (her_order) {
            expect_save_refused_for_her_orders();
        } else {
            EXPECT_EQ(sm_tm_command("save"), 0) << last_message();
            EXPECT_THAT(messages, testing::IsEmpty());
            EXPECT_EQ(tables(), "1 Ann|10 1,11 1");
            dbms({"sql insert into customers values (2, 'Bea')"});
        }
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }
}

// Where the connection enforces the orders' key (PostgreSQL's always, SQLite's once told to), which deletes them with
// their customer, the database itself sees to them in her DELETE, and the save goes through: Bea with an order of hers
// that the form never fetched (it shows Ann's), and Ann with her orders on the form, which leave it with her. Where
// SQLite only describes the key, both are refused before her DELETE, writing nothing. Before, both were refused
// either way.
TEST_P(SourcesCommittingEachStatement, CustomersWhoseOrdersAnEnforcedKeyDeletesWithThemAreDeleted) {
    dbms({"sql insert into orders values (12, 2, 'P1')"});
    for (const bool described_alone : {GetParam() == "Sqlite", false}) {
        SCOPED_TRACE(described_alone ? "described alone" : "enforced");
        if (!described_alone && GetParam() == "Sqlite") dbms({"sql pragma foreign_keys = on"});
        for (const int customer : {2, 1}) {
            SCOPED_TRACE(customer == 2 ? "Bea, beside Ann's orders" : "Ann, above her orders");
            ASSERT_NO_FATAL_FAILURE(delete_customer(customer));
            if (described_alone) {
                expect_save_refused_for_her_orders();
            } else {
                EXPECT_EQ(sm_tm_command("save"), 0) << last_message();
                EXPECT_THAT(messages, testing::IsEmpty());
                EXPECT_EQ(tables(), customer == 2 ? "1 Ann|10 1,11 1" : "2 Bea|12 2");
                EXPECT_EQ(values_of("order_no"), customer == 2 ? "10,11" : "");
                if (customer == 2) {
                    dbms(
                        {"sql insert into customers values (2, 'Bea')", "sql insert into orders values (12, 2, 'P1')"});
                } else {
                    dbms({"sql insert into customers values (1, 'Ann')", "sql insert into orders values (10, 1, 'P1')",
                          "sql insert into orders values (11, 1, 'P2')"});
                }
            }
            ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
        }
    }
}

// Bea, with an order that the form never fetched, deleted where the connection enforces the key that deletes it with
// her, while the question for it after her DELETE cannot be asked. Where it cannot be asked at all, the save is refused
// before her DELETE, writing nothing. Where it can be asked before her DELETE but not after it, her DELETE was kept as
// it ran, with her order: the save stops there and says so, and the form no longer holds her, so that saving again
// writes nothing more. Before, her DELETE committed either way, and the save was refused saying that nothing was saved,
// her row still deleted on the form, whose save then deleted no row.
TEST_P(SourcesCommittingEachStatement, ACustomerWhoseOrdersCannotBeAskedForIsRefusedBeforeHerDeleteOrToldAsSaved) {
    if (GetParam() == "Sqlite") dbms({"sql pragma foreign_keys = on"});
    for (const FailingQuestions failing : {FailingQuestions::always, FailingQuestions::after_her_delete}) {
        const bool before_her_delete = failing == FailingQuestions::always;
        SCOPED_TRACE(before_her_delete ? "not to be asked" : "not to be asked after her delete");
        dbms({"sql delete from orders where cust_no = 2", "sql delete from customers where cust_no = 2",
              "sql insert into customers values (2, 'Bea')", "sql insert into orders values (12, 2, 'P1')"});
        ASSERT_NO_FATAL_FAILURE(delete_customer(2));
        failing_questions = failing;
        her_delete_prepared = false;
        EXPECT_EQ(sm_tm_command("save"), -1);
        failing_questions = FailingQuestions::never;
        ASSERT_FALSE(messages.empty());
        if (before_her_delete) {
            EXPECT_EQ(messages.back(), format_text(sm_msg_get(DM_TM_ROWS_BELOW), "cust", "orders"));
            EXPECT_EQ(tables(), "1 Ann,2 Bea|10 1,11 1,12 2");
            ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
            continue;
        }
        EXPECT_EQ(messages.back(), format_text(sm_msg_get(DM_TM_ROWS_BELOW_KEPT), "cust", "orders"));
        EXPECT_EQ(tables(), "1 Ann|10 1,11 1");
        EXPECT_EQ(sm_tm_command("save"), 0) << last_message();
        EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 0);
        EXPECT_EQ(values_of("cust_no") + "|" + values_of("order_no"), "1|10,11");
    }
}

// Ann deleted above her orders on the form, where the connection enforces the key that deletes them with her, her
// DELETE kept as it ran and the save then stopped: the question for her orders after it cannot be asked, or Bea's
// rename after it is refused. Her orders, which the database deleted with her, leave the form with her. Before, they
// stayed on it, shown below Bea.
TEST_P(SourcesCommittingEachStatement, OrdersDeletedWithACustomerWhoseDeleteWasKeptLeaveTheFormThoughTheSaveStops) {
    if (GetParam() == "Sqlite") dbms({"sql pragma foreign_keys = on"});
    dbms({"sql insert into orders values (12, 2, 'P1')"});
    const struct {
        const char* what;
        FailingQuestions questions;
        bool updates_refused;
        std::string message;
    } cases[] = {{"her orders not to be asked after her delete", FailingQuestions::after_her_delete, false,
                  format_text(sm_msg_get(DM_TM_ROWS_BELOW_KEPT), "cust", "orders")},
                 {"Bea's rename refused", FailingQuestions::never, true, "update customers"}};
    for (const auto& [what, questions, updates_refused, message] : cases) {
        SCOPED_TRACE(what);
        ASSERT_NO_FATAL_FAILURE(delete_customer(1));
        sm_i_putfield("cust_name", 1, "Bella");
        failing_questions = questions;
        refuses_updates = updates_refused;
        her_delete_prepared = false;
        EXPECT_EQ(sm_tm_command("save"), -1);
        failing_questions = FailingQuestions::never;
        refuses_updates = false;
        EXPECT_THAT(messages, testing::Contains(testing::HasSubstr(message)));
        EXPECT_EQ(tables(), "2 Bea|12 2");
        EXPECT_EQ(values_of("cust_no") + "|" + values_of("order_no"), "2|");
        dbms({"sql insert into customers values (1, 'Ann')", "sql insert into orders values (10, 1, 'P1')",
              "sql insert into orders values (11, 1, 'P2')"});
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }
}

// Where keys are updated, Ann's order 11 deleted and her order 10 given the key 15, which its UPDATE does not write:
// the save is refused before order 11's DELETE, writing nothing, as its refusal says. Before, the DELETE was kept as
// it ran, and the refusal at order 10's UPDATE said that nothing was saved.
TEST_P(SourcesCommittingEachStatement, AChangedKeyThatItsUpdateDoesNotWriteIsRefusedBeforeAnyRowIsWritten) {
    ASSERT_EQ(sm_prop_set_int(PR_APPLICATION, PR_PRIMARY_KEY_UPDATE, 1), 0);
    const ScopeExit no_key_updates([] { sm_prop_set_int(PR_APPLICATION, PR_PRIMARY_KEY_UPDATE, 0); });
    for (const bool hooked : {false, true}) {
        SCOPED_TRACE(hooked ? "a hook passing every request on" : "no hook");
        ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
        if (hooked) {
            get_tv("orders")->hook_name = "passing_on";
            get_tv("orders")->hook_function = +[](int) -> int { return TM_PROCEED; };
        }
        ASSERT_EQ(values_of("cust_no") + "|" + values_of("order_no"), "1,2|10,11");
        ASSERT_EQ(sm_i_doccur("order_no", 2, 1), 1);
        sm_i_putfield("order_no", 1, "15");
        messages.clear();
        EXPECT_EQ(sm_tm_command("save"), -1);
        EXPECT_THAT(messages,
                    testing::ElementsAre(format_text(sm_msg_get(DM_TM_KEY_NOT_UPDATED), "orders", "order_no")));
        EXPECT_EQ(tables(), "1 Ann,2 Bea|10 1,11 1");
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }
}

INSTANTIATE_TEST_SUITE_P(On, SourcesCommittingEachStatement, testing::Values("Sqlite", "Postgres"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// The same source where PostgreSQL's own switches turn its keys off while its catalog still describes them.
class PostgresCommittingEachStatement : public SourcesCommittingEachStatement {};

// PostgreSQL's key of the orders switched off, its triggers disabled, or the session in replica mode, where they do not
// fire: the database describes the key that deletes them with their customer but does not enforce it, and Bea, with an
// order that the form never fetched, is refused before her DELETE, writing nothing, as where SQLite only describes it.
// Before, the connection counted as enforcing the key: her DELETE committed, and the question after it, which found
// her order, refused a save that had written it, saying that nothing was saved.
TEST_P(PostgresCommittingEachStatement, ACustomerWhoseOrdersKeyIsSwitchedOffIsRefusedBeforeHerDelete) {
    const struct {
        const char* what;
        const char* off;
        const char* on;
    } switches[] = {
        {"disabled", "sql alter table customers disable trigger all", "sql alter table customers enable trigger all"},
        {"replica", "sql set session_replication_role = replica", "sql set session_replication_role = origin"},
    };
    for (const auto& [what, off, on] : switches) {
        SCOPED_TRACE(what);
        dbms({"sql delete from orders where cust_no = 2", "sql delete from customers where cust_no = 2",
              "sql insert into customers values (2, 'Bea')", "sql insert into orders values (12, 2, 'P1')", off});
        ASSERT_NO_FATAL_FAILURE(delete_customer(2));
        expect_save_refused_for_her_orders();
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
        dbms({on});
    }
}

INSTANTIATE_TEST_SUITE_P(On, PostgresCommittingEachStatement, testing::Values("Postgres"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// The data sources giving their DBMS a name that no question for enforced keys is known for, from their connection on.
struct DisguisedAsAnotherDbms {
    DisguisedAsAnotherDbms() { disguised_dbms_name = "Another DBMS"; }
    ~DisguisedAsAnotherDbms() { disguised_dbms_name.clear(); }
};

// The same source so disguised: nothing asks whether the keys that it describes are enforced.
class UnknownSourceCommittingEachStatement : DisguisedAsAnotherDbms, public SourcesCommittingEachStatement {};

// Bea, with an order that the form never fetched, deleted on a source that describes the key that deletes it with her
// but cannot say whether it enforces it (this one does not): the save is refused before her DELETE, writing nothing,
// as where the source says that it does not. Before, such a source counted as enforcing the keys that it describes:
// her DELETE was kept as it ran, and her order was left naming her.
TEST_P(UnknownSourceCommittingEachStatement, ACustomerWhoseOrdersKeyMayNotBeEnforcedIsRefusedBeforeHerDelete) {
    dbms({"sql insert into orders values (12, 2, 'P1')"});
    ASSERT_NO_FATAL_FAILURE(delete_customer(2));
    expect_save_refused_for_her_orders();
}

INSTANTIATE_TEST_SUITE_P(On, UnknownSourceCommittingEachStatement, testing::Values("Sqlite"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace kov::test
