#pragma once

#include <windows.h>

#include <ole2.h>
#include <oleauto.h>

#include <string>

#include "com/engine/automation.h"
#include "com_fixture.h"
#include "objects/ids.h"

namespace kov::test {

// OLE started as the shell starts it, and the engine on it; shut down again as the screen manager does.
class EngineTest : public ComTest {
protected:
    EngineTest() {
        started_ = OleInitialize(nullptr);
        startup_ = com_startup_hook ? com_startup_hook(started_) : -1;
    }
    ~EngineTest() override {
        shut_down();
        if (SUCCEEDED(started_)) OleUninitialize();
        com_ole_build_version_hook = nullptr;
    }

    static void shut_down() {
        if (!com_request_hook) return;
        com_request_rec request;
        com_request_hook(ComRequest::shut_down, request);
    }

    // How many objects of a kind have ids now.
    static int ids_of(ObjectKind kind) {
        int count = 0;
        obj_id_walk([&](object_rec& object) {
            count += object.kind == kind;
            return 0;
        });
        return count;
    }

    HRESULT started_;
    int startup_;
};

// The test objects: the class of the in-process server by its display name and ProgID, and the class of the local
// server, registered in the prefix's HKLM\Software\Classes for the programs that stand beside the tests.
class ServerTest : public EngineTest {
protected:
    static constexpr const char* object_clsid = "{6D60354E-AFC2-4FF8-AC5E-0F16794E6B44}";
    static constexpr const char* server_clsid = "{17989647-F9EF-4186-9015-D392343A1CB4}";
    static constexpr const char* display_name = "Kovrun Test Object";

    static void SetUpTestSuite() {
        const std::string folder = own_folder();
        register_class(object_clsid, display_name, "KovTest.Object", "InprocServer32", folder + "kovtest_server.dll");
        register_class(server_clsid, "Kovrun Test Server", "KovTest.Server", "LocalServer32",
                       folder + "kovtest_local.exe");
        ITypeLib* library = nullptr;
        const std::wstring path(folder.begin(), folder.end());
        if (SUCCEEDED(LoadTypeLibEx((path + L"kovtest_server.dll").c_str(), REGKIND_REGISTER, &library))) {
            library->Release();
        }
    }

    // What the in-process server still holds alive.
    static long live_in_server() {
        HMODULE server = GetModuleHandleA("kovtest_server.dll");
        auto* count = server ? reinterpret_cast<long(WINAPI*)()>(
                                   reinterpret_cast<void*>(GetProcAddress(server, "KovTestLiveObjects")))
                             : nullptr;
        return count ? count() : 0;
    }

private:
    static std::string own_folder() {
        char path[MAX_PATH];
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string folder = path;
        return folder.substr(0, folder.find_last_of('\\') + 1);
    }

    static void set(const std::string& key, const char* name, const std::string& value) {
        HKEY handle = nullptr;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, ("Software\\Classes\\" + key).c_str(), 0, nullptr, 0, KEY_WRITE,
                            nullptr, &handle, nullptr) != ERROR_SUCCESS) {
            return;
        }
        RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
        RegCloseKey(handle);
    }

    static void register_class(const std::string& clsid, const char* name, const char* progid, const char* server,
                               const std::string& path) {
        const std::string key = "CLSID\\" + clsid;
        set(key, nullptr, name);
        set(key + "\\" + server, nullptr, path);
        set(key + "\\" + server, "ThreadingModel", "Apartment");
        set(key + "\\ProgID", nullptr, progid);
        set(std::string(progid) + "\\CLSID", nullptr, clsid);
    }
};

}  // namespace kov::test
