// The sample application's two reports, over its tables.
#include <cctype>
#include <string>
#include <string_view>

#include "rw/report_fixture.h"
#include "support/paths.h"

namespace kov::test {
namespace {

// The sample's reports stand five columns in from the page's left edge: the text with that many blanks before each
// line that holds anything, after a page's form feed.
std::string five_in(const std::string& text) {
    std::string indented;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        end = end == std::string::npos ? text.size() : end + 2;
        std::string line = text.substr(start, end - start);
        const size_t content = line.starts_with('\f') ? 1 : 0;
        if (line.size() > content + 2) line.insert(content, 5, ' ');
        indented += line;
        start = end;
    }
    return indented;
}

// The statement that keeps a customer as the desk does, with what the list orders them by: their city in capitals, or
// "!" where they have none, and their name so.
std::string customer_kept(int number, std::string_view name, std::string_view street, std::string_view city,
                          int limit) {
    const auto capitals = [](std::string_view text) {
        std::string key(text);
        for (char& letter : key) letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
        return key;
    };
    return "sql insert into customers values (" + std::to_string(number) + ", '" + std::string(name) + "', '" +
           std::string(street) + "', '" + std::string(city) + "', " + std::to_string(limit) + ", '" +
           (city.empty() ? std::string("!") : capitals(city)) + "', '" + capitals(name) + "')";
}

class SampleReports : public ReportTest {
protected:
    SampleReports() {
        sql({"sql create table products (code char(6), description char(30), price double)",
             "sql create table customers (customer_no int, name char(40), street char(40), city char(20), "
             "credit_limit double, city_key char(24), name_key char(40))",
             "sql create table orders (order_no int, customer_no int, ordered datetime, reference char(20), "
             "net double, tax double, total double)",
             "sql create table order_lines (order_no int, line_no int, code char(6), quantity int, price double)",
             "sql insert into products values ('CH100', 'Task chair', 189)",
             "sql insert into products values ('DK200', 'Desk', 462)",
             customer_kept(1, "Alder Ltd", "1 High Street", "Bristol", 5000),
             customer_kept(2, "Birch and Sons", "2 Mill Lane", "Bristol", 2500),
             customer_kept(3, "Cedar Works", "3 Quay", "Leeds", 1000),
             "sql insert into orders values (1001, 1, '2026/03/02 00:00:00', 'PO-17', 840, 67.2, 907.2)",
             "sql insert into order_lines values (1001, 1, 'CH100', 2, 189)",
             "sql insert into order_lines values (1001, 2, 'DK200', 1, 462)"});
        run("global tax_rate = 0.08");
        run("global invoice_order");
        run("global customer_list_order = \"city_key, name_key, customer_no\"");
        for (const char* name : {"invoice", "customer_list"}) {
            define_report(name, read_file(source_dir() + "/examples/orders/reports/" + name + ".toml").value());
        }
    }
};

// The order's date without a time, and each figure ending where its heading does, the order's title and number too.
TEST_F(SampleReports, TheInvoiceAddsUpItsLines) {
    const std::string invoice = run_report("invoice(1001) lines=20");
    EXPECT_EQ(invoice, five_in("INVOICE                                                   Order 1001\r\n"
                               "                                                          03/02/2026\r\n"
                               "                                                               PO-17\r\n"
                               "\r\n"
                               "Alder Ltd\r\n"
                               "1 High Street\r\n"
                               "Bristol\r\n"
                               "\r\n" +
                               std::string(68, '-') +
                               "\r\n"
                               "Item                              Quantity       Price        Amount\r\n"
                               "Task chair                               2      189.00        378.00\r\n"
                               "Desk                                     1      462.00        462.00\r\n"
                               "                                        Net                   840.00\r\n"
                               "                                        Tax                    67.20\r\n"
                               "                                        Total                $907.20\r\n"
                               "\r\n\r\n\r\n\r\n"
                               "                                                        Page 1\r\n"));
}

// A long order runs over pages: every line keeps its amount, the last one of a page too, and each page ends with its
// number.
TEST_F(SampleReports, EveryLineOfALongInvoiceShowsItsAmount) {
    for (int line = 3; line <= 30; ++line) {
        sql({"sql insert into order_lines values (1001, " + std::to_string(line) + ", 'DK200', 1, 462)"});
    }
    const std::string invoice = run_report("invoice(1001) lines=20");
    size_t lines = 0;
    for (size_t at = 0; (at = invoice.find("Desk ", at)) != std::string::npos; ++at, ++lines) {
        EXPECT_EQ(invoice.substr(at, invoice.find("\r\n", at) - at),
                  "Desk                                     1      462.00        462.00")
            << "line " << lines + 2;
    }
    EXPECT_EQ(lines, 29u) << invoice;
    for (const char* foot : {"Page 1\r\n", "Page 2\r\n", "Page 3\r\n", "$14,878.08"})
        EXPECT_NE(invoice.find(foot), std::string::npos) << foot << "\n" << invoice;
}

// An order number handed over as any text, as another program can, finds no order by it: it goes to the database as a
// value, never as a part of the query. Before, a text that was part SQL printed the lines of every order on one
// invoice.
TEST_F(SampleReports, TheInvoiceTakesItsOrderNumberAsAValue) {
    sql({"sql insert into orders values (1002, 2, '2026/03/03 00:00:00', 'PO-18', 189, 15.12, 204.12)",
         "sql insert into order_lines values (1002, 1, 'CH100', 1, 189)"});
    EXPECT_NE(run_report("invoice(1002) lines=20").find("Birch and Sons"), std::string::npos);
    const std::string invoice = run_report("invoice('0 or 2>1') lines=20");
    EXPECT_EQ(invoice.find("Desk "), std::string::npos) << invoice;
}

// The column where a figure of a report's text ends, counted from the start of its line; -1 when no line ends with it.
long column_where_ends(const std::string& text, const std::string& figure) {
    const size_t at = text.find(figure + "\r\n");
    if (at == std::string::npos) return -1;
    const size_t line = text.rfind('\n', at);
    return static_cast<long>(at + figure.size() - (line == std::string::npos ? 0 : line + 1));
}

// Sums of millions show whole and formatted, ending where the other figures do, as the desk's forms show them: the
// invoice of an order of nine hundred and ninety-nine desks on each of three more lines, and the credit of a city of
// eleven customers who may each owe the most that the desk allows. Before, the total showed as 1496290.32 and the
// credits as 10999989.00 and 11008489.00.
TEST_F(SampleReports, SumsOfMillionsShowWholeAndFormatted) {
    constexpr long figures_end = 73;
    for (int line = 3; line <= 5; ++line) {
        sql({"sql insert into order_lines values (1001, " + std::to_string(line) + ", 'DK200', 999, 462)"});
    }
    const std::string invoice = run_report("invoice(1001) lines=20");
    for (const char* sum : {"461,538.00", "1,385,454.00", "110,836.32", "$1,496,290.32"})
        EXPECT_EQ(column_where_ends(invoice, sum), figures_end) << sum << "\n" << invoice;

    for (int customer = 4; customer <= 14; ++customer) {
        sql({customer_kept(customer, "Firm " + std::to_string(customer), "9 Dock", "York", 999999)});
    }
    const std::string list = run_report("customer_list lines=40");
    for (const char* sum : {"999,999.00", "10,999,989.00", "11,008,489.00"})
        EXPECT_EQ(column_where_ends(list, sum), figures_end) << sum << "\n" << list;
}

// The invoice reads its order with its customer before it writes anything: of an order whose customer another program
// has deleted it writes nothing, and leaves invoice_order empty, so that the desk says why. The desk looks for both
// before it runs the invoice; this is for a delete that lands in between.
TEST_F(SampleReports, AnOrderWithoutItsCustomerLeavesTheInvoiceUnwritten) {
    sql({"sql delete from customers where customer_no = 1"});
    EXPECT_EQ(run_report("invoice(1001) lines=20"), "");
    EXPECT_STREQ(sm_n_fptr("invoice_order"), "");
}

// Each city's count says "customer" or "customers" as it should, under the columns' headings, and the credit limits end
// where their column and its heading do. Customers without a city come first, under a heading that says so.
TEST_F(SampleReports, TheCustomerListCountsEachCity) {
    sql({customer_kept(4, "Dove Cottage", "4 Lane", "", 500)});
    const std::string list = run_report("customer_list lines=40");
    EXPECT_EQ(list, five_in("Customers by city                                           Page 1\r\n"
                            "  Customer                                              Credit limit\r\n"
                            "No city given\r\n"
                            "  Dove Cottage                                                500.00\r\n"
                            "  1 customer                                                  500.00\r\n"
                            "Bristol\r\n"
                            "  Alder Ltd                                                 5,000.00\r\n"
                            "  Birch and Sons                                            2,500.00\r\n"
                            "  2 customers                                               7,500.00\r\n"
                            "Leeds\r\n"
                            "  Cedar Works                                               1,000.00\r\n"
                            "  1 customer                                                1,000.00\r\n"
                            "  4 customers in all                                        9,000.00\r\n"));
}

// A city that goes on to another page has its head again at the top of it, below the page's headings, named by the
// head's own call each time: the customers without a city under "No city given", then Bristol's and Leeds' under their
// names.
TEST_F(SampleReports, ACityGoingOnToAnotherPageHasItsHeadThereToo) {
    for (const char* name : {"Dove Cottage", "Elm Farm", "Fir Lodge", "Gorse Hill"})
        sql({customer_kept(4, name, "4 Lane", "", 500)});
    for (const char* name : {"Hazel Court", "Ivy House"}) sql({customer_kept(5, name, "5 Row", "Bristol", 100)});
    const std::string list = run_report("customer_list lines=6");
    EXPECT_EQ(list, five_in("Customers by city                                           Page 1\r\n"
                            "  Customer                                              Credit limit\r\n"
                            "No city given\r\n"
                            "  Dove Cottage                                                500.00\r\n"
                            "  Elm Farm                                                    500.00\r\n"
                            "  Fir Lodge                                                   500.00\r\n"
                            "\fCustomers by city                                           Page 2\r\n"
                            "  Customer                                              Credit limit\r\n"
                            "No city given\r\n"
                            "  Gorse Hill                                                  500.00\r\n"
                            "  4 customers                                               2,000.00\r\n"
                            "Bristol\r\n"
                            "\fCustomers by city                                           Page 3\r\n"
                            "  Customer                                              Credit limit\r\n"
                            "Bristol\r\n"
                            "  Alder Ltd                                                 5,000.00\r\n"
                            "  Birch and Sons                                            2,500.00\r\n"
                            "  Hazel Court                                                 100.00\r\n"
                            "\fCustomers by city                                           Page 4\r\n"
                            "  Customer                                              Credit limit\r\n"
                            "Bristol\r\n"
                            "  Ivy House                                                   100.00\r\n"
                            "  4 customers                                               7,700.00\r\n"
                            "Leeds\r\n"
                            "\fCustomers by city                                           Page 5\r\n"
                            "  Customer                                              Credit limit\r\n"
                            "Leeds\r\n"
                            "  Cedar Works                                               1,000.00\r\n"
                            "  1 customer                                                1,000.00\r\n"
                            "  9 customers in all                                       10,700.00\r\n"));
}

}  // namespace
}  // namespace kov::test
