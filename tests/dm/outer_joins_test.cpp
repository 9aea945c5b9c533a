#include "dm/outer_joins.h"

#include <string>

#include <kov/properties.h>

#include "dm/dm_test.h"
#include "dm/driver_calls.h"
#include "objects/object.h"
#include "objects/properties.h"
#include "runtime/memory.h"
#include "runtime/scope_guard.h"

namespace kov::test {
namespace {

constexpr outer_join_syntax_rec short_left{"{oj ", "left outer join", "on ", "}", " = ", "", ""};
constexpr outer_join_syntax_rec short_right{"{oj ", "right outer join", "on ", "}", " = ", "", ""};
constexpr outer_join_syntax_rec short_full{"{oj ", "full outer join", "on ", "}", " = ", "", ""};
// A database that marks the optional side in the WHERE clause instead.
constexpr outer_join_syntax_rec marked_left{"", ",", "", "", " = ", "(+) = ", ""};

// The application setting, which the transaction manager registers; here a stand-in of the test's own.
constexpr int ansi_property = 90001;
int ansi_setting = 0;
int get_ansi(prop_request_rec& request) { return request.value.integer = ansi_setting, 0; }
int set_ansi_value(prop_request_rec& request) { return ansi_setting = request.value.integer, 0; }
constexpr PropRow ansi_row{ansi_property, PropType::integer, get_ansi, set_ansi_value};

constexpr int all_joins = DM_CONNECTION_LEFT_JOINS | DM_CONNECTION_RIGHT_JOINS | DM_CONNECTION_FULL_JOINS;

class OuterJoinTest : public ConnectedDmTest {
protected:
    OuterJoinTest() {
        prop_dynamic = {[](std::string_view name) { return name == "tm_ansi_outer_joins" ? ansi_property : 0; },
                        [](int property, ObjectKind kind) {
                            return property == ansi_property && kind == ObjectKind::application ? &ansi_row : nullptr;
                        }};
        one.engine().outer_joins[DM_JOIN_LEFT] = &short_left;
        one.engine().outer_joins[DM_JOIN_RIGHT] = &short_right;
        one.engine().outer_joins[DM_JOIN_FULL] = &short_full;
        joins(all_joins);
    }

    ~OuterJoinTest() override {
        set_ansi(false);
        prop_dynamic = {};
    }

    void joins(int flags) {
        connection_rec& connection = *one.engine().current_connection;
        connection.flags = (connection.flags & ~all_joins) | flags;
    }

    // What the driver is asked to prepare, or the failure.
    std::string prepared(const std::string& statement) {
        const int code = dm_dbms_noexp(("declare q cursor for " + statement).c_str());
        if (code != 0) return "error " + std::to_string(dm_var_get_int(DmVariable::return_code));
        return one.last(DM_OP_PREPARE).substr(std::string("c/q ").size());
    }

