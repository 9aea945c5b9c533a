#include "dm/transactions.h"

#include <algorithm>

#include "dm/connection_options.h"
#include "dm/driver_calls.h"
#include "dm/tokens.h"
#include "runtime/text.h"

namespace kov {
namespace {

std::span<const dm_keyword> option_table(const engine_rec& engine) {
    return {engine.transaction_option_table, static_cast<std::size_t>(engine.transaction_option_count)};
}

Transaction& make_current(Transaction& transaction) {
    dm_current_engine = static_cast<Engine*>(transaction.engine);
    dm_current_engine->current_transaction = dm_current_engine->last_transaction = &transaction;
    return transaction;
}

void forget(Transaction& transaction) {
    engine_rec& engine = *transaction.engine;
    for (dm_transaction_rec** const link :
         {&engine.current_transaction, &engine.last_transaction, &engine.transaction_in_effect}) {
        if (*link == &transaction) *link = nullptr;
    }
    dm_transactions(engine).take(transaction);
}

// An engine without options gets them all as a text.
int declare_to_driver(Transaction& transaction, std::string_view options) {
    const std::span<const dm_keyword> table = option_table(*transaction.engine);
    while (!table.empty() && !(options = rt_skip_blanks(options)).empty()) {
        const std::optional<int> code = dm_token_keyword(options, table);
        std::optional<std::string> value;
        if (!code || *code < 0 || !dm_read_option_value(options, {table}, value)) return DM_BAD_ARGS;
        dm_replace_text(transaction.options[*code], value.value_or(""));
    }
    std::string rest(options);
    dm_parameters().text = rest.data();
    const int result = dm_call_driver(DM_OP_DECLARE_TRANSACTION);
    dm_parameters().text = nullptr;
    return result;
}

int close_transaction(Transaction& transaction) {
    make_current(transaction);
    const int result = dm_call_driver(DM_OP_CLOSE_TRANSACTION);
    if (result == 0) forget(transaction);
    return result;
}

}  // namespace

Transaction::Transaction(Engine& owner, std::string_view transaction_name)
    : dm_transaction_rec{}, own_name(transaction_name) {
    name = own_name.c_str();
    engine = &owner;
    int slots = 0;
    for (const dm_keyword& option : option_table(owner)) slots = std::max(slots, option.code + 1);
    own_options.resize(static_cast<std::size_t>(slots));
    options = own_options.data();
}

Transaction::~Transaction() { std::ranges::for_each(own_options, sm_ffree); }

Transaction* dm_transaction_find(std::string_view name) {
    for (Engine& engine : dm_engines()) {
        if (Transaction* const found = dm_transactions(engine).find(name)) return &make_current(*found);
    }
    dm_current_engine->current_transaction = nullptr;
    return nullptr;
}

int dm_transaction_declare(std::string_view name, std::string_view options) {
    if (!dm_token_is(options, "FOR") && !trim(options).empty()) return DM_KEYWORD;
    if (name.empty() || name.size() > dm_max_name_length || dm_transaction_find(name)) return DM_BAD_ARGS;

    Engine& engine = *dm_current_engine;
    Transaction& transaction = dm_transactions(engine).push_front(std::make_unique<Transaction>(engine, name));
    const int result = declare_to_driver(make_current(transaction), options);
    if (result != 0) forget(transaction);
    return result;
}

int dm_transaction_close(std::string_view name) {
    Transaction* const transaction = dm_transaction_find(name);
    return transaction ? close_transaction(*transaction) : DM_NO_TRANSACTION;
}

int dm_transaction_close_all() {
    int result = 0;
    const Chain<Transaction> transactions = dm_transactions(*dm_current_engine);
    for (auto next = transactions.begin(); next != transactions.end();) {
        if (const int error = close_transaction(*next++)) result = error;
    }
    return result != 0 ? result : dm_call_driver(DM_OP_CLOSE_ALL_TRANSACTIONS);
}

}  // namespace kov
