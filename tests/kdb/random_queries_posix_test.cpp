// Generated queries, answered by KDB and by SQLite. They keep clear of where the two dialects differ.
#include <sqlite3.h>

#include <algorithm>
#include <random>

#include "kdb/fixture.h"
#include "runtime/format.h"

namespace kov::test {
namespace {

// Every table has the integers a and b and the text s.
class Generator {
public:
    std::string table() { return pick({"t0", "t1", "t2"}); }
    std::string number() { return std::to_string(below(7) - 1); }
    std::string text() { return pick({"''", "'a'", "'ab'", "'abc'", "'B'", "'b '", "'ca'"}); }
    std::string or_null(const std::string& value) { return below(5) == 0 ? "null" : value; }

    // It is ordered by all of its columns, and may have the parameter :p, once.
    std::string query() {
        sources_.clear();
        has_parameter = false;
        const std::string from = from_list(1 + below(3));
        const std::string where = below(5) == 0 ? "" : " where " + condition(2);
        std::string list, grouping;
        switch (below(4)) {
            case 0: list = pick({"", "distinct "}) + value(2) + ", " + text_column() + ", " + column(); break;
            case 1: list = "distinct " + column() + ", " + column() + " + 1, " + text_column(); break;
            case 2: list = aggregate() + ", count(distinct " + column() + "), max(" + text_column() + ")"; break;
            default:
                grouping = column() + ", " + text_column();
                list = grouping + ", " + (below(2) ? aggregate() : "sum(distinct " + column() + ")");
                grouping =
                    " group by " + grouping + (below(2) ? "" : " having " + aggregate() + comparison() + number());
        }
        return "select " + list + from + where + grouping + " order by " +
               pick({"1, 2, 3", "3 desc, 1, 2 desc", "2, 3, 1 desc"});
    }

    bool has_parameter = false;

private:
    int below(int limit) { return static_cast<int>(random_() % static_cast<unsigned>(limit)); }
    std::string pick(const std::vector<std::string>& choices) { return choices[random_() % choices.size()]; }

    std::string from_list(int count) {
        std::string list;
        for (int i = 0; i < count; ++i) {
            list += (i == 0 ? " from " : ", ") + table() + " ";
            list += sources_.emplace_back("r" + std::to_string(sources_.size()));
        }
        return list;
    }
    std::string column() { return pick(sources_) + pick({".a", ".b"}); }
    std::string text_column() { return pick(sources_) + ".s"; }
    std::string comparison() { return pick({" = ", " <> ", " < ", " <= ", " > ", " >= "}); }
    std::string aggregate() {
        return below(4) ? pick({"sum(", "min(", "max(", "count("}) + value(1) + ")" : "count(*)";
    }

    std::string value(int depth) {
        if (depth == 0 || below(2)) return column();
        return "(" + value(depth - 1) + pick({" + ", " - ", " * "}) + (below(2) ? number() : value(depth - 1)) + ")";
    }

    // `item` has "%" for the subquery's own table.
    std::string subquery(std::string item, int depth) {
        const std::string from = from_list(1);
        item.replace(item.find('%'), 1, sources_.back());
        const std::string where = condition(depth - 1);
        sources_.pop_back();
        return "(select " + item + from + " where " + where + ")";
    }

    std::string condition(int depth) {
        const std::string maybe_not = pick({" ", " not "});
        switch (below(depth == 0 ? 7 : 13)) {
            case 0: return value(1) + comparison() + value(1);
            case 1: return column() + comparison() + (std::exchange(has_parameter, true) ? number() : ":p");
            case 2: return text_column() + comparison() + (below(2) ? text() : text_column());
            case 3: return column() + " is" + maybe_not + "null";
            case 4: return value(1) + maybe_not + "between " + number() + " and " + number();
            case 5:
                if (below(2)) return text_column() + maybe_not + "in (" + text() + ", " + text() + ")";
                return value(1) + maybe_not + "in (" + number() + ", " + number() + ", " + number() + ")";
            case 6: return text_column() + maybe_not + "like " + pick({"'a%'", "'%b%'", "'_'", "'%a'", "'_b_'"});
            case 7: return maybe_not + "exists " + subquery("%.a", depth);
            case 8: return value(1) + maybe_not + "in " + subquery(pick({"%.a", "distinct %.b"}), depth);
            case 9: return value(1) + comparison() + subquery(pick({"max(%.a)", "count(%.b)"}), depth);
            case 10: return maybe_not + "(" + condition(depth - 1) + ")";
            default: return condition(depth - 1) + pick({" and ", " or "}) + condition(depth - 1);
        }
    }

    std::mt19937 random_{1};
    std::vector<std::string> sources_;
};

class Sqlite {
public:
    Sqlite() {
        sqlite3_open(":memory:", &database_);
        run("pragma case_sensitive_like = on");
    }
    ~Sqlite() { sqlite3_close(database_); }

    std::string run(const std::string& sql, int parameter = 0) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(database_, sql.c_str(), -1, &statement, nullptr)) return sqlite3_errmsg(database_);
        sqlite3_bind_int(statement, 1, parameter);
        std::string rows;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const auto* const text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                rows.append(i > 0 ? "," : rows.empty() ? "" : ";").append(text ? text : "NULL");
            }
        }
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* database_ = nullptr;
};

using KdbAgainstSqlite = KdbTest;

TEST_F(KdbAgainstSqlite, RandomQueriesGiveTheSameRows) {
    Generator make;
    Sqlite peer;
    const auto on_both = [&](const std::string& sql) { ASSERT_EQ(db.run(sql), peer.run(sql)) << sql; };
    for (int i = 0; i < 3; ++i) on_both(format_text("create table t%d (a int, b int, s char(3))", i));
    for (int i = 0; i < 24; ++i) {
        on_both("insert into " + make.table() + " values (" + make.or_null(make.number()) + ", " +
                make.or_null(make.number()) + ", " + make.or_null(make.text()) + ")");
    }
    for (int i = 0; i < 1000; ++i) {
        const std::string sql = make.query();
        KdbStatement statement(db.handle, sql);
        for (const int parameter : {1, 3}) {
            const std::string text = std::to_string(parameter);
            ASSERT_EQ(statement.run(KdbParameters(make.has_parameter, text.c_str())), peer.run(sql, parameter)) << sql;
        }
    }
}

}  // namespace
}  // namespace kov::test
