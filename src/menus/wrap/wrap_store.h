#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <kov/wrap_store.h>

namespace kov {

// The wrap store of fields that name none: it keeps the text in memory.
int scrl_memory_wrap_store(int operation, wrap_store_request_rec* request);

// The text of a word-wrapped field, kept by a wrap store function. Changes answer the characters the store took.
class WrapStore {
public:
    // Null when the function refuses.
    static std::unique_ptr<WrapStore> create(wrap_store_function function, int width, int maximum_lines);

    WrapStore(wrap_store_function function, void* state) : function_(function), state_(state) {}
    WrapStore(const WrapStore&) = delete;
    WrapStore& operator=(const WrapStore&) = delete;
    ~WrapStore();

    wrap_store_function function() const { return function_; }

    int length() const;
    std::string read(int position, int count) const;
    int overwrite(int position, std::string_view text) { return write(WRAP_OP_OVERWRITE, position, text); }
    int insert(int position, std::string_view text) { return write(WRAP_OP_INSERT, position, text); }
    int remove(int position, int count);

private:
    int send(wrap_store_operation operation, int position, int count, char* buffer) const;
    int write(wrap_store_operation operation, int position, std::string_view text);

    wrap_store_function function_;
    void* state_;
};

}  // namespace kov
