// The test objects' classes, registered as the programs that stand beside the tests look for them.
#pragma once

#include <windows.h>

#include <string>

namespace kov::test {

inline constexpr const char* test_object_clsid = "{6D60354E-AFC2-4FF8-AC5E-0F16794E6B44}";
inline constexpr const char* test_server_clsid = "{17989647-F9EF-4186-9015-D392343A1CB4}";

// Registers a class in the prefix's HKLM\Software\Classes; `server` is "InprocServer32" or "LocalServer32".
inline void register_test_class(const std::string& clsid, const char* name, const char* progid, const char* server,
                                const std::string& path) {
    const auto set = [](const std::string& key, const char* value_name, const std::string& value) {
        HKEY handle = nullptr;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, ("Software\\Classes\\" + key).c_str(), 0, nullptr, 0, KEY_WRITE,
                            nullptr, &handle, nullptr) != ERROR_SUCCESS) {
            return;
        }
        RegSetValueExA(handle, value_name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
        RegCloseKey(handle);
    };
    const std::string key = "CLSID\\" + clsid;
    set(key, nullptr, name);
    set(key + "\\" + server, nullptr, path);
    set(key + "\\" + server, "ThreadingModel", "Apartment");
    set(key + "\\ProgID", nullptr, progid);
    set(std::string(progid) + "\\CLSID", nullptr, clsid);
}

// The local server's class, "KovTest.Server", served by that program.
inline void register_test_server(const std::string& program) {
    register_test_class(test_server_clsid, "Kovrun Test Server", "KovTest.Server", "LocalServer32", program);
}

}  // namespace kov::test
