#include "rw/output/temporary_file.h"

#include "runtime/files.h"

namespace kov {

rw_temp_file& rw_temp_file::operator=(rw_temp_file&& other) noexcept {
    if (this != &other) {
        remove();
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

void rw_temp_file::remove() {
    if (!path_.empty()) remove_file(std::exchange(path_, {}));
}

}  // namespace kov
