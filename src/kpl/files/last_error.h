#pragma once

namespace kov {

// What sm_fio_error answers.
inline int fio_last_error = 0;

inline int fio_record(int code) { return fio_last_error = code; }

}  // namespace kov
