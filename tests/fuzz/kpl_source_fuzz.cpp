#include "fuzz/kpl_sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto scratch = kov::test::KplSandbox::begin_input();
    sm_d_kplpublic(reinterpret_cast<const char*>(data), static_cast<int>(size), "input");
    sm_kplunload("input");
    return 0;
}
