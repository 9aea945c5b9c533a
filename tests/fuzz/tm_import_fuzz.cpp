// A damaged export stream: importing it into a transaction, or into a screen, answers 0 or -1 and never reads past
// its bytes or trusts its lengths, statuses and occurrences.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <kov/dm.h>
#include <kov/tm.h>

#include "dm/install.h"
#include "support/screens.h"
#include "support/session.h"
#include "tm/export.h"
#include "tm/state.h"

namespace {

constexpr const char* screen = R"(
[[field]]
name = "id"
line = 0
column = 0
length = 6
max_occurrences = 4
column_name = "cust_id"
use_in_select = true
use_in_insert = true
use_in_update = true

[[field]]
name = "note"
line = 1
column = 0
length = 10
max_occurrences = 4
column_name = "note"
use_in_select = true

[[table_view]]
name = "cust"
members = ["id", "note"]
table = "customer"
primary_key = ["cust_id"]
updatable = true
)";

kov::TmRead reader_of(const uint8_t* data, size_t size) {
    auto at = std::make_shared<size_t>(0);
    return [=](char* buffer, int count) {
        const size_t taken = std::min(size - *at, static_cast<size_t>(count));
        std::memcpy(buffer, data + *at, taken);
        *at += taken;
        return static_cast<int>(taken);
    };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    static test::Session session;
    static const bool started = [] {
        dm_dbi_init();
        dm_dbi_init_2();
        dm_dbi6_init();
        test::open_screen(screen);
        return sm_tm_command("start t") == 0 && sm_tm_command("new") == 0;
    }();
    if (!started) __builtin_trap();
    const int result = tm_import_data(reader_of(data, size));
    if (result != 0 && result != -1) __builtin_trap();
    tm_import_screen_data(reader_of(data, size));
    // Transactions that the stream started are finished, and "t" is current again for the next input.
    for (;;) {
        tm_context_rec* other = nullptr;
        for (const auto& transaction : tm_transactions()) {
            if (transaction->name != "t") other = transaction.get();
        }
        if (!other) break;
        tm_set_current(other);
        if (sm_tm_command("finish") != 0 && tm_current() == other) end_transaction();
    }
    if (tm_context_rec* const own = sm_tm_find_transaction("t")) tm_set_current(own);
    session.messages.clear();
    return 0;
}
