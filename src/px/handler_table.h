#pragma once

#include <type_traits>
#include <unordered_map>

#include "px/dispatch.h"

namespace kov {

// Routes notices or opcodes to typed handlers:
//
//     table.on<show_window>(PX_OP_FORM_SHOW);
//     table.on<[](int hidden, px_field_rec& field) { ... }>(PX_OP_FIELD_SHOW);
//
// A handler takes (int argument, Data&), (Data&), (int argument) or nothing; one that takes Data* in place of Data& is
// also called without data, which otherwise answers px_no_object. One that returns nothing answers 0.
class HandlerTable {
public:
    template <auto handler, template <typename> class Code, typename Data>
    void on(Code<Data> code) {
        handlers_[code.code] = [](int argument, void* data) {
            return adapt<handler>(argument, static_cast<Data*>(data));
        };
    }

    // An unknown code answers 0.
    int run(unsigned code, int argument, void* data) const {
        const auto found = handlers_.find(code);
        return found == handlers_.end() ? 0 : found->second(argument, data);
    }

private:
    template <auto handler, typename... Arguments>
    static int call(Arguments&&... arguments) {
        if constexpr (std::is_void_v<decltype(handler(arguments...))>) {
            handler(arguments...);
            return 0;
        } else {
            return static_cast<int>(handler(arguments...));
        }
    }

    template <auto handler, typename Data>
    static int adapt([[maybe_unused]] int argument, [[maybe_unused]] Data* data) {
        using Handler = decltype(handler);
        if constexpr (std::is_invocable_v<Handler>) {
            return call<handler>();
        } else if constexpr (std::is_invocable_v<Handler, int>) {
            return call<handler>(argument);
        } else if constexpr (std::is_invocable_v<Handler, int, Data*>) {
            return call<handler>(argument, data);
        } else if constexpr (std::is_invocable_v<Handler, Data*>) {
            return call<handler>(data);
        } else if constexpr (std::is_invocable_v<Handler, int, Data&>) {
            return data ? call<handler>(argument, *data) : px_no_object;
        } else {
            return data ? call<handler>(*data) : px_no_object;
        }
    }

    std::unordered_map<unsigned, int (*)(int, void*)> handlers_;
};

}  // namespace kov
