#include "menus/wrap/wrap_store.h"

#include <algorithm>
#include <cstddef>

namespace kov {

// Four 32-bit words on the 32-bit build: state, buffer, count and position.
static_assert(sizeof(void*) != 4 || sizeof(wrap_store_request_rec) == 4 * 4);
static_assert(sizeof(void*) != 4 || offsetof(wrap_store_request_rec, buffer) == 1 * 4);
static_assert(sizeof(void*) != 4 || offsetof(wrap_store_request_rec, position) == 3 * 4);

std::unique_ptr<WrapStore> WrapStore::create(wrap_store_function function, int width, int maximum_lines) {
    wrap_store_request_rec request{.state = nullptr, .buffer = nullptr, .count = width, .position = maximum_lines};
    if (function(WRAP_OP_CREATE, &request) < 0) return nullptr;
    return std::make_unique<WrapStore>(function, request.state);
}

WrapStore::~WrapStore() { send(WRAP_OP_FREE, 0, 0, nullptr); }

int WrapStore::length() const { return send(WRAP_OP_LENGTH, 0, 0, nullptr); }

std::string WrapStore::read(int position, int count) const {
    if (count <= 0) return {};
    std::string text(static_cast<size_t>(count), ' ');
    text.resize(static_cast<size_t>(std::min(count, send(WRAP_OP_READ, position, count, text.data()))));
    return text;
}

int WrapStore::remove(int position, int count) {
    return count > 0 ? std::min(count, send(WRAP_OP_DELETE, position, count, nullptr)) : 0;
}

int WrapStore::send(wrap_store_operation operation, int position, int count, char* buffer) const {
    wrap_store_request_rec request{.state = state_, .buffer = buffer, .count = count, .position = position};
    function_(operation, &request);
    return std::max(request.count, 0);
}

int WrapStore::write(wrap_store_operation operation, int position, std::string_view text) {
    if (text.empty()) return 0;
    std::string buffer(text);  // The protocol lets a store write to it.
    const int count = static_cast<int>(buffer.size());
    return std::min(count, send(operation, position, count, buffer.data()));
}

}  // namespace kov
