// The driver of memory streams, for the streams that build on it.
#pragma once

#include "runtime/qz/stream.h"

namespace kov {

class MemoryDriver : public StreamDriver {
public:
    explicit MemoryDriver(std::string contents = {}) : contents_(std::move(contents)) {}

    int64_t read(int64_t position, void* buffer, size_t size) override;
    bool write(int64_t position, std::string_view bytes) override;
    int64_t size() override { return std::ssize(contents_); }
    bool truncate(int64_t size) override;

protected:
    std::string contents_;
};

Stream make_stream(std::unique_ptr<StreamDriver> driver, std::string_view name, bool writable);

}  // namespace kov
