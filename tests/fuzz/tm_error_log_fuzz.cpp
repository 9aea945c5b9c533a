// A damaged error log: reading its entries back answers them or refuses them, and never reads past what they say.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <kov/tm.h>

#include "fuzz/input_scratch.h"
#include "runtime/files.h"
#include "support/session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    static test::Session session;
    const test::InputScratch scratch;
    const std::string path = "errors.log";

    // Entries written first let the reader ask for them by number.
    sm_tm_errorlog(TM_ERR_FILE, 1, path.c_str());
    for (int entry = 0; entry < 4; ++entry) sm_tm_error("fuzz: caller", "a longer message text", "user", TM_ERROR);
    replace_file(path, std::string(reinterpret_cast<const char*>(data), size));
    for (const int entry : {1, 3, 2, 4, 0, 5}) {
        const int severity = sm_tm_error_severity(entry);
        for (const char* text : {sm_tm_error_caller(entry), sm_tm_error_text(entry), sm_tm_error_user_use(entry)}) {
            if (text == nullptr && severity != -1) __builtin_trap();
            if (text && std::strlen(text) > size) __builtin_trap();
        }
    }
    sm_tm_errorlog(TM_ERR_FILE, 0, "");
    session.messages.clear();
    return 0;
}