    // By its name, as an application sets it. Once the run has made a screen, every area's properties are known, and
    // the transaction manager's own setting answers to the name in place of the stand-in.
    static void set_ansi(bool on) {
        EXPECT_EQ(sm_prop_set_int(sm_prop_id_app(), prop_lookup_name("tm_ansi_outer_joins"), on), 0);
    }
};

TEST_F(OuterJoinTest, EscapesTakeTheDataSourcesForm) {
    const std::string left = ":{outerjoin t1 a left outer join t2 b on a.x = b.y}";
    EXPECT_EQ(prepared("select * from " + left), "select * from {oj  t1 a left outer join t2 b on a.x = b.y}");
    EXPECT_EQ(prepared("select * from :{outerjoin t1 LEFT OUTER JOIN t2 ON a.x=b.y and a.z = b.w}"),
              "select * from {oj  t1  left outer join t2  on a.x = b.y and a.z = b.w}");
    EXPECT_EQ(prepared("select * from :{OUTERJOIN own.t1 a full outer join t2 b on a.x = b.y} where 1 = 1"),
              "select * from {oj  own.t1 a full outer join t2 b on a.x = b.y} where 1 = 1");

    // Text without escapes, other escapes and escapes inside quoted texts stay as they are.
    for (const std::string same : {"select 1", "select {fn now()} from t", "select ':{outerjoin x}' from t",
                                   "select * from t where d = :{d '2024-01-01'}"}) {
        EXPECT_EQ(prepared(same), same);
    }
}

TEST_F(OuterJoinTest, AMissingKindIsWrittenTheOtherWayRound) {
    joins(DM_CONNECTION_LEFT_JOINS);
    EXPECT_EQ(prepared("select * from :{outerjoin t1 a right outer join t2 b on a.x = b.y and a.z = b.w}"),
              "select * from {oj  t2 b left outer join t1 a on b.y = a.x and b.w = a.z}");
    EXPECT_EQ(prepared("select * from :{outerjoin t1 a full outer join t2 b on a.x = b.y}"),
              "error " + std::to_string(DM_TM_OJ_UNSUPPORTED));

    joins(DM_CONNECTION_RIGHT_JOINS);
    EXPECT_EQ(prepared("select * from :{outerjoin t1 left outer join t2 on a.x = b.y}"),
              "select * from {oj  t2  right outer join t1  on b.y = a.x}");

    joins(0);
    EXPECT_EQ(prepared("select * from :{outerjoin t1 left outer join t2 on a.x = b.y}"),
              "error " + std::to_string(DM_TM_OJ_UNSUPPORTED));
}

TEST_F(OuterJoinTest, AJoinFromATableOfTheEscapeBeforeContinuesIt) {
    // As the generator writes a right join and a left join from its right table: one escape holds the chain.
    const std::string chain =
        "select * from ::{outerjoin t c  right outer join a a on c.k = a.k}, "
        "::{outerjoin a a  left outer join b b on a.k = b.k} where c.k > 1";
    dbms({"declare q cursor for " + chain});
    EXPECT_EQ(one.last(DM_OP_PREPARE),
              "c/q select * from {oj  t c right outer join a a on c.k = a.k left outer join "
              "b b on a.k = b.k} where c.k > 1");
    // Written the other way round, the first join still starts the chain.
    joins(DM_CONNECTION_LEFT_JOINS);
    dbms({"declare q cursor for " + chain});
    EXPECT_EQ(one.last(DM_OP_PREPARE),
              "c/q select * from {oj  a a left outer join t c on a.k = c.k left outer join "
              "b b on a.k = b.k} where c.k > 1");
    joins(all_joins);

    // Escapes of other tables, or apart, stay apart.
    EXPECT_EQ(prepared("select * from :{outerjoin t left outer join a on t.k = a.k}, "
                       ":{outerjoin x left outer join y on x.k = y.k}"),
              "select * from {oj  t  left outer join a  on t.k = a.k}, {oj  x  left outer join y  on x.k = y.k}");
    EXPECT_EQ(prepared("select * from :{outerjoin t left outer join a on t.k = a.k} where a.k in (select a.k from "
                       ":{outerjoin a left outer join b on a.k = b.k})"),
              "select * from {oj  t  left outer join a  on t.k = a.k} where a.k in (select a.k from "
              "{oj  a  left outer join b  on a.k = b.k})");
}

TEST_F(OuterJoinTest, MalformedEscapesAreRefusedAndNothingIsPrepared) {
    const int before = one.count(DM_OP_PREPARE);
    for (const std::string bad : {
             ":{outerjoin t1 a left outer join t2 b on a.x = b.y",  // not closed
             ":{outerjoin}",
             ":{outerjoin t1 a left join t2 b on a.x = b.y}",
             ":{outerjoin t1 a b left outer join t2 on a.x = b.y}",
             ":{outerjoin t1 a left outer join t2 b c on a.x = b.y}",
             ":{outerjoin t1 a left outer join t2 b on a.x b.y}",
             ":{outerjoin t1 a left outer join t2 b on a.x = 'X'}",  // a literal is no column
             ":{outerjoin t1 a left outer join t2 b on a.x = b.y or a.z = b.w}",
             ":{outerjoin t1 a left outer join t2 b on a.x = b.y and}",
             ":{outerjoin t1 a left outer join t2 b on a.x.y = b.y}",
             ":{outerjoin a left outer join b on a.x = b.y} :{outerjoin",
         }) {
        EXPECT_EQ(prepared("select * from " + bad), "error " + std::to_string(DM_OUTER_JOIN_SYNTAX)) << bad;
    }
    EXPECT_EQ(one.count(DM_OP_PREPARE), before);
}

TEST_F(OuterJoinTest, AnOpeningInsideAnEscapeStartsItAnew) {
    EXPECT_EQ(prepared("select :{x :{outerjoin t1 left outer join t2 on a.x = b.y} from t"),
              "select :{x {oj  t1  left outer join t2  on a.x = b.y} from t");
}

TEST_F(OuterJoinTest, AnsiJoinsChainEscapesThatStandTogether) {
    set_ansi(true);
    EXPECT_EQ(prepared("select * from :{outerjoin t1 a left outer join t2 b on a.x = b.y}"),
              "select * from t1 a left join t2 b on a.x = b.y");
    EXPECT_EQ(prepared("select * from :{outerjoin t c left outer join a a on c.k = a.k}, "
                       ":{outerjoin t c right outer join b b on c.k = b.k and c.j = b.j} where c.k > 1"),
              "select * from t c left join a a on c.k = a.k right join b b on c.k = b.k and c.j = b.j where c.k > 1");
    // A join from a table of the chain continues it; another table starts a new item of the list.
    EXPECT_EQ(
        prepared("select * from :{outerjoin t c right outer join a a on c.k = a.k} "
                 ":{outerjoin a a left outer join b b on a.k = b.k}, :{outerjoin x left outer join y on x.k = y.k}"),
        "select * from t c right join a a on c.k = a.k left join b b on a.k = b.k, x left join y on x.k = y.k");
    // Escapes with other text between them are rewritten where they stand.
    EXPECT_EQ(prepared("select * from :{outerjoin t left outer join a on t.k = a.k} where t.k in "
                       "(select b.k from :{outerjoin b full outer join c on b.k = c.k})"),
              "select * from t left join a on t.k = a.k where t.k in (select b.k from b full join c on b.k = c.k)");

    // Even so, a kind that the data source cannot do either way round is refused.
    joins(DM_CONNECTION_LEFT_JOINS);
    EXPECT_EQ(prepared("select * from :{outerjoin t1 right outer join t2 on a.x = b.y}"),
              "select * from t1 right join t2 on b.y = a.x");
    EXPECT_EQ(prepared("select * from :{outerjoin t1 full outer join t2 on a.x = b.y}"),
              "error " + std::to_string(DM_TM_OJ_UNSUPPORTED));
    set_ansi(false);
}

TEST_F(OuterJoinTest, TheDriverMayWriteEachPiece) {
    std::string seen;
    one.replaced[DM_OP_JOIN_WORDS] = [&] {
        const auto& join = *static_cast<const outer_join_rec*>(dm_parameters().object);
        seen = std::string(join.left_table) + " " + join.right_table + " " + std::to_string(join.kind);
        dm_parameters().text = allocate_text("LEFT OUTER JOIN");
        return 0;
    };
    EXPECT_EQ(prepared("select * from :{outerjoin t1 a left outer join t2 b on a.x = b.y}"),
              "select * from {oj  t1 a LEFT OUTER JOIN t2 b on a.x = b.y}");
    EXPECT_EQ(seen, "t1 t2 1");

    one.replaced[DM_OP_JOIN_CONDITION] = [] { return DM_DRIVER_FAILED; };
    EXPECT_NE(prepared("select * from :{outerjoin t1 a left outer join t2 b on a.x = b.y}").find("error"),
              std::string::npos);
}

TEST_F(OuterJoinTest, WhereConditionsJoinTheStatementsWhereClause) {
    one.engine().outer_joins[DM_JOIN_LEFT] = &marked_left;
    EXPECT_EQ(prepared("select * from :{outerjoin t a left outer join u b on a.x = b.y} where (a.z = 1 or a.z = 2) "
                       "order by 1"),
              "select * from  t a , u b a.x = b.y where a.x(+) = b.y and ((a.z = 1 or a.z = 2)) order by 1");
    EXPECT_EQ(prepared("select * from :{outerjoin t a left outer join u b on a.x = b.y and a.k = b.k} order by 1"),
              "select * from  t a , u b a.x = b.y and a.k = b.k where a.x(+) = b.y and a.k(+) = b.k order by 1");
}

TEST_F(OuterJoinTest, GeneratedEscapesPassColonExpansion) {
    dbms(
        {"declare q cursor for select * from ::{outerjoin customer cust  left outer join orders ord on "
         "cust.cust_id = ord.cust_id}"});
    EXPECT_EQ(one.last(DM_OP_PREPARE),
              "c/q select * from {oj  customer cust left outer join orders ord on cust.cust_id = ord.cust_id}");
}

TEST_F(OuterJoinTest, LongStatementsAreRewrittenWhole) {
    std::string statement = "select * from t";
    std::string expected = statement;
    for (int i = 0; i < 1000; ++i) {
        const std::string table = "t" + std::to_string(i);
        statement += " , :{outerjoin " + table + " left outer join u on " + table + ".k = u.k}" + std::string(990, ' ');
        expected += " , {oj  " + table + "  left outer join u  on " + table + ".k = u.k}" + std::string(990, ' ');
    }
    ASSERT_EQ(dm_outer_join_rewrite(statement), 0);
    EXPECT_EQ(statement, expected);
}

}  // namespace
}  // namespace kov::test
