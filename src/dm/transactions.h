// Named transactions, of which an engine may run several side by side. Results are 0 or a message number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dm/engine.h"

namespace kov {

struct Transaction : dm_transaction_rec {
    Transaction(Engine& engine, std::string_view name);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    const std::string own_name;
    std::vector<char*> own_options;
};

inline Chain<Transaction> dm_transactions(engine_rec& engine) { return Chain<Transaction>(engine.transactions); }

// Makes the transaction current, and its engine too. Without one of that name, the current engine has none current.
Transaction* dm_transaction_find(std::string_view name);

// On the current engine; `options` is what follows the name.
int dm_transaction_declare(std::string_view name, std::string_view options);
// One that the driver fails to close stays.
int dm_transaction_close(std::string_view name);
// Those of the current engine. Answers the last error.
int dm_transaction_close_all();

}  // namespace kov
