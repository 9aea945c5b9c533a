#pragma once

#include <gtest/gtest.h>

#include "support/kdb_connection.h"
#include "support/scratch_directory.h"

namespace kov::test {

// The new database "d.db", open, in a directory of its own.
class KdbTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(db.create("d.db"), kdb_ok); }

    void given(std::initializer_list<std::string_view> statements) {
        for (const std::string_view sql : statements) ASSERT_EQ(db.run(sql), "") << sql;
    }

    struct Case {
        std::string sql;
        std::string answer;
        KdbParameters values = {};
    };
    // In order, each seeing what those before it did.
    void expect(std::initializer_list<Case> cases) {
        for (const Case& next : cases) EXPECT_EQ(db.run(next.sql, next.values), next.answer) << next.sql;
    }

    // The table n (a int not null, b char(10)) with a from 1 to `count`.
    void given_numbers(int count) {
        given({"create table n (a int not null, b char(10))"});
        KdbStatement insert(db.handle, "insert into n values (:a, 'old')");
        for (int a = 1; a <= count; ++a) ASSERT_EQ(insert.execute({std::to_string(a).c_str()}), kdb_ok);
        ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    }

    ScratchDirectory directory;
    KdbConnection db;
};

}  // namespace kov::test
