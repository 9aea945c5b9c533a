#pragma once

#include <windows.h>

#include <ole2.h>
#include <oleauto.h>

#include <string>

#include "com/engine/automation.h"
#include "com/server/registration.h"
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
    static constexpr const char* object_clsid = test_object_clsid;
    static constexpr const char* server_clsid = test_server_clsid;
    static constexpr const char* display_name = "Kovrun Test Object";

    static void SetUpTestSuite() {
        const std::string folder = own_folder();
        register_test_class(object_clsid, display_name, "KovTest.Object", "InprocServer32",
                            folder + "kovtest_server.dll");
        register_test_server(folder + "kovtest_local.exe");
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
};

}  // namespace kov::test
