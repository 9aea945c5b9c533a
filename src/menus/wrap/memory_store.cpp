#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>

#include <kov/dialogs.h>
#include <kov/messages.h>

#include "menus/wrap/wrap_store.h"

namespace kov {
namespace {

class MemoryText {
public:
    MemoryText(int width, int lines)
        : capacity_(static_cast<size_t>(
              std::clamp<int64_t>(int64_t{width} * lines, 0, std::numeric_limits<int32_t>::max()))) {}

    size_t length() const { return text_.size(); }

    size_t read(size_t position, size_t count, char* buffer) const {
        return position < length() ? text_.copy(buffer, count, position) : 0;
    }

    size_t overwrite(size_t position, size_t count, const char* buffer) {
        if (position >= capacity_) return 0;
        count = std::min(count, capacity_ - position);
        if (position + count > length()) text_.resize(position + count, ' ');
        std::copy_n(buffer, count, text_.data() + position);
        return count;
    }

    size_t insert(size_t position, size_t count, const char* buffer) {
        if (position >= length()) return overwrite(position, count, buffer);
        count = std::min(count, capacity_ - length());
        text_.insert(position, buffer, count);
        return count;
    }

    size_t remove(size_t position, size_t count) {
        if (position >= length()) return 0;
        count = std::min(count, length() - position);
        text_.erase(position, count);
        return count;
    }

private:
    size_t capacity_;
    std::string text_;
};

size_t serve(MemoryText& text, int operation, const wrap_store_request_rec& request) {
    if (operation == WRAP_OP_LENGTH) return text.length();
    if (request.position < 0 || request.count <= 0) return 0;
    const auto position = static_cast<size_t>(request.position);
    const auto count = static_cast<size_t>(request.count);
    switch (operation) {
        case WRAP_OP_READ: return text.read(position, count, request.buffer);
        case WRAP_OP_OVERWRITE: return text.overwrite(position, count, request.buffer);
        case WRAP_OP_INSERT: return text.insert(position, count, request.buffer);
        case WRAP_OP_DELETE: return text.remove(position, count);
        default: return 0;
    }
}

}  // namespace

int scrl_memory_wrap_store(int operation, wrap_store_request_rec* request) {
    auto* text = static_cast<MemoryText*>(request->state);
    try {
        switch (operation) {
            case WRAP_OP_CREATE: request->state = new MemoryText(request->count, request->position); break;
            case WRAP_OP_FREE: delete text; break;
            default: request->count = static_cast<int>(serve(*text, operation, *request));
        }
        return 0;
    } catch (const std::exception&) {
        request->count = 0;
        sm_fqui_msg(SM_MALLOC, nullptr);
        return -1;
    }
}

}  // namespace kov
