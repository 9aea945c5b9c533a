// The messages of the installation: whatever number the code names must have a text.
#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "kdb/kdb.h"
#include "runtime/file_name.h"
#include "runtime/messages.h"
#include "support/paths.h"

namespace kov::test {
namespace {

struct NamedMessage {
    std::string_view name;
    int number;
};

constexpr NamedMessage named_messages[] = {
#define KOV_MESSAGE(name, number) {#name, number},
#include <kov/dm_messages.def>
#include <kov/messages.def>
#undef KOV_MESSAGE
};

// KDB's errors are its codes above a base. Its codes leave a few numbers out.
constexpr int first_kdb_message = message_number(MSG_CLASS_DM, 256);
constexpr int unused_kdb_codes[] = {12, 13, 19, 37};

TEST(ShippedMessages, EveryMessageTheCodeNamesHasAText) {
    const std::string file = join_path(join_path(dist_dir(), "config"), "messages.bin");
    ASSERT_EQ(sm_n_msg_read("", MSG_CLASS_ALL, false, file.c_str()), 0);

    std::vector<std::string> without_text;
    for (const NamedMessage& message : named_messages) {
        if (!sm_msgfind(message.number)) without_text.emplace_back(message.name);
    }
    for (int code = kdb_ok + 1; code <= kdb_null_not_allowed; ++code) {
        if (std::ranges::find(unused_kdb_codes, code) == std::end(unused_kdb_codes) &&
            !sm_msgfind(first_kdb_message + code)) {
            without_text.push_back("KDB " + std::to_string(code));
        }
    }
    EXPECT_THAT(without_text, testing::IsEmpty());
}

}  // namespace
}  // namespace kov::test
