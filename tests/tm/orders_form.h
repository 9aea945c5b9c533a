// The text of forms over customers and their orders, written from a few words for each field, link and table view.
#pragma once

#include <string>
#include <string_view>

namespace kov::test {

// What a field takes part in: selected only; selected and inserted; and those written by updates too.
inline constexpr std::string_view form_shown = "use_in_select = true\n";
inline constexpr std::string_view form_kept = "use_in_select = true\nuse_in_insert = true\n";
inline constexpr std::string_view form_written = "use_in_select = true\nuse_in_insert = true\nuse_in_update = true\n";
// A key, selected and inserted, that selects its rows by an equal WHERE.
inline constexpr std::string_view form_selecting =
    "use_in_select = true\nuse_in_insert = true\nuse_in_where = true\nwhere_operator = \"PV_WHERE_EQUAL\"\n";

// A field named as its column, `length` long at `line` and `column`, with `occurrences` (one where 0), taking part
// as `uses` says.
inline std::string form_field(std::string_view name, int line, int column, int length, int occurrences,
                              std::string_view uses) {
    const std::string quoted = "\"" + std::string(name) + "\"\n";
    return "\n[[field]]\nname = " + quoted + "line = " + std::to_string(line) + "\ncolumn = " + std::to_string(column) +
           "\nlength = " + std::to_string(length) + "\n" +
           (occurrences ? "max_occurrences = " + std::to_string(occurrences) + "\n" : "") + "column_name = " + quoted +
           std::string(uses);
}

// A link field from the table view `parent` to `child`, of `type`, on the one relation.
inline std::string form_link(std::string_view name, int line, int column, std::string_view parent,
                             std::string_view child, std::string_view type, std::string_view relation) {
    const auto quoted = [](std::string_view text) { return "\"" + std::string(text) + "\""; };
    return "\n[[field]]\nname = " + quoted(name) + "\ntype = \"link\"\nline = " + std::to_string(line) +
           "\ncolumn = " + std::to_string(column) + "\nlength = 1\nparent = " + quoted(parent) +
           "\nchild = " + quoted(child) + "\nlink_type = " + quoted(type) + "\nrelations = [" + quoted(relation) +
           "]\n";
}

// A table view over `table` of `members` (each quoted, joined by commas), and the lines of `more`.
inline std::string form_table_view(std::string_view name, std::string_view members, std::string_view table,
                                   std::string_view more) {
    return "\n[[table_view]]\nname = \"" + std::string(name) + "\"\nmembers = [" + std::string(members) +
           "]\ntable = \"" + std::string(table) + "\"\n" + std::string(more);
}

// A customer "cust" over the table customer: "cust_id", which selects her by an equal WHERE, and "name", on line 0;
// above her orders "orders" over the table orders, sorted by their number: `orders` occurrences of "order_no",
// "product" and "quantity" on line 2, which the sequential link "orders_link" at `link_line` joins on cust_id. The
// form's own `fields`, `links` and `views` follow those of the customer and her orders.
inline std::string customer_orders_form(int orders, std::string_view fields, int link_line, std::string_view links,
                                        std::string_view views) {
    return form_field("cust_id", 0, 0, 6, 0, form_selecting) + form_field("name", 0, 10, 20, 0, form_written) +
           form_field("order_no", 2, 0, 6, orders, form_kept) + form_field("product", 2, 8, 6, orders, form_written) +
           form_field("quantity", 2, 16, 4, orders, form_written) + std::string(fields) +
           form_link("orders_link", link_line, 0, "cust", "orders", "PV_LNK_SEQUENTIAL", "cust_id cust_id join") +
           std::string(links) +
           form_table_view("cust", R"("cust_id", "name")", "customer",
                           "primary_key = [\"cust_id\"]\nupdatable = true\n") +
           form_table_view("orders", R"("order_no", "product", "quantity")", "orders",
                           "primary_key = [\"order_no\"]\nupdatable = true\nsort_widgets = [\"order_no asc\"]\n") +
           std::string(views);
}

// Tags "tags" over the table tags, known by their "code" alone, which selects them by an equal WHERE, on line 0, each
// with its number "qty" on line 1.
inline std::string tags_form() {
    return form_field("code", 0, 0, 6, 0, form_selecting) +
           form_field("qty", 1, 0, 6, 0, "c_type = \"PV_INT\"\n" + std::string(form_written)) +
           form_table_view("tags", R"("code", "qty")", "tags", "primary_key = [\"code\"]\nupdatable = true\n");
}

}  // namespace kov::test
