// Saves on a data source that binds fewer values a statement than SQLite does by default from its version 3.32 on:
// SQLite's driver is made to refuse to prepare a statement of more markers, as SQLite before that version, or built to
// bind fewer, does.
#include <string>

#include <kov/messages.h>

#include "runtime/format.h"
#include "tm/orders_form.h"
#include "tm/tm_test.h"

namespace kov::test {

// Where not 0, the most markers of a statement that a data source prepares (refused_transaction_posix_test.cpp).
extern std::size_t most_markers_prepared;

namespace {

// A SQLite that binds at most `most` values a statement.
struct FewerBound {
    const char* name;
    std::size_t most;
};

struct Disguised {
    explicit Disguised(const FewerBound& source) { most_markers_prepared = source.most; }
    ~Disguised() { most_markers_prepared = 0; }
};

// Customers Ann and Bea, the orders in a table of neither key nor index, and a form that lists `listed` orders.
class FewBoundValues : public testing::WithParamInterface<FewerBound>, Disguised, public TmTest {
protected:
    static constexpr int listed = 2010;

    FewBoundValues() : Disguised(GetParam()) {
        connect_to_empty("Sqlite");
        dbms({"sql create table customer (cust_id int primary key, name char(20))",
              "sql insert into customer values (1, 'Ann')", "sql insert into customer values (2, 'Bea')",
              "sql create table orders (order_no int, cust_id int, product char(6), quantity int)", "commit"});
        tm_hooks_install(true);
        open_screen("");
        open_window(customer_orders_form(listed, "", 9, "", ""), "long_list");
    }

    std::string customers() {
        run("global seen_id[9], seen_name[9](20)");
        dbms({"alias seen_id, seen_name", "sql select cust_id, name from customer order by cust_id", "alias"});
        return values_of("seen_id") + " " + values_of("seen_name");
    }
};

// Before its version 3.32, the fewest of the sources'; built to bind fewer than 32,766, any number. Before, the most
// was read from the version that the source gives, here one from 3.32 on: 32,766, and a question of more values than
// the source binds was refused.
INSTANTIATE_TEST_SUITE_P(On, FewBoundValues,
                         testing::Values(FewerBound{"AsBeforeVersion332", 999}, FewerBound{"BuiltToBindFewer", 1234}),
                         [](const auto& row) { return std::string(row.param.name); });

// A new customer above more saved orders than one question of such a source asks for: another program holds under
// her new number all of them but one, which the last question asks for. The save is refused; with that one held too,
// she is saved. No question binds more values than the source does.
TEST_P(FewBoundValues, ANewCustomerIsNotSavedUnderANumberThatLacksTheLastOfHerManySavedOrders) {
    const std::string lacking = std::to_string(1000 + listed - 5);
    ASSERT_NO_FATAL_FAILURE(type_cy_with_orders("3", listed));
    ASSERT_EQ(sm_tm_command("save orders"), 0) << last_message();
    EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), listed);
    dbms({"commit", "sql update orders set cust_id = 4 where cust_id = 3 and order_no <> " + lacking, "commit"});
    sm_i_putfield("cust_id", 1, "4");
    messages.clear();
    EXPECT_EQ(sm_tm_command("save"), -1);
    EXPECT_THAT(messages, testing::ElementsAre(format_text(sm_msg_get(DM_TM_KEY_ROWS_BELOW), "cust", "orders")));
    dbms({"rollback"});
    EXPECT_EQ(customers(), "1,2 Ann,Bea");

    dbms({"sql update orders set cust_id = 4 where order_no = " + lacking, "commit"});
    messages.clear();
    ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
    EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 1);
    EXPECT_THAT(messages, testing::IsEmpty());
    dbms({"commit"});
    EXPECT_EQ(customers(), "1,2,4 Ann,Bea,Cy");
}

// Ann deleted with her many orders, all of them on the form but, at first, her order 5000, which the form never
// fetched: the question of her orders beside those that the form holds counts them in several lists. The save is
// refused for that order; without it, she is deleted with her orders.
TEST_P(FewBoundValues, ACustomerDeletedWithHerManyOrdersIsRefusedForAnOrderOffTheForm) {
    dbms({format_text("sql insert into orders with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                      "%d) select 1000 + i, 1, 'P1', 1 from n",
                      listed),
          "sql insert into orders values (5000, 1, 'P1', 1)", "commit"});
    for (const bool off_the_form : {true, false}) {
        SCOPED_TRACE(off_the_form);
        if (!off_the_form) dbms({"sql delete from orders where order_no = 5000", "commit"});
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
        sm_i_putfield("cust_id", 1, "1");
        ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
        ASSERT_EQ(sm_n_num_occurs("order_no"), listed);
        ASSERT_EQ(sm_i_doccur("order_no", 1, listed), listed);
        ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
        messages.clear();
        if (off_the_form) {
            EXPECT_EQ(sm_tm_command("save"), -1);
            EXPECT_THAT(messages, testing::ElementsAre(format_text(sm_msg_get(DM_TM_ROWS_BELOW), "cust", "orders")));
            dbms({"rollback"});
            EXPECT_EQ(customers(), "1,2 Ann,Bea");
            continue;
        }
        ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
        EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), listed + 1);
        EXPECT_THAT(messages, testing::IsEmpty());
        dbms({"commit"});
        EXPECT_EQ(customers(), "2 Bea");
    }
}

}  // namespace
}  // namespace kov::test
