#include "runtime/qz/memory_stream.h"

namespace kov {
namespace {

int64_t copy_out(std::string_view bytes, int64_t position, void* buffer, size_t size) {
    if (position >= std::ssize(bytes)) return 0;
    return static_cast<int64_t>(bytes.copy(static_cast<char*>(buffer), size, static_cast<size_t>(position)));
}

class ImageDriver : public StreamDriver {
public:
    explicit ImageDriver(std::string_view image) : image_(image) {}

    int64_t read(int64_t position, void* buffer, size_t size) override {
        return copy_out(image_, position, buffer, size);
    }
    bool write(int64_t, std::string_view) override { return false; }
    int64_t size() override { return std::ssize(image_); }
    bool truncate(int64_t) override { return false; }

private:
    std::string_view image_;
};

}  // namespace

int64_t MemoryDriver::read(int64_t position, void* buffer, size_t size) {
    return copy_out(contents_, position, buffer, size);
}

bool MemoryDriver::write(int64_t position, std::string_view bytes) {
    if (position > size() && !truncate(position)) return false;
    contents_.replace(static_cast<size_t>(position), bytes.size(), bytes);
    return true;
}

bool MemoryDriver::truncate(int64_t size) {
    if (size > INT32_MAX) return false;
    contents_.resize(static_cast<size_t>(size));
    return true;
}

Stream make_stream(std::unique_ptr<StreamDriver> driver, std::string_view name, bool writable) {
    auto stream = std::make_unique<KFILE>();
    stream->driver = std::move(driver);
    stream->full_name = stream->found_name = name;
    stream->writable = writable;
    return stream;
}

Stream qz_mem_create(std::string contents) {
    return make_stream(std::make_unique<MemoryDriver>(std::move(contents)), {}, true);
}

Stream qz_mem_open_image(std::string_view image) {
    return make_stream(std::make_unique<ImageDriver>(image), {}, false);
}

}  // namespace kov
